#include <ostream>
#include <string_view>

#include "cli/commands.h"

namespace kestrion::cli {

const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"check", "check FILE", "prüft, ob FILE ein Spielstand ist, und nennt die Lage der Chunks",
       runCheck},
      {"save", "save [--version 92|93] IN OUT",
       "liest IN (Spielstand oder Hex-Text) und schreibt es als Spielstand nach OUT", runSave},
      {"tohex", "tohex [--version 92|93] IN OUT",
       "liest IN (Spielstand oder Hex-Text) und schreibt es als Hex-Text nach OUT", runToHex},
      {"game", "game [--special on|off]",
       "zeigt die Installation des Spiels und schaltet \"Spiel als Balkoth möglich\"", runGame},
      {"tree", "tree [--version 92|93] IN", "gibt den Baum des Spielstands IN aus", runTree},
      {"set", "set [--version 92|93] IN OUT NODE ROW VALUE [NODE ROW VALUE ...]",
       "setzt Werte wie im Bearbeiten-Dialog und schreibt OUT als Spielstand", runSet},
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

int dispatch(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc < 2) {
    return usageError(err, "Befehl fehlt");
  }
  const std::string_view word = argv[1];
  for (const Command& command : commands()) {
    if (word == command.word) {
      Invocation invocation{{argv + 2, argv + argc}, out, err};
      return command.run(invocation);
    }
  }
  return usageError(err, "unbekannter Befehl \"" + std::string(word) + "\"");
}

}  // namespace kestrion::cli
