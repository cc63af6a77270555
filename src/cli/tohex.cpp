#include "cli/commands.h"
#include "cli/input.h"

namespace kestrion::cli {

// kestrion-cli tohex [--version 92|93] [--no-backup] IN OUT: loads IN (a saved
// game or its hex text) and writes it as annotated hex text, keeping a backup
// of an OUT it replaces unless --no-backup is given.
int runToHex(Invocation& invocation) {
  return loadAndWrite(invocation.args, invocation.err, true);
}

}  // namespace kestrion::cli
