/*
 * Probes two candidate places for a page as a plain file and, for English, repeats the search with
 * the German name.
 */
#include "ui/qt/help_file.h"

#include <QDir>
#include <QFileInfo>

namespace kestrion::ui {

namespace {

QString findPage(const QDir& dir, const QString& name) {
  for (const QString& candidate :
       {dir.filePath(name), dir.filePath(QStringLiteral("../share/kestrion/") + name)}) {
    const QFileInfo info(candidate);
    if (info.isFile()) {
      // Folds the "..", so /opt/bin/../share/kestrion becomes /opt/share/kestrion.
      return QDir::cleanPath(info.absoluteFilePath());
    }
  }
  return {};
}

}  // namespace

QString helpFileName(foundation::Language language) {
  return language == foundation::Language::English ? QStringLiteral("kestrion_en.htm")
                                                   : QStringLiteral("kestrion.htm");
}

QString findHelpFile(const QString& applicationDir, foundation::Language language) {
  const QDir dir(applicationDir);
  const QString page = findPage(dir, helpFileName(language));
  // For German an empty result is final, since the fallback would repeat the same search.
  if (!page.isEmpty() || language == foundation::Language::German) {
    return page;
  }
  return findPage(dir, helpFileName(foundation::Language::German));
}

}  // namespace kestrion::ui
