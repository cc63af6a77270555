/*
 * Holds the application's names and switches the language of the interface. Two static holders
 * keep at most one translator each, for Qt's texts and for the editor's, and a new one takes the
 * old one's place. applyLanguage sets the model's language first, then Qt's texts, then the
 * editor's. The source texts are German, so German needs a file only for Qt and English only for
 * the editor.
 */
#include "ui/qt/application_info.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "foundation/version.h"
#include "settings/registry.h"

namespace kestrion::ui {

namespace {

// The one translator of Qt's own texts that is installed, if any.
std::unique_ptr<QTranslator>& qtTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

// The one translator of the editor's own texts, if any.
std::unique_ptr<QTranslator>& editorTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

QString& folderOverride() {
  static QString folder;
  return folder;
}

void removeTranslator(std::unique_ptr<QTranslator>& translator) {
  if (translator != nullptr) {
    // The application does not own its translators, so this one is taken off its list before it is
    // destroyed.
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
  }
}

}  // namespace

void initApplication(QApplication& /*application*/) {
  // With no display name set, applicationDisplayName() returns this name; the about box shows it.
  QApplication::setApplicationName(QStringLiteral("Kestrion"));
  QApplication::setOrganizationName(QStringLiteral("Orlivex"));
  QApplication::setApplicationVersion(QString::fromLatin1(VersionText));
  loadQtTranslation(QStringLiteral("de"));
}

bool loadQtTranslation(const QString& language) {
  std::unique_ptr<QTranslator>& current = qtTranslator();
  // Removed before the load is tried, so a failure leaves Qt's built-in English and not the
  // language before.
  removeTranslator(current);
  if (language == QLatin1String("en")) {
    return true;
  }
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_") + language,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  QCoreApplication::installTranslator(translator.get());
  // The holder keeps the translator alive after this call. The move changes only the owner, not
  // the object's address, so the pointer installed above stays valid.
  current = std::move(translator);
  return true;
}

QString translationFolder() {
  // Setting an empty folder brings the executable's folder back.
  return folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
}

void setTranslationFolder(const QString& folder) {
  folderOverride() = folder;
}

QString findTranslationFile(const QString& applicationDir, foundation::Language language) {
  if (language == foundation::Language::German) {
    return {};
  }
  const std::string_view code = foundation::languageCode(language);
  // The code is passed with its length, as a string_view need not end in a NUL.
  const QString name =
      QStringLiteral("kestrion_%1.qm")
          .arg(QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size())));
  const QDir dir(applicationDir);
  // For English and /usr/bin the candidates are /usr/bin/kestrion_en.qm and then
  // /usr/share/kestrion/kestrion_en.qm, the ".." being removed by cleanPath. The file beside the
  // executable wins.
  for (const QString& candidate :
       {dir.filePath(name), dir.filePath(QStringLiteral("../share/kestrion/") + name)}) {
    const QFileInfo info(candidate);
    if (info.isFile()) {
      return QDir::cleanPath(info.absoluteFilePath());
    }
  }
  return {};
}

bool applyLanguage(foundation::Language language) {
  foundation::setInterfaceLanguage(language);
  const bool english = language == foundation::Language::English;
  // The result is dropped: without Qt's German file only Qt's own texts stay English, and the
  // return value speaks of the editor's texts alone.
  loadQtTranslation(english ? QStringLiteral("en") : QStringLiteral("de"));
  std::unique_ptr<QTranslator>& current = editorTranslator();
  removeTranslator(current);
  if (!english) {
    return true;
  }
  const QString file = findTranslationFile(translationFolder(), language);
  auto translator = std::make_unique<QTranslator>();
  // By now the model's and Qt's texts have already changed; false does not undo that.
  if (file.isEmpty() || !translator->load(file)) {
    return false;
  }
  QCoreApplication::installTranslator(translator.get());
  current = std::move(translator);
  return true;
}

std::optional<std::string> readStoredLanguage(const std::filesystem::path& settingsFile) {
  try {
    settings::TRegistry registry(settingsFile);
    if (!registry.OpenKey(settings::programKeyPath("Kestrion", "1.1"), false)) {
      return std::nullopt;
    }
    std::string stored;
    if (!settings::readTypedValue(registry, LanguageValue, &stored, settings::KindText)) {
      return std::nullopt;
    }
    return stored;
  } catch (const std::exception&) {
    // An exception while reading the settings counts as no stored choice, so the start goes on
    // with the environment's language.
    return std::nullopt;
  }
}

foundation::Language startLanguage(const std::optional<std::string>& stored) {
  if (stored) {
    if (const std::optional<foundation::Language> chosen = foundation::languageFromCode(*stored)) {
      return *chosen;
    }
  }
  return foundation::languageFromEnvironment();
}

}  // namespace kestrion::ui
