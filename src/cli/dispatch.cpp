#include <algorithm>
#include <ostream>
#include <string_view>

#include "cli/commands.h"
#include "foundation/version.h"

namespace kestrion::cli {

namespace {

bool isHelpOption(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

}  // namespace

const std::vector<Command>& commands() {
  static const std::string checkHelp =
      std::string(
          "Prüft, ob FILE ein Spielstand von Lords of Magic ist, und gibt die Lage\n"
          "der acht Chunks (Name und Offset) aus. Die Datei wird nicht verändert.\n"
          "\n"
          "Optionen:\n") +
      HelpOption;
  static const std::string saveHelp =
      std::string(
          "Liest IN (einen Spielstand oder dessen Hex-Text) und schreibt den Inhalt\n"
          "als Spielstand nach OUT. OUT wird erst ersetzt, wenn alles geschrieben\n"
          "ist; misslingt das Schreiben, bleibt OUT, wie es war.\n"
          "\n"
          "Optionen:\n") +
      VersionOption + NoBackupOption + HelpOption;
  static const std::string toHexHelp =
      std::string(
          "Liest IN (einen Spielstand oder dessen Hex-Text) und schreibt den Inhalt\n"
          "als kommentierten Hex-Text nach OUT. OUT wird erst ersetzt, wenn alles\n"
          "geschrieben ist.\n"
          "\n"
          "Optionen:\n") +
      VersionOption + NoBackupOption + HelpOption;
  static const std::string gameHelp =
      std::string(
          "Zeigt, was der Editor über die Installation des Spiels im Wine-Präfix\n"
          "weiß ($WINEPREFIX, sonst ~/.wine): Registrierungsschlüssel, Spielordner,\n"
          "Spielstand-Ordner und den Schalter \"Spiel als Balkoth möglich\".\n"
          "\n"
          "Optionen:\n"
          "  --special on|off  setzt oder löscht den Schalter \"Spiel als Balkoth\n"
          "                    möglich\" in der Registrierung des Spiels\n") +
      HelpOption;
  static const std::string treeHelp =
      std::string(
          "Liest den Spielstand (oder Hex-Text) IN und gibt den Baum aus, wie ihn\n"
          "das Hauptfenster zeigt: jeder Knoten mit seinen Zeilen und Werten.\n"
          "\n"
          "Optionen:\n") +
      VersionOption + HelpOption;
  static const std::string setHelp =
      std::string(
          "Liest IN, setzt Werte wie im Bearbeiten-Dialog und schreibt das Ergebnis\n"
          "als Spielstand nach OUT. NODE ist der Pfad eines Knotens, wie ihn die\n"
          "Statuszeile zeigt (Beschriftungen getrennt durch \"\\\"), ROW der Name\n"
          "einer Zeile, VALUE der neue Wert. Mehrere Tripel NODE ROW VALUE sind\n"
          "erlaubt; ist eines ungültig, wird nichts geschrieben.\n"
          "\n"
          "Optionen:\n") +
      VersionOption + NoBackupOption +
      "  --                beendet die Optionen (für Werte, die mit - beginnen)\n" + HelpOption;
  static const std::vector<Command> table = {
      {"check", "check FILE", "prüft, ob FILE ein Spielstand ist, und nennt die Lage der Chunks",
       runCheck, checkHelp.c_str()},
      {"save", "save [--version 92|93] [--no-backup] IN OUT",
       "liest IN (Spielstand oder Hex-Text) und schreibt es als Spielstand nach OUT", runSave,
       saveHelp.c_str()},
      {"tohex", "tohex [--version 92|93] [--no-backup] IN OUT",
       "liest IN (Spielstand oder Hex-Text) und schreibt es als Hex-Text nach OUT", runToHex,
       toHexHelp.c_str()},
      {"game", "game [--special on|off]",
       "zeigt die Installation des Spiels und schaltet \"Spiel als Balkoth möglich\"", runGame,
       gameHelp.c_str()},
      {"tree", "tree [--version 92|93] IN", "gibt den Baum des Spielstands IN aus", runTree,
       treeHelp.c_str()},
      {"set", "set [--version 92|93] [--no-backup] IN OUT NODE ROW VALUE [NODE ROW VALUE ...]",
       "setzt Werte wie im Bearbeiten-Dialog und schreibt OUT als Spielstand", runSet,
       setHelp.c_str()},
      findCommand(),
      diffCommand(),
  };
  return table;
}

int usageError(std::ostream& err, const std::string& reason) {
  if (!reason.empty()) {
    err << "kestrion-cli: " << reason << "\n";
  }
  err << "Aufruf:\n";
  for (const Command& command : commands()) {
    err << "  kestrion-cli " << command.usage << "\n";
  }
  return ExitUsage;
}

int printHelp(std::ostream& out) {
  out << "Aufruf: kestrion-cli BEFEHL [OPTIONEN] [ARGUMENTE]\n"
         "       kestrion-cli BEFEHL --help\n"
         "Liest, prüft und ändert Spielstände von Lords of Magic (Versionen 92 und 93).\n"
         "\n"
         "Befehle:\n";
  for (const Command& command : commands()) {
    out << "  " << command.word << std::string(8 - std::string_view(command.word).size(), ' ')
        << command.summary << "\n";
  }
  out << "\n"
         "Optionen:\n"
      << HelpOption
      << "  --version         zeigt die Version und endet\n"
         "\n"
         "Exit-Status: 0 Erfolg, 1 Fehler (Grund auf der Standardfehlerausgabe),\n"
         "2 falscher Aufruf. Anders find und diff, wie grep und diff: 0 gefunden bzw.\n"
         "keine Unterschiede, 1 nichts gefunden bzw. Unterschiede, 2 falscher Aufruf\n"
         "oder eine Datei nicht lesbar.\n"
         "Mehr in der Handbuchseite: man kestrion-cli\n";
  return ExitOk;
}

int printCommandHelp(std::ostream& out, const Command& command) {
  out << "Aufruf: kestrion-cli " << command.usage << "\n" << command.help;
  return ExitOk;
}

int dispatch(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc < 2) {
    return usageError(err, "Befehl fehlt");
  }
  const std::string_view word = argv[1];
  if (isHelpOption(word)) {
    return printHelp(out);
  }
  if (word == "--version") {
    out << "kestrion-cli " << kestrion::VersionText << "\n";
    return ExitOk;
  }
  for (const Command& command : commands()) {
    if (word == command.word) {
      Invocation invocation{{argv + 2, argv + argc}, out, err};
      const auto end = std::find(invocation.args.begin(), invocation.args.end(), "--");
      if (std::any_of(invocation.args.begin(), end,
                      [](const std::string& arg) { return isHelpOption(arg); })) {
        return printCommandHelp(out, command);
      }
      return command.run(invocation);
    }
  }
  return usageError(err, "unbekannter Befehl \"" + std::string(word) + "\"");
}

}  // namespace kestrion::cli
