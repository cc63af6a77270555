// The English catalogue of the layers without Qt: every German text they
// show, as the code writes it (UTF-8), with its English text. Keyed by the
// German text as a gettext catalogue is keyed by its messages, so the German
// text lives in the code alone and is only named here. A text that is not
// found stays German; tests/ui_core/translation_test.cpp fails on a text of
// the program without an entry, on an entry that no text of the program uses
// any more, and on an English text whose placeholders differ from the German.

#include "foundation/language.h"

namespace kestrion::foundation {

namespace {

// clang-format off
constexpr CatalogueEntry Entries[] = {
    // Messages of the streams, lists and files (foundation, hexfile)
    {"Die Position %d liegt vor dem Anfang der Daten.",
     "The position %d lies before the beginning of the data."},
    {"Die Position %d ist schon gelesen und freigegeben.",
     "The position %d has already been read and released."},
    {"Stream-Schreibfehler", "Stream write error"},
    {"Der Index der Liste überschreitet das Maximum (%d)",
     "List index exceeds the maximum (%d)"},
    {"Die Kapazität der Liste ist erschöpft (%d)", "List capacity exhausted (%d)"},
    {"Zu viele Einträge in der Liste (%d)", "Too many entries in the list (%d)"},
    {"In der Liste sind Duplikate nicht erlaubt", "Duplicates are not allowed in the list"},
    {"Ungültige Elementgröße der Liste (%d)", "Invalid element size of the list (%d)"},
    {"Die Datei %1 kann nicht geöffnet werden.", "The file %1 cannot be opened."},
    {"Die Datei %1 kann nicht gelesen werden.", "The file %1 cannot be read."},
    {"Die Datei %1 kann nicht geschrieben werden.", "The file %1 cannot be written."},
    {"Die Datei %1 wurde geschrieben, ist aber vielleicht noch nicht sicher auf der Festplatte.",
     "The file %1 was written but may not be safely on the disk yet."},
    {"Die Datei konnte nicht komplett gelesen werden",
     "The file could not be read completely"},
    {"Der Zugriff auf das Binärimage ist nur bei Dateien möglich, die zum Lesen "
     "geöffnent wurden.",
     "The binary image can only be accessed for files opened for reading."},
    {"Zeile %1, Spalte %2", "Line %1, column %2"},
    {"Schließendes Kommentarzeichen fehlt", "Closing comment character missing"},
    {"Zweite Hexziffer fehlt", "Second hex digit missing"},
    {"\"%1\" ist keine Hexadezimalziffer", "\"%1\" is not a hexadecimal digit"},
    {"Abbruch durch Benutzer", "Cancelled by the user"},
    {"Unbekannter Fehlercode", "Unknown error code"},
    {"TProgressObject.GetCurrentArea: Keine Listeneinträge vorhanden!",
     "TProgressObject.GetCurrentArea: The list has no entries!"},
    {"Schiefgegangen", "Went wrong"},
    {"Die Datengröße kann nicht geändert werden, wenn sich noch Daten in der Liste befinden!",
     "The data size cannot be changed while the list still holds data!"},
    // Messages of the saved-game model
    {"TActor: ungültiger Actortyp %1", "TActor: invalid actor type %1"},
    {"TActor: Trefferzahl < 0", "TActor: hit points < 0"},
    {"TActor: Achtung: 64h erwartet, aber %1 gelesen",
     "TActor: Warning: 64h expected, but %1 read"},
    {"%1 ist kein Magier!", "%1 is not a magician!"},
    {"TSingleActor: Trefferzahl < 0 bei Offset %1",
     "TSingleActor: hit points < 0 at offset %1"},
    {"%1 ist nicht an der passenden Stelle", "%1 is not in its place"},
    {"Beim Lesen von %1 ist ein Fehler aufgetreten", "An error occurred while reading %1"},
    {"Negative Listenanzahl gelesen!", "Negative list count read!"},
    {"%1 Einträge sollen gelesen werden, erlaubt sind aber nur %2!",
     "%1 entries are to be read, but only %2 are allowed!"},
    {"Unbekannter Objekttyp in LS_SPR_ an Position %1",
     "Unknown object type in LS_SPR_ at position %1"},
    {"%1 ist kein gültiger Wert für TParty.AddDataSize (Offset %2)",
     "%1 is not a valid value for TParty.AddDataSize (offset %2)"},
    {"Kann die Version %1 nicht lesen", "Cannot read version %1"},
    {"Spieler %1 hat %2 Hauptstädte. Vorgang abgebrochen!",
     "Player %1 has %2 capitals. Operation cancelled!"},
    {"Fehler: Mehr als 9 Spieler gelesen!", "Error: More than 9 players read!"},
    {"%1 ist ein Spielstand der Special Edition (Version %2); diese Spielstände kann "
     "Kestrion nicht bearbeiten.",
     "%1 is a saved game of the Special Edition (version %2); Kestrion cannot edit "
     "these saved games."},
    {"%1 ist keine LoM-Datei.", "%1 is not a LoM file."},
    {"Öffnen mißlungen", "Opening failed"},
    // The game's vocabulary: faiths
    {"Leben", "Life"},
    {"Tod", "Death"},
    {"Ordnung", "Order"},
    {"Chaos", "Chaos"},
    {"Feuer", "Fire"},
    {"Wasser", "Water"},
    {"Erde", "Earth"},
    {"Luft", "Air"},
    {"Kult 15??", "Faith 15??"},
    {"(GetOwnerKult noch nicht implementiert)", "(GetOwnerKult not implemented yet)"},
    {"(GetOriginKult noch nicht implementiert)", "(GetOriginKult not implemented yet)"},
    {"(ohne Kult)", "(no faith)"},
    {"(ohne Besitzer)", "(no owner)"},
    // The game's vocabulary: actor types
    {"Tod: Magier", "Death: Mage"},
    {"Tod: Krieger", "Death: Warrior"},
    {"Tod: Dieb", "Death: Thief"},
    {"Tod: Dunkle Hellebarde", "Death: Dark Halberds"},
    {"Tod: Dunkle Reiter", "Death: Dark Riders"},
    {"Tod: Dunkle Speerjäger", "Death: Dark Spearmen"},
    {"Tod: Schiff", "Death: Ship"},
    {"Tod: Skelett", "Death: Skeleton"},
    {"Tod: Todesschatten", "Death: Death Shade"},
    {"Tod: Vampir", "Death: Vampire"},
    {"Tod: Fledermaus", "Death: Bat"},
    {"(Unbekannt: 0Bh)", "(Unknown: 0Bh)"},
    {"(Unbekannt: 0Ch)", "(Unknown: 0Ch)"},
    {"(Unbekannt: 0Dh)", "(Unknown: 0Dh)"},
    {"Leben: Magier", "Life: Mage"},
    {"Leben: Krieger", "Life: Warrior"},
    {"Leben: Dieb", "Life: Thief"},
    {"Leben: Elfen-Stabträger", "Life: Elven Staff Bearers"},
    {"Leben: Elfen-Reiter", "Life: Elven Riders"},
    {"Leben: Elfen-Schützen", "Life: Elven Archers"},
    {"Leben: leichte Galeone", "Life: Light Galleon"},
    {"Leben: Dryade", "Life: Dryad"},
    {"Leben: Einhorn", "Life: Unicorn"},
    {"Leben: Pegasus", "Life: Pegasus"},
    {"Leben: Bräunling", "Life: Brownie"},
    {"(Unbekannt: 19h)", "(Unknown: 19h)"},
    {"Leben: Lord Dieb", "Life: Thief Lord"},
    {"Leben: Lord Magier", "Life: Mage Lord"},
    {"Ordnung: Magier", "Order: Mage"},
    {"Ordnung: Krieger", "Order: Warrior"},
    {"Ordnung: Dieb", "Order: Thief"},
    {"Ordnung: Soldaten", "Order: Soldiers"},
    {"Ordnung: Ritter", "Order: Knights"},
    {"Ordnung: Armbrust-Schützen", "Order: Crossbowmen"},
    {"Ordnung: Kriegsschiff", "Order: Warship"},
    {"Ordnung: Weißer Hirsch", "Order: White Stag"},
    {"Ordnung: Gargole", "Order: Gargoyle"},
    {"Ordnung: Kriegsgeist", "Order: War Spirit"},
    {"Ordnung: Spürhund", "Order: Tracker Hound"},
    {"Ordnung: Lord Krieger", "Order: Warrior Lord"},
    {"Ordnung: Lord Dieb", "Order: Thief Lord"},
    {"Ordnung: Lord Magier", "Order: Mage Lord"},
    {"Chaos: Magier", "Chaos: Mage"},
    {"Chaos: Krieger", "Chaos: Warrior"},
    {"Chaos: Dieb", "Chaos: Thief"},
    {"Chaos: Berserker", "Chaos: Berserkers"},
    {"Chaos: Banditen", "Chaos: Bandits"},
    {"Chaos: Stockwerfer", "Chaos: Club Throwers"},
    {"Chaos: Langboot", "Chaos: Longboat"},
    {"Chaos: Kampfzwerg", "Chaos: Battle Dwarf"},
    {"Chaos: Oger", "Chaos: Ogre"},
    {"Chaos: Zyklop", "Chaos: Cyclops"},
    {"Chaos: Wildkatze", "Chaos: Wildcat"},
    {"Chaos: Lord Magier", "Chaos: Mage Lord"},
    {"Chaos: Lord Krieger", "Chaos: Warrior Lord"},
    {"Chaos: Lord Dieb", "Chaos: Thief Lord"},
    {"Feuer: Magierin", "Fire: Sorceress"},
    {"Feuer: Krieger", "Fire: Warrior"},
    {"Feuer: Dieb", "Fire: Thief"},
    {"Feuer: Flammerberserker", "Fire: Flame Berserkers"},
    {"Feuer: Flammenräuber", "Fire: Flame Raiders"},
    {"Feuer: Felswerfer", "Fire: Rock Throwers"},
    {"Feuer: Fähre", "Fire: Ferry"},
    {"Feuer: Elementargeist", "Fire: Elemental"},
    {"Feuer: Dämon", "Fire: Demon"},
    {"Feuer: Drache", "Fire: Dragon"},
    {"Feuer: Kobold", "Fire: Imp"},
    {"Feuer: Lord Magier", "Fire: Mage Lord"},
    {"Feuer: Lord Krieger", "Fire: Warrior Lord"},
    {"Feuer: Lord Dieb", "Fire: Thief Lord"},
    {"Wasser: Magierin", "Water: Sorceress"},
    {"Wasser: Kriegerin", "Water: Warrior"},
    {"Wasser: Diebin", "Water: Thief"},
    {"Wasser: Echsenmänner", "Water: Lizardmen"},
    {"Wasser: schwere Kavallerie", "Water: Heavy Cavalry"},
    {"Wasser: Schleuderkämpfer", "Water: Slingers"},
    {"Wasser: Piratenschiff", "Water: Pirate Ship"},
    {"Wasser: Krake", "Water: Kraken"},
    {"Wasser: Wassergeist", "Water: Water Spirit"},
    {"Wasser: Seeschlange", "Water: Sea Serpent"},
    {"Wasser: Möve", "Water: Gull"},
    {"Wasser: Lord Magier", "Water: Mage Lord"},
    {"Wasser: Lord Krieger", "Water: Warrior Lord"},
    {"Wasser: Lord Dieb", "Water: Thief Lord"},
    {"Erde: Magier", "Earth: Mage"},
    {"Erde: Krieger", "Earth: Warrior"},
    {"Erde: Dieb", "Earth: Thief"},
    {"Erde: Zwergen-Infantrie", "Earth: Dwarven Infantry"},
    {"Erde: Reiter", "Earth: Riders"},
    {"Erde: Axtwerfer", "Earth: Axe Throwers"},
    {"Erde: Barkasse", "Earth: Barge"},
    {"Erde: Schlurfer", "Earth: Shambler"},
    {"Erde: Golem", "Earth: Golem"},
    {"Erde: Steinriese", "Earth: Stone Giant"},
    {"Erde: Gnom", "Earth: Gnome"},
    {"Erde: Lord Magier", "Earth: Mage Lord"},
    {"Erde: Lord Krieger", "Earth: Warrior Lord"},
    {"Erde: Lord Dieb", "Earth: Thief Lord"},
    {"Luft: Magier", "Air: Mage"},
    {"Luft: Krieger", "Air: Warrior"},
    {"Luft: Dieb", "Air: Thief"},
    {"Luft: Adler", "Air: Eagle"},
    {"Luft: Windreiter", "Air: Wind Riders"},
    {"Luft: Fee-Schleuderer", "Air: Fairy Slingers"},
    {"Luft: Segelschiff", "Air: Sailing Ship"},
    {"Luft: Irrlicht", "Air: Will-o'-the-Wisp"},
    {"Luft: Elementargeist", "Air: Elemental"},
    {"Luft: Donnerdrache", "Air: Thunder Dragon"},
    {"Luft: Drachenvogel", "Air: Dragon Bird"},
    {"Luft: Lord Magier", "Air: Mage Lord"},
    {"Luft: Lord Krieger", "Air: Warrior Lord"},
    {"Luft: Lord Dieb", "Air: Thief Lord"},
    {"(Unbekannt: 70h)", "(Unknown: 70h)"},
    {"(Unbekannt: 71h)", "(Unknown: 71h)"},
    {"(Unbekannt: 72h)", "(Unknown: 72h)"},
    {"Tod: Lord Magier", "Death: Mage Lord"},
    {"Leben: Lord Krieger", "Life: Warrior Lord"},
    {"(Unbekannt: 75h)", "(Unknown: 75h)"},
    {"(Unbekannt: 76h)", "(Unknown: 76h)"},
    {"(Unbekannt: 77h)", "(Unknown: 77h)"},
    // The game's vocabulary: places, facilities, parties and fighters
    {"offenes Gelände", "Open terrain"},
    {"großer Tempel", "Great temple"},
    {"Hütte", "Hut"},
    {"Magierturm", "Mage tower"},
    {"Kaserne", "Barracks"},
    {"Diebesgilde", "Thieves' guild"},
    {"Bibliothek", "Library"},
    {"unbekanntes Gebäude", "Unknown building"},
    {"unbekannt (TSeven)", "Unknown (TSeven)"},
    {"Hauptstadt", "Capital"},
    {"Unbekannt", "Unknown"},
    {"Festung", "Fortress"},
    {"Magistrat", "Magistrate"},
    {"Tempel", "Temple"},
    {"Taverne", "Tavern"},
    {"Markt", "Market"},
    {"unbekannter Einrichtungsindex", "Unknown facility index"},
    {"Party", "Party"},
    {"Leere Party", "Empty party"},
    {"(ohne Held)", "(no hero)"},
    {"Einzelkämpfer", "Fighter"},
    // The tree: captions and rows
    {"Spieldaten", "Game data"},
    {"Städte", "Cities"},
    {"Parties", "Parties"},
    {"Version", "Version"},
    {"Runde", "Round"},
    {"Name", "Name"},
    {"Index", "Index"},
    {"Index 2", "Index 2"},
    {"Bier Vorrunde", "Ale previous round"},
    {"Bier diese Runde", "Ale this round"},
    {"Bier nächste Runde", "Ale next round"},
    {"Kristalle Vorrunde", "Crystals previous round"},
    {"Kristalle diese Runde", "Crystals this round"},
    {"Kristalle nächste Runde", "Crystals next round"},
    {"Gold Vorrunde", "Gold previous round"},
    {"Gold diese Runde", "Gold this round"},
    {"Gold nächste Runde", "Gold next round"},
    {"Ruhm Vorrunde", "Fame previous round"},
    {"Ruhm diese Runde", "Fame this round"},
    {"Ruhm nächste Runde", "Fame next round"},
    {"Level?", "Level?"},
    {"Novizen", "Novices"},
    {"Trefferdurchschnitt", "Average hit points"},
    {"Treffersumme", "Total hit points"},
    {"Beweglichkeitsdurchschnitt", "Average movement"},
    {"Standort", "Location"},
    {"Beweglichkeit", "Movement"},
    {"Level", "Level"},
    {"Treffer", "Hit points"},
    {"Mana", "Mana"},
    {"Achtung: Die Datei wurde als Version %1 gelesen und wird auch so gespeichert. "
     "Mit der Versionsnummer %2 passt die Nummer nicht mehr zum Aufbau der Datei, und "
     "weder das Spiel noch Kestrion können sie dann richtig lesen.",
     "Warning: The file was read as version %1 and will be saved that way. With the "
     "version number %2 the number no longer matches the layout of the file, and "
     "neither the game nor Kestrion can read it correctly then."},
    {"Integerwert bearbeiten", "Edit integer value"},
    {"Zeichenkette bearbeiten", "Edit text"},
    // The settings and the game's installation
    {"Wine läuft gerade für %1. Bitte beenden Sie zuerst das Spiel.",
     "Wine is running for %1. Please quit the game first."},
    {"Ungültiger Datentyp für '%1'", "Invalid data type for '%1'"},
    {"Daten für '%1' nicht verfügbar", "Data for '%1' not available"},
    {"Kein Schlüssel geöffnet", "No key open"},
    // kestrion-cli
    {"Aufruf:", "Usage:"},
    {"Aufruf: kestrion-cli BEFEHL [OPTIONEN] [ARGUMENTE]\n"
     "       kestrion-cli BEFEHL --help\n"
     "Liest, prüft und ändert Spielstände von Lords of Magic (Versionen 92 und 93).\n"
     "\n"
     "Befehle:\n",
     "Usage: kestrion-cli COMMAND [OPTIONS] [ARGUMENTS]\n"
     "       kestrion-cli COMMAND --help\n"
     "Reads, checks and changes saved games of Lords of Magic (versions 92 and 93).\n"
     "\n"
     "Commands:\n"},
    {"Optionen:", "Options:"},
    {"  --version         zeigt die Version und endet\n"
     "\n"
     "Exit-Status: 0 Erfolg, 1 Fehler (Grund auf der Standardfehlerausgabe),\n"
     "2 falscher Aufruf. Anders find und diff, wie grep und diff: 0 gefunden bzw.\n"
     "keine Unterschiede, 1 nichts gefunden bzw. Unterschiede, 2 falscher Aufruf\n"
     "oder eine Datei nicht lesbar.\n"
     "Mehr in der Handbuchseite: man kestrion-cli\n",
     "  --version         shows the version and exits\n"
     "\n"
     "Exit status: 0 success, 1 failure (the reason on standard error),\n"
     "2 wrong usage. find and diff differ, like grep and diff: 0 found or\n"
     "no differences, 1 nothing found or differences, 2 wrong usage or a\n"
     "file that cannot be read.\n"
     "More in the manual page: man kestrion-cli\n"},
    {"  -h, --help        zeigt diese Hilfe und endet\n",
     "  -h, --help        shows this help and exits\n"},
    {"  --                beendet die Optionen: jedes weitere Argument ist ein\n"
     "                    Name oder Wert, auch wenn es mit - beginnt (-- -f\n"
     "                    nennt die Datei -f)\n",
     "  --                ends the options: every further argument is a name or\n"
     "                    a value, also when it begins with - (-- -f names the\n"
     "                    file -f)\n"},
    {"  --version 92|93   Version des Spielstands, wenn der Spielstand sie nicht\n"
     "                    eindeutig nennt (sonst endet das Lesen wie ein\n"
     "                    abgebrochener Versionsdialog)\n",
     "  --version 92|93   version of the saved game, when the saved game does not\n"
     "                    name it unambiguously (else reading ends like a\n"
     "                    cancelled version dialog)\n"},
    {"  --no-backup       ersetzt OUT ohne Sicherungskopie (sonst bleibt das alte\n"
     "                    OUT als OUT.bak erhalten, ältere als OUT.bak2 bis\n"
     "                    OUT.bak5)\n",
     "  --no-backup       replaces OUT without a backup (else the old OUT is kept\n"
     "                    as OUT.bak, older ones as OUT.bak2 to OUT.bak5)\n"},
    {"--lang braucht einen Wert (de oder en)", "--lang needs a value (de or en)"},
    {"--lang erlaubt nur de oder en, nicht \"%1\"", "--lang allows only de or en, not \"%1\""},
    {"Befehl fehlt", "command missing"},
    {"unbekannter Befehl \"%1\"", "unknown command \"%1\""},
    {"--version braucht einen Wert (92 oder 93)", "--version needs a value (92 or 93)"},
    {"unbekannte Option \"%1\"", "unknown option \"%1\""},
    {"--version erlaubt nur 92 oder 93, nicht \"%1\"",
     "--version allows only 92 or 93, not \"%1\""},
    {"Stelle:", "Position:"},
    {"Speichern mißlungen", "Saving failed"},
    {"IN und OUT erwartet", "IN and OUT expected"},
    {"IN erwartet", "IN expected"},
    {"Datei fehlt", "FILE missing"},
    {"zu viele Argumente", "too many arguments"},
    {"prüft, ob FILE ein Spielstand ist, und nennt die Lage der Chunks",
     "checks whether FILE is a saved game and names the positions of its chunks"},
    {"Prüft, ob FILE ein Spielstand von Lords of Magic ist, und gibt die Lage\n"
     "der acht Chunks (Name und Offset) aus. Die Datei wird nicht verändert.\n"
     "\n"
     "Optionen:\n",
     "Checks whether FILE is a saved game of Lords of Magic and prints the\n"
     "positions of its eight chunks (name and offset). The file is not changed.\n"
     "\n"
     "Options:\n"},
    {"liest IN (Spielstand oder Hex-Text) und schreibt es als Spielstand nach OUT",
     "reads IN (saved game or hex text) and writes it as a saved game to OUT"},
    {"Liest IN (einen Spielstand oder dessen Hex-Text) und schreibt den Inhalt\n"
     "als Spielstand nach OUT. OUT wird erst ersetzt, wenn alles geschrieben\n"
     "ist; misslingt das Schreiben, bleibt OUT, wie es war.\n"
     "\n"
     "Optionen:\n",
     "Reads IN (a saved game or its hex text) and writes the content as a\n"
     "saved game to OUT. OUT is only replaced when everything has been written;\n"
     "if writing fails, OUT stays as it was.\n"
     "\n"
     "Options:\n"},
    {"liest IN (Spielstand oder Hex-Text) und schreibt es als Hex-Text nach OUT",
     "reads IN (saved game or hex text) and writes it as hex text to OUT"},
    {"Liest IN (einen Spielstand oder dessen Hex-Text) und schreibt den Inhalt\n"
     "als kommentierten Hex-Text nach OUT. OUT wird erst ersetzt, wenn alles\n"
     "geschrieben ist.\n"
     "\n"
     "Optionen:\n",
     "Reads IN (a saved game or its hex text) and writes the content as\n"
     "annotated hex text to OUT. OUT is only replaced when everything has\n"
     "been written.\n"
     "\n"
     "Options:\n"},
    {"gibt den Baum des Spielstands IN aus", "prints the tree of the saved game IN"},
    {"Liest den Spielstand (oder Hex-Text) IN und gibt den Baum aus, wie ihn\n"
     "das Hauptfenster zeigt: jeder Knoten mit seinen Zeilen und Werten.\n"
     "\n"
     "Optionen:\n",
     "Reads the saved game (or hex text) IN and prints the tree as the main\n"
     "window shows it: every node with its rows and values.\n"
     "\n"
     "Options:\n"},
    {"setzt Werte wie im Bearbeiten-Dialog und schreibt OUT als Spielstand",
     "sets values as the edit dialog does and writes OUT as a saved game"},
    {"Liest IN, setzt Werte wie im Bearbeiten-Dialog und schreibt das Ergebnis\n"
     "als Spielstand nach OUT. NODE ist der Pfad eines Knotens, wie ihn die\n"
     "Statuszeile zeigt (Beschriftungen getrennt durch \"\\\"), ROW der Name\n"
     "einer Zeile, VALUE der neue Wert; er darf mit - beginnen (eine negative\n"
     "Zahl). Mehrere Tripel NODE ROW VALUE sind erlaubt; ist eines ungültig,\n"
     "wird nichts geschrieben.\n"
     "\n"
     "Optionen:\n",
     "Reads IN, sets values as the edit dialog does and writes the result as\n"
     "a saved game to OUT. NODE is the path of a node as the status bar shows\n"
     "it (captions separated by \"\\\"), in German or in the language of the\n"
     "interface, ROW the name of a row, likewise, VALUE the new value; it may\n"
     "begin with - (a negative number). Several triples NODE ROW VALUE are\n"
     "allowed; if one is invalid, nothing is written.\n"
     "\n"
     "Options:\n"},
    {"Zeile \"%1\" von \"%2\"", "row \"%1\" of \"%2\""},
    {"Knoten \"%1\" nicht gefunden", "node \"%1\" not found"},
    {"Knoten \"%1\" hat keine Zeile \"%2\"", "node \"%1\" has no row \"%2\""},
    {"%1 kann nicht bearbeitet werden", "%1 cannot be edited"},
    {"\"%1\" ist keine ganze Zahl (%2)", "\"%1\" is not an integer (%2)"},
    {"%1 liegt nicht zwischen %2 und %3 (%4)", "%1 is not between %2 and %3 (%4)"},
    {"Ein leerer Text ist nicht erlaubt (%1)", "an empty text is not allowed (%1)"},
    {"\"%1\" enthält Zeichen, die Windows-1252 nicht kennt (%2)",
     "\"%1\" contains characters that Windows-1252 does not know (%2)"},
    {"\"%1\" ist länger als %2 Zeichen (%3)", "\"%1\" is longer than %2 characters (%3)"},
    {"IN, OUT und je Zuweisung NODE ROW VALUE erwartet",
     "IN, OUT and NODE ROW VALUE for each assignment expected"},
    {"zeigt die Installation des Spiels und schaltet \"Spiel als Balkoth möglich\"",
     "shows the game's installation and switches \"Allow playing as Balkoth\""},
    {"Zeigt, was der Editor über die Installation des Spiels im Wine-Präfix\n"
     "weiß ($WINEPREFIX, sonst ~/.wine): Registrierungsschlüssel, Spielordner,\n"
     "Spielstand-Ordner und den Schalter \"Spiel als Balkoth möglich\".\n"
     "\n"
     "Optionen:\n"
     "  --special on|off  setzt oder löscht den Schalter \"Spiel als Balkoth\n"
     "                    möglich\" in der Registrierung des Spiels\n",
     "Shows what the editor knows of the game's installation in the Wine prefix\n"
     "($WINEPREFIX, else ~/.wine): registry key, game folder, save game folder\n"
     "and the switch \"Allow playing as Balkoth\".\n"
     "\n"
     "Options:\n"
     "  --special on|off  sets or clears the switch \"Allow playing as Balkoth\"\n"
     "                    in the game's registry\n"},
    {"Wine-Präfix:", "Wine prefix:"},
    {"Registrierung:", "Registry:"},
    {"Schlüssel:", "Key:"},
    {"(fehlt)", "(missing)"},
    {"Spielstand-Ordner:", "Save game folder:"},
    {"(keiner)", "(none)"},
    {"%1 (ohne Laufwerk)", "%1 (no drive)"},
    {"gesetzt (Spiel als Balkoth möglich)", "set (allow playing as Balkoth)"},
    {"nicht gesetzt", "not set"},
    {"unbekannte Angabe \"%1\"", "unknown argument \"%1\""},
    {"--special verlangt on oder off", "--special requires on or off"},
    {"Das Spiel ist in diesem Wine-Präfix nicht installiert.",
     "The game is not installed in this Wine prefix."},
    // Finding and comparing (kestrion-cli find and diff, the editor's comparison)
    {"Stream-Positionierungsfehler", "Stream positioning error"},
    {"Chunk %1: %2 Byte verschieden, das erste bei Offset %3",
     "Chunk %1: %2 byte differs, the first at offset %3"},
    {"Chunk %1: %2 Bytes verschieden, das erste bei Offset %3",
     "Chunk %1: %2 bytes differ, the first at offset %3"},
    {"IN und TEXT erwartet", "IN and TEXT expected"},
    {"A und B erwartet", "A and B expected"},
    {"gibt die Pfade der Knoten aus, die TEXT enthalten",
     "prints the paths of the nodes that contain TEXT"},
    {"Liest IN (einen Spielstand oder dessen Hex-Text) und gibt den Pfad jedes\n"
     "Knotens aus, dessen Beschriftung oder ein Wert einer seiner Zeilen TEXT\n"
     "enthält, ohne Unterschied von Groß- und Kleinschreibung wie die Suche im\n"
     "Editor; eine Zeile je Knoten, in der Reihenfolge des Baums. Der Pfad hat\n"
     "die Form, die set erwartet: die Beschriftungen ab \"Spieldaten\", getrennt\n"
     "durch \"\\\", \"Beschriftung[n]\" für das n-te von gleich beschrifteten\n"
     "Geschwistern. Steuerzeichen stehen als \\xNN da. TEXT darf mit -\n"
     "beginnen.\n"
     "\n"
     "Exit-Status: 0 etwas gefunden, 1 nichts gefunden, 2 falscher Aufruf oder\n"
     "IN nicht lesbar (der Fehler steht dann zuletzt).\n"
     "\n"
     "Optionen:\n",
     "Reads IN (a saved game or its hex text) and prints the path of every node\n"
     "whose caption or a value of one of its rows contains TEXT, ignoring case\n"
     "like the editor's find; one line per node, in the order of the tree. The\n"
     "path has the form set expects: the captions from \"Game data\" on (in the\n"
     "interface language), separated by \"\\\", \"Caption[n]\" for the n-th of\n"
     "siblings with the same caption. Control characters stand as \\xNN. TEXT\n"
     "may begin with -.\n"
     "\n"
     "Exit status: 0 something found, 1 nothing found, 2 wrong usage or IN\n"
     "not readable (the error is then printed last).\n"
     "\n"
     "Options:\n"},
    {"vergleicht zwei Spielstände und gibt die Unterschiede aus",
     "compares two saved games and prints the differences"},
    {"Liest A und B (Spielstände oder deren Hex-Text) und vergleicht sie über\n"
     "ihre Bäume: Knoten mit demselben Pfad (wie ihn find und set verwenden)\n"
     "gelten als derselbe Knoten, Zeilen mit demselben Namen innerhalb ihres\n"
     "Knotens als dieselbe Zeile. Je Unterschied eine Zeile, Felder durch einen\n"
     "Tabulator getrennt:\n"
     "  ~ PFAD  ZEILE  ALT  NEU   ein Wert ist anders (ALT oder NEU leer, wenn\n"
     "                           die Zeile nur auf einer Seite steht)\n"
     "  - PFAD                    ein Knoten nur in A\n"
     "  + PFAD                    ein Knoten nur in B (nur der oberste eines\n"
     "                           fehlenden Zweigs)\n"
     "  # TAG  ANZAHL  OFFSET     die Bytes eines Chunks sind anders: ANZAHL\n"
     "                           verschiedene Bytes, OFFSET des ersten in A\n"
     "Reihenfolge: ~ und - in der Reihenfolge des Baums von A, dann + in der\n"
     "von B, dann die Chunks in der Reihenfolge der Datei. Steuerzeichen stehen\n"
     "als \\xNN da. Ein Hex-Text und der Spielstand, aus dem er stammt, sind\n"
     "gleich.\n"
     "\n"
     "Exit-Status: 0 keine Unterschiede, 1 Unterschiede, 2 falscher Aufruf oder\n"
     "eine Datei nicht lesbar (der Fehler steht dann zuletzt).\n"
     "\n"
     "Optionen:\n",
     "Reads A and B (saved games or their hex text) and compares them through\n"
     "their trees: nodes with the same path (as find and set use it) count as\n"
     "the same node, rows with the same name within their node as the same\n"
     "row. One line per difference, fields separated by a tab:\n"
     "  ~ PATH  ROW  OLD  NEW     a value differs (OLD or NEW empty when the\n"
     "                           row stands on one side only)\n"
     "  - PATH                    a node only in A\n"
     "  + PATH                    a node only in B (only the topmost of a\n"
     "                           missing branch)\n"
     "  # TAG  COUNT  OFFSET      the bytes of a chunk differ: COUNT differing\n"
     "                           bytes, OFFSET of the first in A\n"
     "Order: ~ and - in the order of A's tree, then + in that of B, then the\n"
     "chunks in the order of the file. Control characters stand as \\xNN. A hex\n"
     "text and the saved game it comes from are equal.\n"
     "\n"
     "Exit status: 0 no differences, 1 differences, 2 wrong usage or a file\n"
     "not readable (the error is then printed last).\n"
     "\n"
     "Options:\n"},
    {"                    (gilt für A und B)\n", "                    (applies to A and B)\n"},
    // Hostile files, memory, backups and output failures
    {"Nicht genug Arbeitsspeicher für %1.", "Not enough memory for %1."},
    {"Die Datei %1 hat sich beim Lesen verändert.", "The file %1 changed while it was read."},
    {"%1 ist zu groß für einen Spielstand.", "%1 is too large for a saved game."},
    {"Sicherungskopie nicht möglich: Der Dateiname %1 ist zu lang.",
     "No backup possible: the file name %1 is too long."},
    {"Sicherungskopie nicht möglich: %1 ist keine Datei.", "No backup possible: %1 is not a file."},
    {"Der Wert \"Special\" in %1 ist nach dem Schreiben nicht gesetzt.",
     "The value \"Special\" in %1 is not set after writing."},
    {"Der Wert \"Special\" in %1 ist nach dem Schreiben immer noch gesetzt.",
     "The value \"Special\" in %1 is still set after writing."},
    {"Der Schlüssel des Spiels in %1 ist zu groß, um gelesen zu werden.",
     "The game's key in %1 is too large to be read."},
    {"(Pfad länger als %1 Bytes)", "(path longer than %1 bytes)"},
    {"Schreibfehler", "Write error"},
    {"Kein Platz mehr auf dem Gerät", "No space left on the device"},
    {"Die Standardausgabe ist nicht geöffnet", "Standard output is not open"},
    {"Ein-/Ausgabefehler", "Input/output error"},
    {"Der Empfänger hat die Ausgabe geschlossen", "The receiver closed the output"},
    {"Die Datei ist zu groß", "The file is too large"},
    {"Das Kontingent ist erschöpft", "The quota is exhausted"},
    {"Ausgabe fehlgeschlagen: %1", "Output failed: %1"},
    {"\"%1\" enthält Steuerzeichen (%2)", "\"%1\" contains control characters (%2)"},
};
// clang-format on

}  // namespace

// Hands out a view of the whole table without copying it. Entries is a constexpr array at
// namespace scope, so it has static storage: the span and the entries it points to stay valid
// until the program ends, and a caller may keep them. The entries stand grouped by topic, not
// sorted by key: "Tod" comes before "Ordnung" and "Ordnung" before "Chaos". A binary search
// therefore needs a sorted index of its own. The German text is the whole key and carries no
// context, so one German word has one English text wherever it is shown, as "Treffer" is "Hit
// points" everywhere.
std::span<const CatalogueEntry> EnglishCatalogue() {
  // The array converts to the span implicitly, and the length comes from the array's type. A new
  // entry in the table is therefore part of the result at once, with no count to keep in step. The
  // unnamed namespace hides only the name Entries from other translation units; access through the
  // returned span is not affected by it.
  return Entries;
}

}  // namespace kestrion::foundation
