/*
 * Splits the arguments at the first "--", refuses --no-backup in front of it and appends what
 * follows it, unexamined, to the positional ones.
 */
#include "cli/read_only_args.h"
#include "foundation/language.h"

#include <algorithm>

namespace kestrion::cli {

using namespace foundation::literals;

ParsedArgs parseReadOnlyArgs(const std::vector<std::string>& args) {
  const auto end = std::find(args.begin(), args.end(), "--");
  // --no-backup belongs to the commands that write.
  if (std::find(args.begin(), end, "--no-backup") != end) {
    ParsedArgs refused;
    refused.usageProblem = foundation::formatText("unbekannte Option \"%1\""_tr8, {"--no-backup"});
    return refused;
  }
  ParsedArgs parsed = parseArgs({args.begin(), end});
  // Without a "--" there is no element to step over, and end + 1 would be invalid.
  if (end != args.end()) {
    parsed.positional.insert(parsed.positional.end(), end + 1, args.end());
  }
  return parsed;
}

}  // namespace kestrion::cli
