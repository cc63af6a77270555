#include "cli/commands.h"

namespace kestrion::cli {

int runCheck(Invocation& invocation) {
  return usageError(invocation.err, "noch nicht verfügbar");
}

}  // namespace kestrion::cli
