#include <algorithm>
#include <ostream>
#include <string_view>

#include "cli/commands.h"
#include "cli/output.h"
#include "foundation/version.h"

namespace kestrion::cli {

namespace {

bool isHelpOption(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

}  // namespace

const std::vector<Command>& commands() {
  static const std::vector<Command> table = {checkCommand(), saveCommand(), toHexCommand(),
                                             gameCommand(),  treeCommand(), setCommand(),
                                             findCommand(),  diffCommand()};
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
    return finishOutput(out, err, usageError(err, "Befehl fehlt"), ExitFailure);
  }
  const std::string_view word = argv[1];
  if (isHelpOption(word)) {
    return finishOutput(out, err, printHelp(out), ExitFailure);
  }
  if (word == "--version") {
    out << "kestrion-cli " << kestrion::VersionText << "\n";
    return finishOutput(out, err, ExitOk, ExitFailure);
  }
  for (const Command& command : commands()) {
    if (word == command.word) {
      Invocation invocation{{argv + 2, argv + argc}, out, err};
      const auto end = std::find(invocation.args.begin(), invocation.args.end(), "--");
      if (std::any_of(invocation.args.begin(), end,
                      [](const std::string& arg) { return isHelpOption(arg); })) {
        return finishOutput(out, err, printCommandHelp(out, command), command.outputFailureExit);
      }
      return finishOutput(out, err, command.run(invocation), command.outputFailureExit);
    }
  }
  return finishOutput(out, err, usageError(err, "unbekannter Befehl \"" + std::string(word) + "\""),
                      ExitFailure);
}

}  // namespace kestrion::cli
