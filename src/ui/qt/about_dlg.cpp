/*
 * Shows the about box modally on one form that is built at the first Execute and reused by later
 * ones. InternetAdress has to be set before that first call for the button to appear, since
 * visibility and click connection are decided only then; title and tool tip are renewed before
 * each showing.
 */
#include "ui/qt/about_dlg.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "ui/qt/about_dlg_form.h"
#include "ui/qt/message_boxes.h"

namespace kestrion::ui {

TAboutDLG::TAboutDLG(QWidget* parentWindow) : QObject(parentWindow), parentWindow_(parentWindow) {}

bool TAboutDLG::Execute() {
  const QString title = QApplication::applicationDisplayName();
  if (form_ == nullptr) {
    form_ = new TAboutDLGForm(parentWindow_);
    form_->ProgramNameLabel->setText(title);
    form_->Image2->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    if (!InternetAdress.isEmpty()) {
      form_->StartInternet->setVisible(true);
      connect(form_->StartInternet, &QPushButton::clicked, this, &TAboutDLG::StartInternetClick);
    } else {
      form_->StartInternet->setVisible(false);
    }
  }
  // In the language of the moment, which may have changed since the last use.
  form_->setWindowTitle(tr("Über ") + title);
  if (!InternetAdress.isEmpty()) {
    form_->StartInternet->setToolTip(tr("Verbindet Sie mit ") + InternetAdress);
  }
  form_->exec();
  return true;
}

void TAboutDLG::StartInternetClick() {
  // fromUserInput supplies a missing scheme, so an address given as a bare host name can still be
  // opened.
  const QUrl url = QUrl::fromUserInput(InternetAdress);
  if (!url.isValid() || !QDesktopServices::openUrl(url)) {
    ErrorBox(tr("\"%1\" kann nicht geöffnet werden").arg(InternetAdress), 0, form_);
  }
}

}  // namespace kestrion::ui
