/*
 * Opens sub-keys below one program's own key, whose path is built once from name and version and
 * then joined with each requested name.
 */
#include "settings/qt/hkcup_registry.h"

namespace kestrion::settings {

THKCUPRegistry::THKCUPRegistry(std::string_view programName, std::string_view version,
                               std::filesystem::path file)
    : TCustomRegistry(std::move(file)), basePath_(programKeyPath(programName, version)) {}

bool THKCUPRegistry::OpenSubKey(std::string_view name, bool canCreate) {
  return OpenKeyAt(RootKey::CurrentUser, JoinKey(basePath_, name), canCreate);
}

}  // namespace kestrion::settings
