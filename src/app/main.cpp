#include <QApplication>
#include <QTextStream>

#include "ui/qt/application_info.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  kestrion::ui::initApplication(application);
  // The editor window is not built yet; until it is, the command-line tool
  // does the work.
  QTextStream(stdout) << QStringLiteral(
      "Kestrion: der Editor ist noch in Arbeit. kestrion-cli check DATEI prüft einen "
      "Spielstand.\n");
  return 0;
}
