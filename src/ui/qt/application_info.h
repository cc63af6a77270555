#pragma once
// The application's names as Qt knows them.

class QApplication;

namespace kestrion::ui {

/// Sets application name, organisation and version on the application object.
void initApplication(QApplication& application);

}  // namespace kestrion::ui
