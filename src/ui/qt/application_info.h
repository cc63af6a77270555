#pragma once
// The application's names as Qt knows them, and the language of the whole
// interface: the model's texts (foundation/language.h), the editor's own texts
// (Qt's translation kestrion_en.qm; the texts in the code are German) and Qt's
// own texts (its file, font and message dialogs, the context menus of edit
// fields, the names of keys in menu shortcuts).

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/language.h"

class QApplication;

namespace kestrion::ui {

/// Sets application name, organisation and version on the application object
/// and loads Qt's German texts (the editor's own texts are German). No display
/// name is set: Qt would append it to every window title.
void initApplication(QApplication& application);

/// Makes Qt's own texts those of language ("de", "en", ...): loads Qt's
/// translation qtbase_<language> from Qt's translation folder in place of the
/// one loaded before. Qt's texts are English without a translation, so "en"
/// only removes the one loaded. False when the translation is not installed
/// (Qt's texts are English then).
bool loadQtTranslation(const QString& language);

/// The folder the editor's translation is looked for in (and in
/// ../share/kestrion/ relative to it, where it is installed); the executable's
/// folder unless set. Tests point it at the build tree's program.
QString translationFolder();
void setTranslationFolder(const QString& folder);

/// The path of the editor's translation into language (kestrion_en.qm for
/// English) for an executable in applicationDir, as findHelpFile looks for the
/// help page; empty for German, whose texts are those of the code, and when
/// the file is in neither place.
QString findTranslationFile(const QString& applicationDir, foundation::Language language);

/// Makes language the language of everything the program shows: the model's
/// texts, the editor's texts and Qt's own. Qt tells every window with a
/// LanguageChange event (posted), and each one sets its texts anew. False when
/// the editor's translation was not found (its texts stay German then).
bool applyLanguage(foundation::Language language);

/// The language the editor starts in: the stored choice ("de" or "en", the
/// settings value Language) when it is one, else the environment's.
foundation::Language startLanguage(const std::optional<std::string>& stored);

/// The name of the settings value that keeps the chosen language.
inline constexpr const char* LanguageValue = "Language";

/// The stored choice of language in the settings file, as it stands (nothing
/// when there is none or the file cannot be read).
std::optional<std::string> readStoredLanguage(const std::filesystem::path& settingsFile);

}  // namespace kestrion::ui
