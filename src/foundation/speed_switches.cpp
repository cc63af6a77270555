#include "foundation/speed_switches.h"

#include <cstdlib>
#include <string>

namespace kestrion::foundation {

namespace {

// The text between two commas. Appended piece by piece: GCC 12 at -O3 sees an
// overlapping copy in "," + text + "," that is not there (-Wrestrict).
std::string betweenCommas(std::string_view text) {
  std::string between;
  between.append(",").append(text).append(",");
  return between;
}

}  // namespace

bool TechniqueOff(std::string_view name) {
  static const std::string off = [] {
    const char* setting = std::getenv("KESTRION_OFF");
    return setting == nullptr ? std::string() : betweenCommas(setting);
  }();
  return !name.empty() && off.find(betweenCommas(name)) != std::string::npos;
}

}  // namespace kestrion::foundation
