#pragma once
// The small interfaces through which the model reaches the user. The model
// never shows a window: the GUI implements these with Qt, the command-line tool
// and the tests implement them themselves. All text is Windows-1252.

#include <cstdint>
#include <optional>
#include <string>

namespace kestrion::foundation {

/// A plain message box with one OK button.
class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  virtual void ShowMessage(const std::string& text) = 0;
};

/// The system's default message beep.
class IBeeper {
 public:
  virtual ~IBeeper() = default;
  virtual void Beep() = 0;
};

/// The version-conflict dialog: asked when a saved game carries a version
/// number other than 92 or 93.
class IVersionChooser {
 public:
  virtual ~IVersionChooser() = default;
  /// The version chosen (92 or 93), or nothing when the user cancelled.
  virtual std::optional<std::int32_t> ChooseVersion() = 0;
};

/// Progress in nested areas, with Cancel. Implemented by the progress core;
/// streams carry it as their ProgressForm.
class IProgress {
 public:
  virtual ~IProgress() = default;
  /// Appends the area (0 of parts) as the innermost one; returns its index.
  virtual std::int32_t PushArea(std::int32_t parts) = 0;
  /// Advances the innermost area by one part.
  virtual void NextArea() = 0;
  /// Removes the innermost area.
  virtual void PopArea() = 0;
  /// Reports percent (0..100) of the innermost part; answers whether the
  /// user had cancelled before this report.
  virtual bool SetProgress(std::uint8_t percent) = 0;
  virtual bool Cancelled() const = 0;
  virtual void SetAllowCancel(bool allow) = 0;
};

/// What the model needs from the user, bundled. The referenced objects must
/// outlive every model object that uses them.
struct UserServices {
  IMessageBox& messages;
  IBeeper& beeper;
  IVersionChooser& versions;
};

}  // namespace kestrion::foundation
