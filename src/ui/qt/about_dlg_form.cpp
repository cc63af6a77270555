/*
 * Builds the about window and gives it its texts. The constructor creates the widgets, then stacks
 * three blocks below each other (icon with name and version, contact lines, buttons) and at last
 * calls retranslateUi, which needs the labels and buttons to exist. A language change runs
 * retranslateUi again, so these texts are set in one place; program name, icon and final title
 * come from TAboutDLG.
 */
#include "ui/qt/about_dlg_form.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt/app_icon.h"
#include "ui/qt/design_font.h"
#include "ui/qt/version_label.h"

namespace kestrion::ui {

TAboutDLGForm::TAboutDLGForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutDLGForm"));
  setWindowTitle(tr("Über"));
  // CustomizeWindowHint switches off the default title bar hints, so system menu and close button
  // have to be named beside it. The mask then takes out the help, minimize and maximize buttons.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint) &
                 ~(Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint));

  Image2 = new QLabel(this);
  Image2->setFixedSize(43, 43);
  Image2->setAlignment(Qt::AlignCenter);

  ProgramNameLabel = new QLabel(this);
  QFont nameFont = designFontPixels(QStringLiteral("Arial Rounded MT Bold"), 35);
  nameFont.setBold(true);
  ProgramNameLabel->setFont(nameFont);
  ProgramNameLabel->setMinimumSize(248, 40);
  ProgramNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  VersionLabel1 = new TVersionLabel(this);
  VersionLabel1->setFont(designFontPixels(QStringLiteral("MS Sans Serif"), 19));
  VersionLabel1->SetShowVersion(vtMajor | vtMinor | vtRelease | vtBuild);

  Bevel1 = new QFrame(this);
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);

  Label1 = new QLabel(this);
  QFont labelFont = designFontPixels(QStringLiteral("Arial"), 16);
  labelFont.setBold(true);
  Label1->setFont(labelFont);

  Image1 = new QLabel(this);
  Image1->setPixmap(aboutBannerPixmap(89, 56));
  Image1->setFixedSize(89, 56);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  // Lines break only where the text has a line break. With the horizontal bar off as well, a
  // translated line wider than the field would be cut off at the right, so translations need short
  // lines too.
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setFont(designFontPixels(QStringLiteral("Arial"), 13));
  Memo1->setBackgroundRole(QPalette::Button);
  // The viewport is a widget of its own with its own background role; the role set on Memo1 alone
  // would not reach the area behind the text.
  Memo1->viewport()->setBackgroundRole(QPalette::Button);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo1->setMinimumSize(263, 148);

  BitBtn1 = new QPushButton(this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  StartInternet = new QPushButton(this);
  StartInternet->setObjectName(QStringLiteral("StartInternet"));
  // Push buttons in a dialog are auto-default: with the focus on it, this one would take the Enter
  // key's default role from BitBtn1.
  StartInternet->setAutoDefault(false);
  StartInternet->hide();

  auto* head = new QGridLayout;
  head->addWidget(Image2, 0, 0, 2, 1, Qt::AlignTop | Qt::AlignHCenter);
  head->addWidget(ProgramNameLabel, 0, 1);
  head->addWidget(VersionLabel1, 1, 1);
  head->setColumnMinimumWidth(0, 60);
  head->setColumnStretch(1, 1);

  auto* contact = new QGridLayout;
  contact->addWidget(Label1, 0, 0, 1, 2);
  contact->addWidget(Image1, 1, 0, Qt::AlignTop);
  contact->addWidget(Memo1, 1, 1);
  contact->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  // The two equal stretches centre BitBtn1 in the space left of StartInternet. While that button
  // is hidden it takes no room, and BitBtn1 stands in the middle of the row.
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addStretch(1);
  buttons->addWidget(StartInternet);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 11);
  layout->addLayout(head);
  layout->addWidget(Bevel1);
  // Only this block has a stretch factor, so extra height goes to the contact lines when the
  // window is enlarged.
  layout->addLayout(contact, 1);
  layout->addLayout(buttons);
  retranslateUi();
  resize(390, 347);
}

void TAboutDLGForm::retranslateUi() {
  VersionLabel1->SetCaption(tr("Version "));
  Label1->setText(tr("Kestrion wird entwickelt von"));
  Memo1->setPlainText(
      tr("Orlivex\n\nKestrion bearbeitet die\ngesicherten Spielstände von\n"
         "\"Lords of Magic\".\n\nSpielstände mit unbekannter\nVersion, "
         "Fehlerberichte und\nWünsche sind willkommen."));
  BitBtn1->setText(tr("&Schließen"));
  StartInternet->setText(tr("&Internet..."));
}

void TAboutDLGForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Qt sends this event when a translator is installed or removed, also to a form that is hidden
  // between two showings.
  if (event->type() == QEvent::LanguageChange) {
    retranslateUi();
  }
}

}  // namespace kestrion::ui
