/*
 * Looks a name up in a comma-separated environment variable that is read only once.
 */
#include "foundation/speed_switches.h"

#include <cstdlib>

namespace kestrion::foundation {

bool TechniqueOff(std::string_view name) {
  static const char* const setting = std::getenv("KESTRION_OFF");
  if (setting == nullptr || name.empty()) {
    return false;
  }
  std::string_view rest(setting);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // Names must match exactly: in "avx2, threads" the space keeps "threads" from being found.
    if (rest.substr(0, comma) == name) {
      return true;
    }
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return false;
}

}  // namespace kestrion::foundation
