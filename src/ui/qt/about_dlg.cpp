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
  if (form_ == nullptr) {
    form_ = new TAboutDLGForm(parentWindow_);
    const QString title = QApplication::applicationDisplayName();
    form_->setWindowTitle(QStringLiteral("Über ") + title);
    form_->ProgramNameLabel->setText(title);
    form_->Image2->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    if (!InternetAdress.isEmpty()) {
      form_->StartInternet->setVisible(true);
      form_->StartInternet->setToolTip(QStringLiteral("Verbindet Sie mit ") + InternetAdress);
      connect(form_->StartInternet, &QPushButton::clicked, this, &TAboutDLG::StartInternetClick);
    } else {
      form_->StartInternet->setVisible(false);
    }
  }
  form_->exec();
  return true;
}

void TAboutDLG::StartInternetClick() {
  const QUrl url = QUrl::fromUserInput(InternetAdress);
  if (!url.isValid() || !QDesktopServices::openUrl(url)) {
    ErrorBox(QLatin1Char('"') + InternetAdress + QStringLiteral("\" kann nicht geöffnet werden"), 0,
             form_);
  }
}

}  // namespace kestrion::ui
