#include "foundation/speed_switches.h"

#include <cstdlib>
#include <string>

namespace kestrion::foundation {

bool TechniqueOff(std::string_view name) {
  static const std::string off = [] {
    const char* setting = std::getenv("KESTRION_OFF");
    return setting == nullptr ? std::string() : "," + std::string(setting) + ",";
  }();
  return !name.empty() && off.find("," + std::string(name) + ",") != std::string::npos;
}

}  // namespace kestrion::foundation
