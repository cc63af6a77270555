#include "cli/commands.h"
#include "cli/input.h"

namespace kestrion::cli {

// kestrion-cli save [--version 92|93] IN OUT: loads IN (a saved game or its
// hex text) and writes it as a saved game.
int runSave(Invocation& invocation) {
  return loadAndWrite(invocation.args, invocation.err, false);
}

}  // namespace kestrion::cli
