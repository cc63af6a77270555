#include "ui/qt/help_file.h"

#include <QDir>
#include <QFileInfo>

namespace kestrion::ui {

QString findHelpFile(const QString& applicationDir) {
  const QDir dir(applicationDir);
  for (const QString& candidate :
       {dir.filePath(QStringLiteral("kestrion.htm")),
        dir.filePath(QStringLiteral("../share/kestrion/kestrion.htm"))}) {
    const QFileInfo info(candidate);
    if (info.isFile()) {
      return QDir::cleanPath(info.absoluteFilePath());
    }
  }
  return {};
}

}  // namespace kestrion::ui
