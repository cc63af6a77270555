// The editor window on the largest saved game, on the offscreen platform:
// opening it up to the first paint of the tree, selecting nodes, what the
// progress dialog costs a load, finding (F3 and the filter "Nur Treffer
// zeigen") and comparing with another game.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "hexfile/file_streams.h"
#include "savegame/chunk_table.h"
#include "ui/core/tree_node.h"
#include "ui/core/tree_search.h"
#include "ui/qt/compare_controller.h"
#include "ui/qt/difference_model.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/find_bar.h"
#include "ui/qt/find_controller.h"
#include "ui/qt/main_form.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/property_model.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/tree_model.h"
#include "ui/qt/versionskonflikt.h"

namespace kestrion::bench {
namespace {

using ui::TForm1;

// The window's control or action named name (its objectName).
template <typename T>
T* named(const QObject& window, const char* name) {
  T* found = window.findChild<T*>(QLatin1String(name));
  if (found == nullptr) {
    throw std::runtime_error(std::string("no control ") + name);
  }
  return found;
}
QTreeView* treeView(const QObject& window) {
  return named<QTreeView>(window, "TreeView1");
}
QAction* action(const QObject& window, const char* name) {
  return named<QAction>(window, name);
}
ui::FindBar& findBar(const QObject& window) {
  return *named<ui::FindBar>(window, "FindBar");
}

// Notes every paint of a widget.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
  ~PaintWatch() override {
    if (widget_ != nullptr) {
      widget_->removeEventFilter(this);
    }
  }

  void reset() { painted_ = false; }
  /// Processes events until the widget was painted (raises after 60 s).
  void waitForPaint() {
    QElapsedTimer limit;
    limit.start();
    while (!painted_) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (limit.elapsed() > 60000) {
        throw std::runtime_error("no paint");
      }
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Paint) {
      painted_ = true;
    }
    return false;
  }

 private:
  QPointer<QWidget> widget_;
  bool painted_ = false;
};

// The main window with its dialogs, over settings and a Wine prefix of the
// benchmark's own folder.
struct Editor {
  explicit Editor(const std::filesystem::path& settings = benchFolder() / "Kestrion.reg") {
    TForm1::Environment environment;
    environment.settingsFile = settings;
    environment.winePrefix = benchFolder() / "wine";
    environment.processScan = [] { return std::vector<settings::ProcessInfo>{}; };
    environment.offerOpenAtStart = false;
    form = std::make_unique<TForm1>(environment);
    form->SetDialogs(changeInt, progress, versions);
    form->resize(800, 600);
    form->show();
    PaintWatch watch(treeView(*form)->viewport());
    watch.waitForPaint();
  }
  ~Editor() {
    if (form->Modified()) {
      form->Document().SetModified(false);
    }
    form->close();
  }

  // The form first: it goes last, after the dialogs it uses.
  std::unique_ptr<TForm1> form;
  ui::TDLGChangeInt changeInt;
  ui::TProgressForm progress;
  ui::TVersionskonflikt versions;
};

QString gameFileName() {
  return ui::fromAnsi(largestGameFile().string());
}

// Open as the menu does (check, load, tree), then until the tree is painted.
void openToFirstPaint(benchmark::State& state, const QString& name, bool asHex) {
  for (auto _ : state) {
    state.PauseTiming();
    auto editor = std::make_unique<Editor>();
    PaintWatch watch(treeView(*editor->form)->viewport());
    state.ResumeTiming();
    if (editor->form->OpenFile(name, asHex) != StatusOk) {
      state.SkipWithError("OpenFile failed");
      break;
    }
    watch.reset();
    watch.waitForPaint();
    state.PauseTiming();
    editor.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

// The editor's start up to the first paint of its window and its end, with
// a settings file of 0 or 80,000 keys (each with a value) beside the editor's
// own: the settings are read at the start and written at the end.
void BM_GuiStartWithLargeSettings(benchmark::State& state) {
  const std::filesystem::path settings = benchFolder() / "Large.reg";
  std::string text = "Windows Registry Editor Version 5.00\n";
  for (std::int64_t key = 0; key < state.range(0); ++key) {
    text += "\n[K";
    text += std::to_string(key);
    text += "]\n\"V\"=dword:00000001\n";
  }
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::ofstream out(settings, std::ios::binary | std::ios::trunc);
      out << text;
    }
    state.ResumeTiming();
    auto editor = std::make_unique<Editor>(settings);
    editor.reset();
    QCoreApplication::processEvents();
  }
  std::filesystem::remove(settings);
}
BENCHMARK(BM_GuiStartWithLargeSettings)
    ->Arg(0)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_GuiOpenToFirstPaint(benchmark::State& state) {
  openToFirstPaint(state, gameFileName(), false);
}
BENCHMARK(BM_GuiOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same from the hex text (converted first, with its many reports).
void BM_GuiOpenHexToFirstPaint(benchmark::State& state) {
  openToFirstPaint(state, ui::fromAnsi(largestHexFile().string()), true);
}
BENCHMARK(BM_GuiOpenHexToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Opening again while the largest game is shown: the old tree and document go
// as well.
void BM_GuiReopenToFirstPaint(benchmark::State& state) {
  const QString name = gameFileName();
  Editor editor;
  PaintWatch watch(treeView(*editor.form)->viewport());
  if (editor.form->OpenFile(name, false) != StatusOk) {
    state.SkipWithError("OpenFile failed");
    return;
  }
  for (auto _ : state) {
    if (editor.form->OpenFile(name, false) != StatusOk) {
      state.SkipWithError("OpenFile failed");
      break;
    }
    watch.reset();
    watch.waitForPaint();
  }
}
BENCHMARK(BM_GuiReopenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Nodes of one kind, spread over the whole tree: 0 the game data, 1 players,
// 2 "Städte", 3 cities, 4 facilities, 5 "Parties" (sums over all of a
// player's parties), 6 parties, 7 actors, 8 fighters.
constexpr std::int64_t NodeKinds = 9;

void collectKind(ui::TreeNode& node, int depth, std::int64_t kind,
                 std::vector<const ui::TreeNode*>& out) {
  // The depth of a kind in the tree and, for the player's two branches, which
  // of them it lies in.
  static constexpr int Depth[NodeKinds] = {0, 1, 2, 3, 4, 2, 3, 4, 5};
  static constexpr int Branch[NodeKinds] = {-1, -1, 0, 0, 0, 1, 1, 1, 1};
  if (depth == Depth[kind]) {
    out.push_back(&node);
    return;
  }
  for (std::int32_t i = 0; i < node.childCount(); ++i) {
    if (depth == 1 && Branch[kind] >= 0 && i != Branch[kind]) {
      continue;
    }
    collectKind(node.child(i), depth + 1, kind, out);
  }
}

std::vector<const ui::TreeNode*> nodesOfKind(ui::TreeNode& top, std::int64_t kind) {
  std::vector<const ui::TreeNode*> all;
  collectKind(top, 0, kind, all);
  // At most 64, evenly spread.
  std::vector<const ui::TreeNode*> chosen;
  const std::size_t step = std::max<std::size_t>(1, all.size() / 64);
  for (std::size_t i = 0; i < all.size(); i += step) {
    chosen.push_back(all[i]);
  }
  return chosen;
}

// Selecting a node until its rows are painted in the list (the selection
// timer's delay left out: its handler is called at once). Every iteration
// takes the next node of the kind, so that most are shown for the first time;
// max_ms is the slowest.
void BM_GuiSelectNode(benchmark::State& state) {
  Editor editor;
  TForm1& form = *editor.form;
  if (form.OpenFile(gameFileName(), false) != StatusOk) {
    state.SkipWithError("OpenFile failed");
    return;
  }
  PaintWatch watch(named<QTreeView>(form, "ListView1")->viewport());
  ui::TreeNode* top = form.TreeModel().top();
  const std::vector<const ui::TreeNode*> nodes = nodesOfKind(*top, state.range(0));
  const ui::TreeNode* other = &top->child(0).child(0);
  double slowest = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    treeView(form)->setCurrentIndex(form.TreeModel().indexFor(other));
    form.ShowListItems();
    QCoreApplication::processEvents();
    const ui::TreeNode* node = nodes[next++ % nodes.size()];
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    treeView(form)->setCurrentIndex(form.TreeModel().indexFor(node));
    form.ShowListItems();
    watch.reset();
    watch.waitForPaint();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - begin;
    slowest = std::max(slowest, spent.count());
  }
  state.counters["rows"] = form.PropertyModel().rowCount();
  state.counters["nodes"] = static_cast<double>(nodes.size());
  state.counters["max_ms"] = slowest;
}
BENCHMARK(BM_GuiSelectNode)
    ->DenseRange(0, NodeKinds - 1)
    ->Iterations(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Loading without and with the progress dialog (which processes pending
// events at its reports), one after the other in every iteration so that both
// see the same load of the machine; the time is the one with the dialog, the
// counters give both and the extra share in percent. The argument is the
// dialog's delay before it shows: the editor's own, and 0 for a dialog that
// is on the screen (and repainted) for the whole load.
void BM_GuiLoadProgressCost(benchmark::State& state) {
  const foundation::Bytes& image = largestGame();
  savegame::ChunkOffsets offsets{};
  savegame::LocateChunks(image, offsets);
  ui::TProgressForm progress;
  progress.SetShowDelay(static_cast<int>(state.range(0)));
  double without = 0;
  double with = 0;
  auto load = [&](bool withDialog) {
    progress.Reset();
    progress.Start(1, nullptr);
    hexfile::TProgressFileStream stream(withDialog ? &progress : nullptr,
                                        std::make_unique<foundation::MemoryStream>(image));
    auto document = std::make_unique<savegame::TLoM>(silentServices().services());
    const auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(document->LoadFromStream(stream, offsets));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
    progress.Finish();
    document.reset();
    QCoreApplication::processEvents();
    return spent.count();
  };
  for (auto _ : state) {
    without += load(false);
    const double seconds = load(true);
    with += seconds;
    state.SetIterationTime(seconds);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["without_ms"] = without / runs * 1000;
  state.counters["with_ms"] = with / runs * 1000;
  state.counters["extra_pct"] = (with / without - 1) * 100;
}
BENCHMARK(BM_GuiLoadProgressCost)
    ->Arg(ui::TProgressForm::DefaultShowDelay)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->UseManualTime();

// F3 from the top node to a match in the last node of the tree (argument 0:
// the whole tree is searched, the branch to the match opened and scrolled to,
// the tree painted) or to no match at all (argument 1: "Nicht gefunden").
void BM_GuiFindNext(benchmark::State& state) {
  Editor editor;
  TForm1& form = *editor.form;
  if (form.OpenFile(gameFileName(), false) != StatusOk) {
    state.SkipWithError("OpenFile failed");
    return;
  }
  ui::TreeNode* top = form.TreeModel().top();
  ui::TreeNode* last = top;
  while (last->childCount() > 0) {
    last = &last->child(last->childCount() - 1);
  }
  // A value that no other row holds: the last node's first row set to it.
  const std::unique_ptr<ui::TVIList> lastRows = last->makeRows();
  auto* row = dynamic_cast<ui::TVIListItemInt*>(&lastRows->Get(0));
  const std::int32_t unique = 54321;
  row->SetValue(unique);
  if (row->GetValue() != unique ||
      ui::FindAllMatches(*top, ui::TextMatcher(std::to_string(unique))).size() != 1) {
    state.SkipWithError("no unique value in the last node");
    return;
  }
  const bool found = state.range(0) == 0;
  action(form, "Suchen1")->trigger();
  findBar(form).FindEdit->setText(found ? QString::number(unique) : QStringLiteral("Nirgendwo"));
  PaintWatch watch(treeView(form)->viewport());
  for (auto _ : state) {
    state.PauseTiming();
    form.Finder().selectNode(top);
    treeView(form)->collapseAll();
    QCoreApplication::processEvents();
    watch.reset();
    state.ResumeTiming();
    if (form.Finder().findNode(true) != found || (found && form.Finder().currentNode() != last)) {
      state.SkipWithError("unexpected result");
      break;
    }
    if (found) {
      watch.waitForPaint();
    }
  }
}
BENCHMARK(BM_GuiFindNext)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Nur Treffer zeigen" on, up to the paint of the filtered tree, for a text
// of one node (argument 0: the last party) or of many (argument 1: "Magier",
// every magician); then off again (not timed).
void BM_GuiFilter(benchmark::State& state) {
  Editor editor;
  TForm1& form = *editor.form;
  if (form.OpenFile(gameFileName(), false) != StatusOk) {
    state.SkipWithError("OpenFile failed");
    return;
  }
  ui::TreeNode* top = form.TreeModel().top();
  ui::TreeNode& parties = top->child(top->childCount() - 1).child(1);
  action(form, "Suchen1")->trigger();
  findBar(form).FindEdit->setText(
      state.range(0) == 0 ? ui::fromAnsi(parties.child(parties.childCount() - 1).caption())
                          : QStringLiteral("Magier"));
  PaintWatch watch(treeView(form)->viewport());
  for (auto _ : state) {
    watch.reset();
    findBar(form).OnlyMatches->setChecked(true);
    watch.waitForPaint();
    state.PauseTiming();
    findBar(form).OnlyMatches->setChecked(false);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GuiFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Vergleichen mit..." of the largest game with itself: reading the other
// game, its snapshot, the comparison and the marks.
void BM_GuiCompareWithFile(benchmark::State& state) {
  Editor editor;
  TForm1& form = *editor.form;
  if (form.OpenFile(gameFileName(), false) != StatusOk) {
    state.SkipWithError("OpenFile failed");
    return;
  }
  for (auto _ : state) {
    if (form.Comparison().compareWithFile(gameFileName()) != StatusOk) {
      state.SkipWithError("CompareWithFile failed");
      break;
    }
  }
}
BENCHMARK(BM_GuiCompareWithFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The comparison following an edit: a party's hit average undone and redone,
// each step compared again (lines, marks, the list "Unterschiede").
void BM_GuiCompareFollowsEdit(benchmark::State& state) {
  Editor editor;
  TForm1& form = *editor.form;
  if (form.OpenFile(gameFileName(), false) != StatusOk ||
      form.Comparison().compareWithFile(gameFileName()) != StatusOk) {
    state.SkipWithError("open or compare failed");
    return;
  }
  ui::TreeNode* top = form.TreeModel().top();
  const ui::TreeNode* party = &top->child(0).child(1).child(0);
  form.Finder().selectNode(party);
  form.ShowListItems();
  const std::unique_ptr<ui::TVIList> partyRows = party->makeRows();
  auto* average = dynamic_cast<ui::TVIListItemInt*>(partyRows->Find("Trefferdurchschnitt"));
  average->SetValue(average->GetValue() + 1);
  form.UpdateCommands();
  action(form, "Rueckgaengig1")->trigger();
  bool undo = false;
  for (auto _ : state) {
    action(form, undo ? "Rueckgaengig1" : "Wiederholen1")->trigger();
    undo = !undo;
  }
  state.counters["lines"] = form.Comparison().differenceModel().rowCount();
}
BENCHMARK(BM_GuiCompareFollowsEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kestrion::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
