#include "cli/commands.h"
#include "cli/input.h"

namespace kestrion::cli {

// kestrion-cli save [--version 92|93] [--no-backup] IN OUT: loads IN (a saved
// game or its hex text) and writes it as a saved game, keeping a backup of an
// OUT it replaces unless --no-backup is given.
int runSave(Invocation& invocation) {
  return loadAndWrite(invocation.args, invocation.err, false);
}

}  // namespace kestrion::cli
