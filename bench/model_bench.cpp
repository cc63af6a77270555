// The model's hot paths on the largest saved game: the pre-open check, reading,
// writing, the hex export and import, building the tree, finding in it and
// comparing two games.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench_support.h"
#include "foundation/file_stream.h"
#include "hexfile/file_streams.h"
#include "hexfile/hex_convert.h"
#include "hexfile/progress_core.h"
#include "savegame/chunk_compare.h"
#include "savegame/chunk_table.h"
#include "savegame/saved_game_file.h"
#include "ui/core/tree_builder.h"
#include "ui/core/tree_diff.h"
#include "ui/core/tree_paths.h"
#include "ui/core/tree_search.h"

namespace kestrion::bench {
namespace {

void setBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}

void BM_PreOpenCheck(benchmark::State& state) {
  const std::filesystem::path& file = largestGameFile();
  for (auto _ : state) {
    savegame::ChunkOffsets offsets{};
    benchmark::DoNotOptimize(savegame::LocateChunksInFile(file, offsets));
  }
  setBytes(state, largestGame().size());
}
BENCHMARK(BM_PreOpenCheck)->Unit(benchmark::kMillisecond);

// The first step of every open: the whole file into memory, here the hex text
// of the largest game (its largest file).
void BM_ReadWholeFile(benchmark::State& state) {
  const std::filesystem::path& file = largestHexFile();
  for (auto _ : state) {
    const foundation::Bytes bytes = foundation::readWholeFile(file);
    benchmark::DoNotOptimize(bytes.data());
  }
  setBytes(state, largestHexText().size());
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);

// Argument 0: from a memory stream that goes through its virtual calls for
// every read; 1: from one read once, which lends its bytes to the records'
// reads, as a hex text's image is read.
void BM_LoadFromStream(benchmark::State& state) {
  const foundation::Bytes& image = largestGame();
  savegame::ChunkOffsets offsets{};
  savegame::LocateChunks(image, offsets);
  for (auto _ : state) {
    state.PauseTiming();
    auto bytes = std::make_unique<foundation::MemoryStream>(image);
    if (state.range(0) != 0) {
      bytes->giveBackWhatIsRead();
    }
    hexfile::TProgressFileStream stream(nullptr, std::move(bytes));
    auto document = std::make_unique<savegame::TLoM>(silentServices().services());
    state.ResumeTiming();
    benchmark::DoNotOptimize(document->LoadFromStream(stream, offsets));
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  setBytes(state, image.size());
}
BENCHMARK(BM_LoadFromStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole open of the largest game from its file as the tool does it: its
// chunks found as it is read, then its objects read from the file. Wall time.
void BM_OpenSavedGame(benchmark::State& state) {
  const std::filesystem::path& file = largestGameFile();
  for (auto _ : state) {
    savegame::OpenedGame opened = savegame::openSavedGame(file, silentServices().services());
    benchmark::DoNotOptimize(opened.document.get());
    state.PauseTiming();
    opened.document.reset();
    state.ResumeTiming();
  }
  setBytes(state, largestGame().size());
}
BENCHMARK(BM_OpenSavedGame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loading with a progress core that counts its reports (no window).
void BM_LoadFromStreamProgressCore(benchmark::State& state) {
  const foundation::Bytes& image = largestGame();
  savegame::ChunkOffsets offsets{};
  savegame::LocateChunks(image, offsets);
  std::int64_t reports = 0;
  hexfile::ProgressCore progress;
  hexfile::ProgressHooks hooks;
  hooks.processEvents = [&reports] { ++reports; };
  progress.SetHooks(std::move(hooks));
  for (auto _ : state) {
    state.PauseTiming();
    progress.Reset();
    progress.Start(1);
    hexfile::TProgressFileStream stream(&progress,
                                        std::make_unique<foundation::MemoryStream>(image));
    auto document = std::make_unique<savegame::TLoM>(silentServices().services());
    state.ResumeTiming();
    benchmark::DoNotOptimize(document->LoadFromStream(stream, offsets));
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.counters["reports"] =
      benchmark::Counter(static_cast<double>(reports), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadFromStreamProgressCore)->Unit(benchmark::kMillisecond);

void BM_SaveToStream(benchmark::State& state) {
  const auto document = loadLargest();
  for (auto _ : state) {
    NullStream sink;
    benchmark::DoNotOptimize(document->SaveToStream(sink));
  }
  setBytes(state, largestGame().size());
}
BENCHMARK(BM_SaveToStream)->Unit(benchmark::kMillisecond);

// The binary form written into a file as a save writes it, without the sync
// and the rename of the commit (the writer removes its file).
void BM_SaveToFile(benchmark::State& state) {
  const auto document = loadLargest();
  const std::filesystem::path target = benchFolder() / "saved.sav";
  for (auto _ : state) {
    hexfile::TProgressFileStream stream(nullptr, target, hexfile::OpenMode::Create);
    benchmark::DoNotOptimize(document->SaveToStream(stream));
  }
  setBytes(state, largestGame().size());
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

// A copy of the largest game's file into another as kestrion-cli save makes
// it, open, write and commit (sync and rename): 0 opens and then saves, 1
// writes behind the open on a second thread (SaveBehind). Wall time.
void BM_CopySavedGame(benchmark::State& state) {
  const std::filesystem::path& file = largestGameFile();
  const std::filesystem::path target = benchFolder() / "copied.sav";
  const savegame::SaveOptions options{false, 0, nullptr};
  for (auto _ : state) {
    savegame::SaveBehind behind(target, options);
    savegame::OpenOptions open;
    if (state.range(0) == 1) {
      open.saveBehind = &behind;
    }
    savegame::OpenedGame opened = savegame::openSavedGame(file, silentServices().services(), open);
    benchmark::DoNotOptimize(behind.Finish(*opened.document));
    state.PauseTiming();
    opened.document.reset();
    state.ResumeTiming();
  }
  setBytes(state, largestGame().size());
}
BENCHMARK(BM_CopySavedGame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument 1: the object list's text made on two threads (the default), 0:
// on one. Wall time, since the second thread works too.
void BM_SaveAsHex(benchmark::State& state) {
  const auto document = loadLargest();
  std::int64_t written = 0;
  for (auto _ : state) {
    auto sink = std::make_unique<NullStream>();
    NullStream* counter = sink.get();
    hexfile::THexFileStream hex(nullptr, std::move(sink), '(', ')');
    hex.SetSharesWork(state.range(0) != 0);
    benchmark::DoNotOptimize(document->SaveAsHex(hex));
    written = counter->written();
  }
  setBytes(state, static_cast<std::size_t>(written));
}
BENCHMARK(BM_SaveAsHex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The argument: the characters converted at a time where they can be (0: the
// token steps alone, 32: windows with AVX2); a width the processor lacks is
// skipped.
void BM_HexTextToBinary(benchmark::State& state) {
  const auto width =
      state.range(0) == 32 ? hexfile::BlockWidth::Lanes32 : hexfile::BlockWidth::None;
  const std::vector<hexfile::BlockWidth> widths = hexfile::AvailableBlockWidths();
  if (std::find(widths.begin(), widths.end(), width) == widths.end()) {
    state.SkipWithError("not on this processor");
    return;
  }
  const hexfile::BlockWidth before = hexfile::UseBlockWidth(width);
  const std::string& text = largestHexText();
  foundation::Bytes image;
  for (auto _ : state) {
    std::int32_t code = 0;
    std::int64_t position = 0;
    hexfile::HexTextToBinary(text, '(', ')', image, nullptr, code, position);
    benchmark::DoNotOptimize(image.data());
  }
  hexfile::UseBlockWidth(before);
  setBytes(state, text.size());
}
BENCHMARK(BM_HexTextToBinary)->Arg(0)->Arg(32)->Unit(benchmark::kMillisecond);

// The hex import's read and conversion together: the text file converted a
// piece at a time as it is read.
void BM_HexFileToBinary(benchmark::State& state) {
  foundation::FileSource source(largestHexFile());
  const std::size_t size = largestHexText().size();
  foundation::Bytes image;
  for (auto _ : state) {
    benchmark::DoNotOptimize(hexfile::HexFileToBinary(source, '(', ')', true, image, nullptr));
    benchmark::DoNotOptimize(image.data());
  }
  setBytes(state, size);
}
BENCHMARK(BM_HexFileToBinary)->Unit(benchmark::kMillisecond);

void BM_BuildTree(benchmark::State& state) {
  const auto document = loadLargest();
  for (auto _ : state) {
    auto top = ui::BuildTree(*document, nullptr);
    benchmark::DoNotOptimize(top.get());
    state.PauseTiming();
    top.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond);

// Freeing the tree, which closing a game or opening another one pays for.
void BM_FreeTree(benchmark::State& state) {
  const auto document = loadLargest();
  for (auto _ : state) {
    state.PauseTiming();
    auto top = ui::BuildTree(*document, nullptr);
    state.ResumeTiming();
    top.reset();
  }
}
BENCHMARK(BM_FreeTree)->Unit(benchmark::kMillisecond);

// A find over every node and row: a text that no caption and no value holds,
// so every node is looked at and every row's text made (the editor's F3 and
// kestrion-cli find without a match).
void BM_FindEveryNode(benchmark::State& state) {
  const auto document = loadLargest();
  const auto top = ui::BuildTree(*document, nullptr);
  const ui::TextMatcher matcher("Nirgendwo");
  std::size_t nodes = 0;
  for (const ui::TreeNode* n = top.get(); n != nullptr; n = ui::NextInTreeOrder(*n)) {
    ++nodes;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(ui::FindNextMatch(*top, nullptr, matcher, true));
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_FindEveryNode)->Unit(benchmark::kMillisecond);

// The matches of the filter "Nur Treffer zeigen" for a text found in many
// nodes (every unit of the type "Magier").
void BM_FindAllMatches(benchmark::State& state) {
  const auto document = loadLargest();
  const auto top = ui::BuildTree(*document, nullptr);
  const ui::TextMatcher matcher("Magier");
  std::size_t found = 0;
  for (auto _ : state) {
    found = ui::FindAllMatches(*top, matcher).size();
  }
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_FindAllMatches)->Unit(benchmark::kMillisecond);

// The texts of the whole tree, which every comparison takes of each side.
void BM_TreeSnapshot(benchmark::State& state) {
  const auto document = loadLargest();
  const auto top = ui::BuildTree(*document, nullptr);
  for (auto _ : state) {
    ui::TreeSnapshot snapshot(*top, true);
    benchmark::DoNotOptimize(snapshot.rows().data());
  }
}
BENCHMARK(BM_TreeSnapshot)->Unit(benchmark::kMillisecond);

// Comparing the snapshots of two equal largest games.
void BM_CompareTrees(benchmark::State& state) {
  const auto a = loadLargest();
  const auto b = loadLargest();
  const ui::TreeSnapshot snapshotA(*ui::BuildTree(*a, nullptr));
  const ui::TreeSnapshot snapshotB(*ui::BuildTree(*b, nullptr));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ui::CompareTrees(snapshotA, snapshotB));
  }
}
BENCHMARK(BM_CompareTrees)->Unit(benchmark::kMillisecond);

// A document's bytes compared, as it writes them, with another game's image.
void BM_CompareChunks(benchmark::State& state) {
  const auto a = loadLargest();
  const auto b = loadLargest();
  const savegame::ChunkImage image = savegame::WriteChunkImage(*b);
  for (auto _ : state) {
    benchmark::DoNotOptimize(savegame::CompareChunks(*a, image));
  }
  setBytes(state, image.bytes.size());
}
BENCHMARK(BM_CompareChunks)->Unit(benchmark::kMillisecond);

// The editor's comparison after an edit: the open game's snapshot, its bytes
// against the other game's, the lines and the marks.
void BM_CompareGameInEditor(benchmark::State& state) {
  const auto a = loadLargest();
  const auto top = ui::BuildTree(*a, nullptr);
  const auto b = loadLargest();
  const ui::GameSnapshot other = ui::TakeGameSnapshot(*b, *ui::BuildTree(*b, nullptr));
  for (auto _ : state) {
    const std::vector<ui::DiffLine> lines = ui::CompareGame(*a, *top, other);
    benchmark::DoNotOptimize(ui::MarkDifferences(lines, *top));
  }
}
BENCHMARK(BM_CompareGameInEditor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrion::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
