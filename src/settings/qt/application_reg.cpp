/*
 * Ties a window's saved placement to the lifetime of its settings object: construction loads it,
 * destruction saves it.
 */
#include "settings/qt/application_reg.h"

namespace kestrion::settings {

TApplicationReg::TApplicationReg(std::string_view programName, std::string_view version,
                                 QWidget* form, bool autoSave, std::filesystem::path file)
    : THKCUPRegistry(programName, version, std::move(file)), AutoSave(autoSave), form_(form) {
  if (autoSave) {
    LoadWindow();
  }
}

TApplicationReg::~TApplicationReg() {
  // This body runs before the base class destructors, so the sub-key can still be opened and
  // written here.
  if (AutoSave) {
    SaveWindow();
  }
}

void TApplicationReg::LoadWindow() {
  if (OpenSubKey("Window", false)) {
    ReadPersistent(form_.data(), PersistentKind::Form);
    CloseKey();
  }
}

void TApplicationReg::SaveWindow() {
  if (OpenSubKey("Window", true)) {
    WritePersistent(form_.data(), PersistentKind::Form);
    CloseKey();
  }
}

}  // namespace kestrion::settings
