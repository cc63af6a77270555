// kestrion_start_bench: the editor as a user starts it with a saved game
// named on the command line, up to the first paint of the game's tree.
//
//   kestrion_start_bench FILE              ends at once after that paint, so
//                                          the time of the whole process (as
//                                          hyperfine measures it) is the time
//                                          from start to the painted tree
//   kestrion_start_bench --expanded FILE   then expands every branch, paints
//                                          the tree again and prints the
//                                          resident memory, now and at its
//                                          peak: "rss MiB peak MiB nodes"
//
// The start is main()'s of the editor: the application, the
// four windows, the file named at start. The settings are those of a
// temporary folder, so that the user's stored window and widths neither count
// nor change. Runs on the platform QT_QPA_PLATFORM names (offscreen, or xcb
// under Xvfb).

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "foundation/large_memory.h"
#include "ui/core/tree_node.h"
#include "ui/qt/app_icon.h"
#include "ui/qt/application_info.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/main_form.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/tree_model.h"
#include "ui/qt/versionskonflikt.h"

namespace {

// Notes the paints of the tree once it shows a game.
class TreePaintWatch : public QObject {
 public:
  TreePaintWatch(QTreeView& view, kestrion::ui::TreeModel& model) : view_(view), model_(model) {
    view_.viewport()->installEventFilter(this);
  }
  bool paintedWithGame() const { return painted_; }
  void reset() { painted_ = false; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == view_.viewport() && event->type() == QEvent::Paint && model_.top() != nullptr) {
      painted_ = true;
    }
    return false;
  }

 private:
  QTreeView& view_;
  kestrion::ui::TreeModel& model_;
  bool painted_ = false;
};

// A value of /proc/self/status in MiB (VmRSS, VmHWM).
double statusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) {
      return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
    }
  }
  return 0;
}

int countNodes(const kestrion::ui::TreeNode& node) {
  int count = 1;
  for (int i = 0; i < node.childCount(); ++i) {
    count += countNodes(node.child(i));
  }
  return count;
}

bool waitFor(const TreePaintWatch& watch) {
  QElapsedTimer limit;
  limit.start();
  while (!watch.paintedWithGame()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (limit.elapsed() > 120000) {
      return false;
    }
  }
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: kestrion_start_bench [--expanded] FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // As the editor starts.
  kestrion::foundation::RestartWithHugePageHeap(argv);
  bool expanded = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--expanded") {
      expanded = true;
    } else if (file == nullptr) {
      file = argv[i];
    } else {
      return usage();
    }
  }
  if (file == nullptr) {
    return usage();
  }
  char folder[] = "/tmp/kestrion-start-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    return 1;
  }

  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  kestrion::ui::initApplication(application);
  QApplication::setWindowIcon(kestrion::ui::applicationIcon());
  kestrion::ui::TForm1::Environment environment;
  environment.settingsFile = std::filesystem::path(folder) / "Kestrion.reg";
  environment.winePrefix = std::filesystem::path(folder) / "wine";
  environment.processScan = [] { return std::vector<kestrion::settings::ProcessInfo>{}; };
  kestrion::ui::TForm1 form1(environment);
  kestrion::ui::TDLGChangeInt dlgChangeInt;
  kestrion::ui::TProgressForm progressForm;
  kestrion::ui::TVersionskonflikt versionskonflikt;
  form1.SetDialogs(dlgChangeInt, progressForm, versionskonflikt);
  auto* tree = form1.findChild<QTreeView*>(QStringLiteral("TreeView1"));
  TreePaintWatch watch(*tree, form1.TreeModel());
  form1.OpenAtStart(QString::fromLocal8Bit(file));
  form1.show();

  const bool painted = waitFor(watch);
  std::filesystem::remove_all(folder);
  if (!painted) {
    std::fprintf(stderr, "kestrion_start_bench: no tree painted\n");
    std::_Exit(1);
  }
  if (expanded) {
    watch.reset();
    tree->expandAll();
    tree->viewport()->update();
    if (!waitFor(watch)) {
      std::_Exit(1);
    }
    std::printf("%.1f %.1f %d\n", statusMiB("VmRSS"), statusMiB("VmHWM"),
                countNodes(*form1.TreeModel().top()));
    std::fflush(stdout);
  }
  // The time ends with the paint: nothing is torn down.
  std::_Exit(0);
}
