// The editor with its save held in the middle, for the test of SIGTERM during
// a save. Opens FILE (argv[2]) in the main window with its dialogs, over
// settings and a Wine prefix in FOLDER/held (argv[1]), marks the document
// changed and saves it over FILE. The atomic writer's fault seam stops at the
// sync of the temporary file (every byte written, nothing renamed), writes
// "held" to standard output and waits there for the test's signal.

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <filesystem>

#include "foundation/file_stream.h"
#include "savegame/document.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/main_form.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/versionskonflikt.h"

int main(int argc, char** argv) {
  using namespace kestrion;
  if (argc != 3) {
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString held = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("held"));
  QDir().mkpath(held);
  ui::TForm1::Environment environment;
  environment.settingsFile = std::filesystem::path(held.toStdString()) / "Kestrion.reg";
  environment.winePrefix = std::filesystem::path(held.toStdString()) / "wine";
  environment.processScan = [] { return std::vector<settings::ProcessInfo>{}; };
  environment.offerOpenAtStart = false;
  ui::TForm1 form(environment);
  ui::TDLGChangeInt changeInt;
  ui::TProgressForm progress;
  ui::TVersionskonflikt versions;
  form.SetDialogs(changeInt, progress, versions);
  form.show();
  const QString file = QString::fromLocal8Bit(argv[2]);
  if (form.OpenFile(file, false) != StatusOk) {
    return 3;
  }
  foundation::AtomicFileWriter::setFaultHook([](foundation::WriteStage stage) {
    if (stage == foundation::WriteStage::Sync) {
      static const char text[] = "held\n";
      [[maybe_unused]] const ssize_t told = ::write(STDOUT_FILENO, text, sizeof text - 1);
      for (;;) {
        ::pause();
      }
    }
    return 0;
  });
  form.Document().SetModified(true);
  static_cast<void>(form.SaveToFile(file, false));
  return 4;  // not reached: the save is held until the signal ends the process
}
