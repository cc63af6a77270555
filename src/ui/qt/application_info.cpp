#include "ui/qt/application_info.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "foundation/version.h"

namespace kestrion::ui {

namespace {

// The one translator of Qt's own texts that is installed, if any.
std::unique_ptr<QTranslator>& qtTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

void initApplication(QApplication& /*application*/) {
  QApplication::setApplicationName(QStringLiteral("Kestrion"));
  QApplication::setOrganizationName(QStringLiteral("Orlivex"));
  QApplication::setApplicationVersion(QString::fromLatin1(VersionText));
  loadQtTranslation(QStringLiteral("de"));
}

bool loadQtTranslation(const QString& language) {
  std::unique_ptr<QTranslator>& current = qtTranslator();
  if (current != nullptr) {
    QCoreApplication::removeTranslator(current.get());
    current.reset();
  }
  if (language == QLatin1String("en")) {
    return true;
  }
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_") + language,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  QCoreApplication::installTranslator(translator.get());
  current = std::move(translator);
  return true;
}

}  // namespace kestrion::ui
