// The editor's start-up from any settings text: the main window is created
// (offscreen) over a settings file that holds the input, shown, laid out and
// closed, which writes its settings back. So every value the settings store
// accepts is also used as the editor uses it: the window's frame must lie on
// the screen, the stored widths and the font must stay in their bounds, and
// no value may make the window allocate beyond the fuzzer's limit (a window
// of 40000 pixels would). A run builds and paints a whole window, a few per
// second.

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "settings/qt/custom_registry.h"
#include "ui/qt/application_info.h"
#include "ui/qt/layout_store.h"
#include "ui/qt/main_form.h"

namespace {

std::filesystem::path folder;

// The widest a stored width may make a column.
constexpr int MaxColumnWidth = kestrion::ui::LayoutStore::MaxWidth;

void checkWindow(kestrion::ui::TForm1& form) {
  const QScreen* screen = form.screen();
  if (screen == nullptr) {
    FuzzFail("the window has no screen");
  }
  const QRect available = screen->availableGeometry();
  const QRect frame = form.isMaximized() ? form.geometry() : form.frameGeometry();
  if (!available.contains(frame)) {
    FuzzFail("the window's frame is not inside the screen");
  }
  const auto* tree = form.findChild<QTreeView*>(QStringLiteral("TreeView1"));
  const auto* list = form.findChild<QTreeView*>(QStringLiteral("ListView1"));
  if (tree == nullptr || list == nullptr) {
    FuzzFail("the window has no tree or no list");
  }
  if (tree->width() > form.width()) {
    FuzzFail("the tree is wider than the window");
  }
  if (list->columnWidth(0) > MaxColumnWidth || list->columnWidth(0) < 0) {
    FuzzFail("a column width is out of bounds");
  }
  const QFont font = tree->font();
  if (font.pointSize() > kestrion::settings::MaxFontPoints ||
      font.pixelSize() > kestrion::settings::MaxFontPixels) {
    FuzzFail("the font size is out of bounds");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  char pattern[] = "/tmp/kestrion-fuzz-window-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    FuzzFail("no temporary folder");
  }
  folder = pattern;
  std::filesystem::create_directory(folder / "runtime");
  std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  static int qtArgc = 1;
  static char name[] = "fuzz_window_start";
  static char* qtArgv[] = {name, nullptr};
  // Lives for the whole run and is never destroyed: the process ends with
  // Qt's own objects in place, as Qt's exit handlers expect.
  auto* application = new QApplication(qtArgc, qtArgv);
  kestrion::ui::initApplication(*application);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path settings = folder / "Kestrion.reg";
  {
    std::ofstream out(settings, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    kestrion::ui::TForm1::Environment environment;
    environment.settingsFile = settings;
    environment.winePrefix = folder / "no-wine";
    environment.processScan = [] { return std::vector<kestrion::settings::ProcessInfo>{}; };
    environment.offerOpenAtStart = false;
    environment.programFolder = folder;
    kestrion::ui::TForm1 form(environment);
    form.show();
    // The layout, and the check of the frame once it is known.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    checkWindow(form);
    form.close();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  return 0;
}
