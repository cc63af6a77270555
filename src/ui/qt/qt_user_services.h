#pragma once
// The model's user interfaces (message box, beep) implemented with Qt. The
// version question is the dialog TVersionskonflikt.

#include <string>

#include "foundation/user_services.h"

namespace kestrion::ui {

/// Shows the model's messages (Windows-1252) in a plain box titled
/// "Kestrion", and beeps with the desktop's bell.
class QtMessageServices : public foundation::IMessageBox, public foundation::IBeeper {
 public:
  void ShowMessage(const std::string& text) override;
  void Beep() override;
};

}  // namespace kestrion::ui
