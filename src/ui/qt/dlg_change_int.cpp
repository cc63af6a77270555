/*
 * Shows one value for editing, in a number field or a text field, and hands the result back as
 * text. An edit first chooses the field with showNumberField or showTextField, then fills it with
 * setNumberValue or setTextValue, and then runs showModal. For text that order matters, because
 * the first call sets the length limit and the second may widen it. Which field is hidden is the
 * state that decides the focus and the answer of textFieldVisible.
 */
#include "ui/qt/dlg_change_int.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "ui/qt/ansi_validator.h"
#include "ui/qt/design_font.h"
#include "ui/qt/qt_text.h"

namespace kestrion::ui {

namespace {

// QLineEdit's own upper limit, used where the row sets none.
constexpr int noLimit = 32767;

}  // namespace

// QSpinBox starts with the range 0 to 99 and clamps what it is given, so without the full range a
// stored 500 would show as 99.
BoundedSpinBox::BoundedSpinBox(QWidget* parent) : QSpinBox(parent) {
  setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

void BoundedSpinBox::setBounds(std::int32_t minValue, std::int32_t maxValue) {
  minValue_ = minValue;
  maxValue_ = maxValue;
}

// With bounds 0 to 100 and the value 250, one step down gives 249, which is clamped to 100. The
// sum is made in 64 bits, so a step near the end of int cannot overflow. std::clamp needs a lower
// bound that is not above the upper one.
void BoundedSpinBox::stepBy(int steps) {
  if (minValue_ == maxValue_) {
    QSpinBox::stepBy(steps);
    return;
  }
  // From a value outside the bounds the first step lands on the nearer bound.
  const std::int64_t target = std::clamp<std::int64_t>(
      static_cast<std::int64_t>(value()) + static_cast<std::int64_t>(steps) * singleStep(),
      minValue_, maxValue_);
  setValue(static_cast<int>(target));
  selectAll();
}

// A value above the upper bound can only step down and one below the lower bound only up, so the
// buttons lead back into the bounds.
QAbstractSpinBox::StepEnabled BoundedSpinBox::stepEnabled() const {
  if (minValue_ == maxValue_) {
    return QSpinBox::stepEnabled();
  }
  StepEnabled enabled = StepNone;
  if (value() < maxValue_) {
    enabled |= StepUpEnabled;
  }
  if (value() > minValue_) {
    enabled |= StepDownEnabled;
  }
  return enabled;
}

TDLGChangeInt::TDLGChangeInt(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DLGChangeInt"));
  setWindowTitle(tr("Ganzzahl bearbeiten"));
  setFont(designFontPoints(QStringLiteral("MS Sans Serif"), 8));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  Label2 = new QLabel(this);
  EditCaption = new QLineEdit(this);
  EditCaption->setObjectName(QStringLiteral("EditCaption"));
  EditCaption->setReadOnly(true);
  EditCaption->setFocusPolicy(Qt::NoFocus);
  QPalette captionPalette = EditCaption->palette();
  captionPalette.setColor(QPalette::Base,
                          captionPalette.color(QPalette::Inactive, QPalette::Window));
  EditCaption->setPalette(captionPalette);
  EditCaption->setMinimumWidth(253);

  Label1 = new QLabel(this);
  EditValue = new QLineEdit(this);
  EditValue->setObjectName(QStringLiteral("EditValue"));
  EditValue->setValidator(new AnsiValidator(EditValue));
  EditValue->setMinimumWidth(253);
  SpinEdit1 = new BoundedSpinBox(this);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setMinimumWidth(78);
  // The filter sees a key press before the spin box does, which lets Enter and Escape work the
  // buttons.
  SpinEdit1->installEventFilter(this);
  BoundsLabel = new QLabel(this);
  BoundsLabel->setObjectName(QStringLiteral("BoundsLabel"));
  BoundsLabel->hide();
  Label1->setBuddy(SpinEdit1);
  Label2->setBuddy(SpinEdit1);

  OkButton = new QPushButton(this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  OkButton->setDefault(true);
  CancelButton = new QPushButton(this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setAutoDefault(false);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // textChanged also fires when setTextValue puts in a different text, so EditValueChange is not
  // called for typing alone.
  connect(EditValue, &QLineEdit::textChanged, this, [this] { EditValueChange(*this); });

  auto* value = new QHBoxLayout;
  value->addWidget(EditValue, 1);
  value->addWidget(SpinEdit1);
  value->addStretch(0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 10);
  layout->addWidget(Label2);
  layout->addWidget(EditCaption);
  layout->addSpacing(4);
  layout->addWidget(Label1);
  layout->addLayout(value);
  layout->addWidget(BoundsLabel);
  layout->addStretch(1);
  layout->addLayout(buttons);
  retranslateUi();
  resize(274, 167);
  // Without an explicit hide the text field would appear together with the number field at the
  // first show.
  EditValue->hide();
}

void TDLGChangeInt::retranslateUi() {
  Label2->setText(tr("&Name:"));
  Label1->setText(tr("&Wert:"));
  OkButton->setText(tr("OK"));
  CancelButton->setText(tr("Abbrechen"));
  // Built from the bounds of the last number edit, so a change of language keeps the numbers;
  // before the first edit both are 0 and the label is hidden.
  BoundsLabel->setText(tr("erlaubt: %1 bis %2").arg(minValue_).arg(maxValue_));
}

void TDLGChangeInt::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    retranslateUi();
  }
}

void TDLGChangeInt::setCaption(const std::string& caption) {
  setWindowTitle(fromAnsi(caption));
}

void TDLGChangeInt::setNameText(const std::string& text) {
  EditCaption->setText(fromAnsi(text));
}

void TDLGChangeInt::showNumberField(std::int32_t minValue, std::int32_t maxValue) {
  EditValue->hide();
  SpinEdit1->show();
  Label1->setBuddy(SpinEdit1);
  Label2->setBuddy(SpinEdit1);
  // Equal bounds mean no bounds, as in the spin edit of the original design.
  SpinEdit1->setBounds(minValue, maxValue);
  minValue_ = minValue;
  maxValue_ = maxValue;
  BoundsLabel->setText(tr("erlaubt: %1 bis %2").arg(minValue).arg(maxValue));
  BoundsLabel->setVisible(minValue != maxValue);
}

// The text is kept at once, so numberText already answers this value before the dialog is shown.
void TDLGChangeInt::setNumberValue(std::int32_t value) {
  SpinEdit1->setValue(value);
  SpinEdit1->selectAll();
  numberText_ = SpinEdit1->cleanText();
}

// While the dialog is open the field itself is read, so the answer follows the typing; otherwise
// the text kept by setNumberValue or done counts.
std::string TDLGChangeInt::numberText() const {
  return toAnsi(isVisible() ? SpinEdit1->cleanText() : numberText_);
}

// Both buttons arrive here through accept and reject, so a cancelled edit replaces numberText_
// too. The text must be taken before QDialog::done hides the dialog.
void TDLGChangeInt::done(int result) {
  numberText_ = SpinEdit1->cleanText();
  QDialog::done(result);
}

void TDLGChangeInt::showTextField(std::int32_t maxLength) {
  SpinEdit1->hide();
  BoundsLabel->hide();
  EditValue->show();
  Label1->setBuddy(EditValue);
  Label2->setBuddy(EditValue);
  maxLength_ = maxLength > 0 ? maxLength : noLimit;
  EditValue->setMaxLength(maxLength_);
}

// isHidden tells which field was chosen even while the dialog itself is closed; isVisible would
// then be false for both.
bool TDLGChangeInt::textFieldVisible() const {
  return !EditValue->isHidden();
}

void TDLGChangeInt::setTextValue(const std::string& text) {
  const QString shown = fromAnsi(text);
  // A stored text longer than the limit is shown whole; the user can shorten
  // it but not lengthen it.
  EditValue->setMaxLength(std::max<int>(maxLength_, static_cast<int>(shown.size())));
  // setText cuts at the maximum length, so the limit has to be widened first: with a limit of 10
  // and a stored text of 14 characters it is 14 for this edit.
  EditValue->setText(shown);
  EditValue->selectAll();
}

std::string TDLGChangeInt::textValue() const {
  return toAnsi(EditValue->text());
}

void TDLGChangeInt::setOkEnabled(bool enabled) {
  OkButton->setEnabled(enabled);
}

IEditDialog::ModalResult TDLGChangeInt::showModal() {
  return exec() == QDialog::Accepted ? ModalResult::Ok : ModalResult::Cancel;
}

// The dialog is reused, so the focus is set at each show and not once in the constructor.
void TDLGChangeInt::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TDLGChangeInt::FormShow() {
  if (!EditValue->isHidden()) {
    EditValue->setFocus();
  } else {
    SpinEdit1->setFocus();
  }
}

bool TDLGChangeInt::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SpinEdit1 && event->type() == QEvent::KeyPress) {
    if (SpinEdit1KeyDown(static_cast<QKeyEvent*>(event)->key())) {
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// click does nothing on a disabled button, so Enter while OK is disabled is swallowed and the
// dialog stays open.
bool TDLGChangeInt::SpinEdit1KeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    OkButton->click();
    return true;
  }
  if (key == Qt::Key_Escape) {
    CancelButton->click();
    return true;
  }
  return false;
}

}  // namespace kestrion::ui
