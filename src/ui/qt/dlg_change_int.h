#pragma once
// TDLGChangeInt: the one edit dialog of the property list, created at
// start-up and reused by every edit. It shows the row's name (read-only) and
// either a number field with bounds or a text field with a maximum length.
// The rows drive it through IEditDialog (ui/core/vi_list.h), which holds the
// rules of an edit; this class is only the window. Texts cross as
// Windows-1252; the text field takes only characters Windows-1252 can hold.

#include <QDialog>
#include <QSpinBox>
#include <cstdint>

#include "ui/core/vi_list.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrion::ui {

/// The number field: it takes any int32 typed into it, so that a stored value
/// outside the bounds is shown as it is, but its up/down buttons and keys step
/// only within the bounds (equal bounds: no bounds).
class BoundedSpinBox : public QSpinBox {
  Q_OBJECT

 public:
  explicit BoundedSpinBox(QWidget* parent = nullptr);
  void setBounds(std::int32_t minValue, std::int32_t maxValue);
  void stepBy(int steps) override;

 protected:
  StepEnabled stepEnabled() const override;

 private:
  std::int32_t minValue_ = 0;
  std::int32_t maxValue_ = 0;
};

class TDLGChangeInt : public QDialog, public IEditDialog {
  Q_OBJECT

 public:
  explicit TDLGChangeInt(QWidget* parent = nullptr);

  void setCaption(const std::string& caption) override;
  void setNameText(const std::string& text) override;
  void showNumberField(std::int32_t minValue, std::int32_t maxValue) override;
  void setNumberValue(std::int32_t value) override;
  std::string numberText() const override;
  void showTextField(std::int32_t maxLength) override;
  bool textFieldVisible() const override;
  void setTextValue(const std::string& text) override;
  std::string textValue() const override;
  void setOkEnabled(bool enabled) override;
  ModalResult showModal() override;

  /// Keeps the number field's text as the user left it: once the dialog
  /// hides, the spin box would put back its last valid value.
  void done(int result) override;

  QLabel* Label2 = nullptr;  // "&Name:"
  QLineEdit* EditCaption = nullptr;
  QLabel* Label1 = nullptr;  // "&Wert:"
  QLineEdit* EditValue = nullptr;
  BoundedSpinBox* SpinEdit1 = nullptr;
  QLabel* BoundsLabel = nullptr;  // "erlaubt: MIN bis MAX" under the number field
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  /// A change of language: the labels and buttons anew.
  void changeEvent(QEvent* event) override;

 private:
  /// The texts of the labels and buttons in the language of the moment (the
  /// caption and the bounds are set by each edit).
  void retranslateUi();
  /// FormShow: the focus goes to the visible field.
  void FormShow();
  /// Enter clicks OK, Escape clicks Cancel.
  bool SpinEdit1KeyDown(int key);

  std::int32_t maxLength_ = 0;
  QString numberText_;
  // The bounds the number field shows, for the bounds text.
  std::int32_t minValue_ = 0;
  std::int32_t maxValue_ = 0;
};

}  // namespace kestrion::ui
