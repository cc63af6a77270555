// The editor's start-up block: creates the main window, the edit dialog, the
// progress dialog and the version dialog, in this order, and runs the event
// loop until the main window is closed. A file named on the command line is
// opened at once instead of offering the open dialog.

#include <QApplication>
#include <QStringList>

#include "ui/qt/app_icon.h"
#include "ui/qt/application_info.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/main_form.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/versionskonflikt.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  kestrion::ui::initApplication(application);
  QApplication::setWindowIcon(kestrion::ui::applicationIcon());

  kestrion::ui::TForm1 form1;
  kestrion::ui::TDLGChangeInt dlgChangeInt;
  kestrion::ui::TProgressForm progressForm;
  kestrion::ui::TVersionskonflikt versionskonflikt;
  form1.SetDialogs(dlgChangeInt, progressForm, versionskonflikt);

  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    form1.OpenAtStart(arguments.at(1));
  }
  form1.show();
  return QApplication::exec();
}
