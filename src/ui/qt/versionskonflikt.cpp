/*
 * Asks the user which version number a file is to be read with and returns the choice as an
 * integer. The constructor builds the widgets and leaves their wording to retranslateUi(), which
 * runs again on a language change. The list's selection is the only state kept between calls: it
 * decides whether OK is enabled, and ChooseVersion() reads the result from it after the modal
 * loop.
 */
#include "ui/qt/versionskonflikt.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt/design_font.h"
#include "ui/qt/message_boxes.h"

namespace kestrion::ui {

namespace {

QLabel* wrappedLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

TVersionskonflikt::TVersionskonflikt(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Versionskonflikt"));
  setFont(designFontPixels(QStringLiteral("MS Sans Serif"), 11));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  Label2 = wrappedLabel(this);
  Label3 = wrappedLabel(this);
  Label4 = wrappedLabel(this);

  Label1 = new QLabel(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  // ChooseVersion() converts the chosen entry's text back to a number, so each entry must be a
  // plain decimal number and is not translated.
  ListBox1->addItems({QStringLiteral("92"), QStringLiteral("93")});
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setFixedSize(43 * 2, 57);
  Label1->setBuddy(ListBox1);

  BitBtn2 = new QPushButton(this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setDefault(true);
  BitBtn2->setAutoDefault(true);
  BitBtn1 = new QPushButton(this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  // An auto-default button becomes the default when it gets the focus; with this off, Cancel never
  // takes that role from OK.
  BitBtn1->setAutoDefault(false);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TVersionskonflikt::updateOkButton);
  // A double-click on a version confirms it, as the list's default action.
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

  // Created without a parent; the dialog takes ownership once this layout is added to the main one
  // below.
  auto* choice = new QHBoxLayout;
  choice->addSpacing(42);
  choice->addWidget(Label1, 0, Qt::AlignTop);
  choice->addWidget(ListBox1, 0, Qt::AlignTop);
  choice->addStretch(1);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch(1);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(BitBtn2);
  buttonRow->addWidget(BitBtn1);
  buttons->addLayout(buttonRow);
  choice->addLayout(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(7, 7, 11, 11);
  layout->addWidget(Label2);
  layout->addWidget(Label3);
  layout->addWidget(Label4);
  layout->addSpacing(6);
  layout->addLayout(choice);
  // Needs every label and button to exist already, since it sets their texts without a null check.
  retranslateUi();
  setMinimumWidth(446);
  resize(446, 211);
  // Nothing is selected yet, so OK starts disabled until an entry is chosen.
  updateOkButton();
}

void TVersionskonflikt::retranslateUi() {
  setWindowTitle(tr("Versionskonflikt"));
  Label2->setText(
      tr("Sie versuchen, eine Datei mit einer unbekannten Version zu öffnen. Es wäre "
         "nett, wenn Sie mir diese Datei zur Verfügung stellen könnten, damit ich das "
         "Programm entsprechend erweitern kann."));
  Label3->setText(
      tr("Sie können trotzdem versuchen, die Datei zu öffnen. Im schlimmsten Falle "
         "wird Ihr Rechner dabei abstürzen (obwohl etliche Sicherungen dagegen "
         "eingebaut sind)."));
  Label4->setText(
      tr("Sichern Sie also vorsichtshalber Ihre Daten in anderen Anwendungen und "
         "wählen Sie dann eine Version aus, mit der das Programm die Datei öffnen "
         "soll."));
  Label1->setText(tr("&Version:"));
  BitBtn2->setText(tr("OK"));
  BitBtn1->setText(tr("Abbrechen"));
}

void TVersionskonflikt::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Other change events arrive here too, such as the font change from setFont() in the
  // constructor, when the labels are still null; the type check keeps retranslateUi() from running
  // then.
  if (event->type() == QEvent::LanguageChange) {
    retranslateUi();
  }
}

std::optional<std::int32_t> TVersionskonflikt::ChooseVersion() {
  if (ListBox1->selectedItems().isEmpty()) {
    // Selecting the row emits itemSelectionChanged, which enables OK before the dialog appears. A
    // selection left from an earlier call is kept instead.
    ListBox1->setCurrentRow(0);
  }
  ListBox1->setFocus();
  // A named local, so it lives through exec() until the method returns.
  const ArrowWhileAsking arrow;
  if (exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  // Read afresh, as the user may have changed or cleared the selection. A double-click calls
  // accept() directly, without passing the OK button's enabled state, so an empty selection is
  // handled here as well.
  const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
  if (selected.isEmpty()) {
    return std::nullopt;
  }
  return selected.first()->text().toInt();
}

// Runs on each selection change and once at the end of the constructor, which sets the first
// state.
void TVersionskonflikt::updateOkButton() {
  // OK without a selected version would leave nothing to read the file with.
  BitBtn2->setEnabled(!ListBox1->selectedItems().isEmpty());
}

}  // namespace kestrion::ui
