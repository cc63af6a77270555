#pragma once
// THKCUPRegistry: the program's own key below the current user's root,
// "\Software\Orlivex\PROGRAM\VERSION".

#include <string>
#include <string_view>

#include "settings/qt/custom_registry.h"

namespace kestrion::settings {

class THKCUPRegistry : public TCustomRegistry {
 public:
  /// BasePath = "\Software\Orlivex\" + programName + "\" + version; an empty
  /// version stands for the program's major.minor version.
  THKCUPRegistry(std::string_view programName, std::string_view version,
                 std::filesystem::path file = defaultSettingsPath());

  /// The program's key path: a leading backslash, no trailing one.
  const std::string& BasePath() const { return basePath_; }

  /// base and name with exactly one backslash between them (settings::JoinKey).
  static std::string JoinKey(std::string_view base, std::string_view name) {
    return settings::JoinKey(base, name);
  }

  /// Opens BasePath's sub-key name (BasePath itself for an empty name) below
  /// the current user's root.
  bool OpenSubKey(std::string_view name, bool canCreate);

 private:
  std::string basePath_;
};

}  // namespace kestrion::settings
