<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>MessageBoxes</name>
    <message>
        <source>&amp;Ja</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Nein</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Möchten Sie die Änderungen in %s speichern?</source>
        <translation>Do you want to save the changes to %s?</translation>
    </message>
    <message>
        <source>der unbenannten Datei</source>
        <translation>the untitled file</translation>
    </message>
    <message>
        <source>Die Datei %s wurde seit dem Öffnen verändert. Trotzdem überschreiben?</source>
        <translation>The file %s was changed since it was opened. Overwrite it anyway?</translation>
    </message>
    <message>
        <source>Die Datei %1 gibt es noch nicht. Soll sie angelegt werden?</source>
        <translation>The file %1 does not exist yet. Shall it be created?</translation>
    </message>
</context>
<context>
    <name>OpenCaptions</name>
    <message>
        <source>Hexadezimal öffnen</source>
        <translation>Open hexadecimal</translation>
    </message>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Konvertiere...</source>
        <translation>Converting...</translation>
    </message>
    <message>
        <source>Analysiere...</source>
        <translation>Analysing...</translation>
    </message>
    <message>
        <source>Objekte erzeugen...</source>
        <translation>Creating objects...</translation>
    </message>
    <message>
        <source>Objekt freigeben...</source>
        <translation>Freeing objects...</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::CompareController</name>
    <message>
        <source>gesicherter Spielstand (*.sav) (*.sav)</source>
        <translation>Saved game (*.sav) (*.sav)</translation>
    </message>
    <message>
        <source>Textdateien (*.txt) (*.txt)</source>
        <translation>Text files (*.txt) (*.txt)</translation>
    </message>
    <message>
        <source>alle Dateien (*.*) (*)</source>
        <translation>All files (*.*) (*)</translation>
    </message>
    <message>
        <source>Unterschiede</source>
        <translation>Differences</translation>
    </message>
    <message>
        <source>Vergleichen mit</source>
        <translation>Compare with</translation>
    </message>
    <message>
        <source>Vergleichen...</source>
        <translation>Comparing...</translation>
    </message>
    <message>
        <source>Kein Unterschied zu %1</source>
        <translation>No difference from %1</translation>
    </message>
    <message>
        <source>%1 Unterschiede zu %2</source>
        <translation>%1 differences from %2</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::DiskStatusPanel</name>
    <message>
        <source>Datei auf der Festplatte verändert</source>
        <translation>File changed on disk</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::DocumentController</name>
    <message>
        <source>Speichern mißlungen</source>
        <translation>Saving failed</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::FindBar</name>
    <message>
        <source>&amp;Suchen:</source>
        <translation>&amp;Find:</translation>
    </message>
    <message>
        <source>Nur &amp;Treffer zeigen</source>
        <translation>Show only &amp;matches</translation>
    </message>
    <message>
        <source>Zeigt im Baum nur die Knoten, die den Text enthalten, mit ihren Eltern</source>
        <translation>Shows only the nodes of the tree that contain the text, with their parents</translation>
    </message>
    <message>
        <source>Suchleiste schließen (Esc)</source>
        <translation>Close the find bar (Esc)</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::FindController</name>
    <message>
        <source>Nicht gefunden</source>
        <translation>Not found</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::HelpWindow</name>
    <message>
        <source>Hilfe</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::MainMenu</name>
    <message>
        <source>&amp;Datei</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Ö&amp;ffnen...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>&amp;Speichern</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Speichern &amp;unter...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>He&amp;xadezimal</source>
        <translation>He&amp;xadecimal</translation>
    </message>
    <message>
        <source>&amp;Speichern unter...</source>
        <translation>&amp;Save As...</translation>
    </message>
    <message>
        <source>&amp;Vergleichen mit...</source>
        <translation>&amp;Compare with...</translation>
    </message>
    <message>
        <source>Vergleich &amp;beenden</source>
        <translation>&amp;End comparison</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>&amp;Bearbeiten</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Rückgängig</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>&amp;Wiederholen</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>&amp;Suchen...</source>
        <translation>&amp;Find...</translation>
    </message>
    <message>
        <source>Weitersu&amp;chen</source>
        <translation>Find &amp;Next</translation>
    </message>
    <message>
        <source>Rüc&amp;kwärts</source>
        <translation>Find &amp;Previous</translation>
    </message>
    <message>
        <source>E&amp;xtras</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>Schrift...</source>
        <translation>Font...</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Spiel als Balkoth möglich</source>
        <translation>Allow playing as Balkoth</translation>
    </message>
    <message>
        <source>Sicherungskopie beim Speichern</source>
        <translation>Keep a backup when saving</translation>
    </message>
    <message>
        <source>&amp;Hilfe</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Hilfe mit HTML-Browser...</source>
        <translation>&amp;Help in HTML browser...</translation>
    </message>
    <message>
        <source>Ü&amp;ber...</source>
        <translation>&amp;About...</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::PropertyModel</name>
    <message>
        <source>Eigenschaft</source>
        <translation>Property</translation>
    </message>
    <message>
        <source>Wert</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>(fehlt)</source>
        <translation>(missing)</translation>
    </message>
    <message>
        <source>Vergleich</source>
        <translation>Comparison</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::TAboutDLG</name>
    <message>
        <source>Über </source>
        <translation>About </translation>
    </message>
    <message>
        <source>Verbindet Sie mit </source>
        <translation>Connects you to </translation>
    </message>
    <message>
        <source>&quot;%1&quot; kann nicht geöffnet werden</source>
        <translation>&quot;%1&quot; cannot be opened</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::TAboutDLGForm</name>
    <message>
        <source>Über</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>Kestrion wird entwickelt von</source>
        <translation>Kestrion is developed by</translation>
    </message>
    <message>
        <source>Orlivex

Kestrion bearbeitet die
gesicherten Spielstände von
&quot;Lords of Magic&quot;.

Spielstände mit unbekannter
Version, Fehlerberichte und
Wünsche sind willkommen.</source>
        <translation>Orlivex

Kestrion edits the
saved games of
&quot;Lords of Magic&quot;.

Saved games of unknown
versions, bug reports and
wishes are welcome.</translation>
    </message>
    <message>
        <source>&amp;Schließen</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>&amp;Internet...</source>
        <translation>&amp;Internet...</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::TDLGChangeInt</name>
    <message>
        <source>Ganzzahl bearbeiten</source>
        <translation>Edit integer</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;Wert:</source>
        <translation>&amp;Value:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>erlaubt: %1 bis %2</source>
        <translation>allowed: %1 to %2</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::TForm1</name>
    <message>
        <source>alle Dateien (*.*) (*)</source>
        <translation>All files (*.*) (*)</translation>
    </message>
    <message>
        <source>gesicherter Spielstand (*.sav) (*.sav)</source>
        <translation>Saved game (*.sav) (*.sav)</translation>
    </message>
    <message>
        <source>Textdateien (*.txt) (*.txt)</source>
        <translation>Text files (*.txt) (*.txt)</translation>
    </message>
    <message>
        <source>Hexadezimal öffnen</source>
        <translation>Open hexadecimal</translation>
    </message>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Schrift</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>Geändert</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>Visuelle Einträge erstellen...</source>
        <translation>Creating visual entries...</translation>
    </message>
    <message>
        <source>Hexadezimal speichern</source>
        <translation>Save hexadecimal</translation>
    </message>
    <message>
        <source>Objekte speichern...</source>
        <translation>Saving objects...</translation>
    </message>
    <message>
        <source>Speichern unter</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>Hexadezimal speichern unter</source>
        <translation>Save Hexadecimal As</translation>
    </message>
    <message>
        <source>&quot;Kestrion.htm&quot; konnte nicht geöffnet werden</source>
        <translation>&quot;kestrion_en.htm&quot; could not be opened</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::TProgressForm</name>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kestrion::ui::TVersionskonflikt</name>
    <message>
        <source>Versionskonflikt</source>
        <translation>Version conflict</translation>
    </message>
    <message>
        <source>Sie versuchen, eine Datei mit einer unbekannten Version zu öffnen. Es wäre nett, wenn Sie mir diese Datei zur Verfügung stellen könnten, damit ich das Programm entsprechend erweitern kann.</source>
        <translation>You are trying to open a file of an unknown version. It would be kind of you to let me have this file, so that I can extend the program accordingly.</translation>
    </message>
    <message>
        <source>Sie können trotzdem versuchen, die Datei zu öffnen. Im schlimmsten Falle wird Ihr Rechner dabei abstürzen (obwohl etliche Sicherungen dagegen eingebaut sind).</source>
        <translation>You can still try to open the file. In the worst case your computer will crash (although quite a few safeguards against that are built in).</translation>
    </message>
    <message>
        <source>Sichern Sie also vorsichtshalber Ihre Daten in anderen Anwendungen und wählen Sie dann eine Version aus, mit der das Programm die Datei öffnen soll.</source>
        <translation>So, to be safe, save your data in other applications first, then choose the version with which the program shall open the file.</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>&amp;Version:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
