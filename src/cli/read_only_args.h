#pragma once
// The arguments of the commands that only read their files (find, diff):
// --version N anywhere before a "--", which ends the options so that a TEXT
// may begin with "-"; every other argument that begins with "-" is an unknown
// option.

#include <string>
#include <vector>

#include "cli/input.h"

namespace kestrion::cli {

ParsedArgs parseReadOnlyArgs(const std::vector<std::string>& args);

}  // namespace kestrion::cli
