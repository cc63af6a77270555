// kestrion-cli tohex [--version 92|93] [--no-backup] [--] IN OUT: loads IN (a saved
// game or its hex text) and writes it as annotated hex text, keeping a backup
// of an OUT it replaces unless --no-backup is given.

#include "cli/commands.h"
#include "cli/input.h"
#include "foundation/language.h"

namespace kestrion::cli {

using namespace foundation::literals;

namespace {

int runToHex(Invocation& invocation) {
  return loadAndWrite(invocation.args, invocation.err, true);
}

}  // namespace

Command toHexCommand() {
  return {"tohex", "tohex [--version 92|93] [--no-backup] [--] IN OUT",
          "liest IN (Spielstand oder Hex-Text) und schreibt es als Hex-Text nach OUT"_tr8, runToHex,
          "Liest IN (einen Spielstand oder dessen Hex-Text) und schreibt den Inhalt\n"
          "als kommentierten Hex-Text nach OUT. OUT wird erst ersetzt, wenn alles\n"
          "geschrieben ist.\n"
          "\n"
          "Optionen:\n"_tr8 +
              versionOption() + noBackupOption() + endOfOptionsOption() + helpOption()};
}

}  // namespace kestrion::cli
