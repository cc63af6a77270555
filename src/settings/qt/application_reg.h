#pragma once
// TApplicationReg: the main window's settings object. It restores the
// window's state and normal rectangle from the sub-key "Window" when it is
// created and stores them there when it is destroyed (with AutoSave on).
//
// The window is not owned; when it is gone before this object, nothing is
// stored for it.

#include <QPointer>
#include <QWidget>

#include "settings/qt/hkcup_registry.h"

namespace kestrion::settings {

class TApplicationReg : public THKCUPRegistry {
 public:
  /// With autoSave, LoadWindow runs at once.
  TApplicationReg(std::string_view programName, std::string_view version, QWidget* form,
                  bool autoSave, std::filesystem::path file = defaultSettingsPath());
  /// With AutoSave, SaveWindow; then pending changes are written.
  ~TApplicationReg() override;

  /// Reads the placement from "Window" when that key exists.
  void LoadWindow();
  /// Stores the placement in "Window", creating it when missing.
  void SaveWindow();

  QWidget* Form() const { return form_; }
  bool AutoSave = false;

 private:
  QPointer<QWidget> form_;
};

}  // namespace kestrion::settings
