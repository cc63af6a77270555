// The editor's start-up block: creates the main window, the edit dialog, the
// progress dialog and the version dialog, in this order, and runs the event
// loop until the main window is closed. A file named on the command line is
// opened at once instead of offering the open dialog; its content tells
// whether it is a saved game or annotated hex text.
//
// "kestrion --help", "--version" and "--help-file" (the path of the help page
// the help command would open, used by the installation check) open no window
// and need no display: they are answered before the QApplication is made
// (ui/qt/command_line.h). An unknown option is told once Qt has taken its own
// options out of the arguments.

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include "foundation/large_memory.h"
#include "foundation/temporary_files.h"
#include "ui/qt/app_icon.h"
#include "ui/qt/application_info.h"
#include "ui/qt/command_line.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/main_form.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/versionskonflikt.h"

int main(int argc, char** argv) {
  kestrion::foundation::RestartWithHugePageHeap(argv);
  using kestrion::ui::CommandLine;
  const int optionsEnd = kestrion::ui::endOfOptions(argc, argv);
  if (const CommandLine early =
          kestrion::ui::readCommandLine(kestrion::ui::argumentsFrom(argc, argv, 1));
      early.request != CommandLine::Request::Start &&
      early.request != CommandLine::Request::UsageError) {
    const QCoreApplication application(argc, argv);
    return kestrion::ui::answerCommandLine(early);
  }
  // A file size limit makes a save fail with its message instead of ending
  // the editor without a word.
  kestrion::foundation::ignoreFileSizeSignal();
  // Qt sees the arguments before "--" only, and takes its own out of them.
  int qtArgc = optionsEnd;
  QApplication application(qtArgc, argv);
  QStringList arguments = QApplication::arguments().mid(1);
  if (optionsEnd < argc) {
    arguments << QStringLiteral("--") << kestrion::ui::argumentsFrom(argc, argv, optionsEnd + 1);
  }
  const CommandLine line = kestrion::ui::readCommandLine(arguments);
  if (line.request != CommandLine::Request::Start) {
    return kestrion::ui::answerCommandLine(line);
  }
  kestrion::ui::initApplication(application);
  QApplication::setWindowIcon(kestrion::ui::applicationIcon());

  kestrion::ui::TForm1 form1;
  kestrion::ui::TDLGChangeInt dlgChangeInt;
  kestrion::ui::TProgressForm progressForm;
  kestrion::ui::TVersionskonflikt versionskonflikt;
  form1.SetDialogs(dlgChangeInt, progressForm, versionskonflikt);

  if (line.file) {
    form1.OpenAtStart(*line.file);
  }
  form1.show();
  return QApplication::exec();
}
