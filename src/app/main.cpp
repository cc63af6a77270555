// The editor's start-up block: creates the main window, the edit dialog, the
// progress dialog and the version dialog, in this order, and runs the event
// loop until the main window is closed. A file named on the command line is
// opened at once instead of offering the open dialog; its content tells
// whether it is a saved game or annotated hex text.
//
// "kestrion --help-file" opens no window: it prints the path of the help page
// the help command would open, in the language the editor would start in, and
// exits with 0, or exits with 1 when there is none (used by the installation
// check).

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstring>

#include "foundation/large_memory.h"
#include "foundation/temporary_files.h"
#include "settings/reg_file.h"
#include "ui/qt/app_icon.h"
#include "ui/qt/application_info.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/help_file.h"
#include "ui/qt/main_form.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/versionskonflikt.h"

namespace {

int printHelpFile(int argc, char** argv) {
  const QCoreApplication application(argc, argv);
  const kestrion::foundation::Language language = kestrion::ui::startLanguage(
      kestrion::ui::readStoredLanguage(kestrion::settings::defaultSettingsPath()));
  const QString help = kestrion::ui::findHelpFile(QCoreApplication::applicationDirPath(), language);
  if (help.isEmpty()) {
    return 1;
  }
  QTextStream(stdout) << help << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  kestrion::foundation::RestartWithHugePageHeap(argv);
  if (argc == 2 && std::strcmp(argv[1], "--help-file") == 0) {
    return printHelpFile(argc, argv);
  }
  // A file size limit makes a save fail with its message instead of ending
  // the editor without a word.
  kestrion::foundation::ignoreFileSizeSignal();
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
