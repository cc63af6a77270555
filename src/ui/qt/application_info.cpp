#include "ui/qt/application_info.h"

#include <QApplication>

#include "foundation/version.h"

namespace kestrion::ui {

void initApplication(QApplication& application) {
  QApplication::setApplicationName(QStringLiteral("Kestrion"));
  QApplication::setOrganizationName(QStringLiteral("Orlivex"));
  QApplication::setApplicationVersion(QString::fromLatin1(VersionText));
  application.setApplicationDisplayName(QStringLiteral("Kestrion"));
}

}  // namespace kestrion::ui
