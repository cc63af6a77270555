#pragma once
// TVersionskonflikt: the version-conflict dialog. Asked when a saved game
// carries a version number other than 92 or 93; the user chooses the version
// the file is read with. One instance lives for the whole run; the choice of
// the previous use stays selected.

#include <QDialog>
#include <cstdint>
#include <optional>

#include "foundation/user_services.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace kestrion::ui {

class TVersionskonflikt : public QDialog, public foundation::IVersionChooser {
  Q_OBJECT

 public:
  explicit TVersionskonflikt(QWidget* parent = nullptr);

  /// Shows the dialog modally. When no entry is selected, "92" is selected
  /// first. OK gives the selected version; Cancel, Esc or the close box give
  /// nothing.
  std::optional<std::int32_t> ChooseVersion() override;

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* BitBtn2 = nullptr;  // OK
  QPushButton* BitBtn1 = nullptr;  // Abbrechen

 protected:
  /// A change of language: every text anew.
  void changeEvent(QEvent* event) override;

 private:
  void retranslateUi();
  void updateOkButton();
};

}  // namespace kestrion::ui
