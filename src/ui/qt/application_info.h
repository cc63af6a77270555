#pragma once
// The application's names as Qt knows them, and the language of Qt's own
// texts (its file, font and message dialogs, the context menus of edit fields,
// the names of keys in menu shortcuts).

#include <QString>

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

}  // namespace kestrion::ui
