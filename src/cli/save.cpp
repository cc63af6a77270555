// kestrion-cli save [--version 92|93] [--no-backup] [--] IN OUT: loads IN (a saved
// game or its hex text) and writes it as a saved game, keeping a backup of an
// OUT it replaces unless --no-backup is given.

#include "cli/commands.h"
#include "cli/input.h"
#include "foundation/language.h"

namespace kestrion::cli {

using namespace foundation::literals;

namespace {

int runSave(Invocation& invocation) {
  return loadAndWrite(invocation.args, invocation.err, false);
}

}  // namespace

Command saveCommand() {
  return {"save", "save [--version 92|93] [--no-backup] [--] IN OUT",
          "liest IN (Spielstand oder Hex-Text) und schreibt es als Spielstand nach OUT"_tr8,
          runSave,
          "Liest IN (einen Spielstand oder dessen Hex-Text) und schreibt den Inhalt\n"
          "als Spielstand nach OUT. OUT wird erst ersetzt, wenn alles geschrieben\n"
          "ist; misslingt das Schreiben, bleibt OUT, wie es war.\n"
          "\n"
          "Optionen:\n"_tr8 +
              versionOption() + noBackupOption() + endOfOptionsOption() + helpOption()};
}

}  // namespace kestrion::cli
