// The model's hot paths on the largest saved game: the pre-open check, reading,
// writing, the hex export and import, and building the tree.

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "foundation/file_stream.h"
#include "foundation/large_memory.h"
#include "hexfile/file_streams.h"
#include "hexfile/hex_convert.h"
#include "hexfile/progress_core.h"
#include "savegame/chunk_table.h"
#include "ui/core/tree_builder.h"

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

void BM_LoadFromStream(benchmark::State& state) {
  const foundation::Bytes& image = largestGame();
  savegame::ChunkOffsets offsets{};
  savegame::LocateChunks(image, offsets);
  for (auto _ : state) {
    state.PauseTiming();
    hexfile::TProgressFileStream stream(nullptr, std::make_unique<foundation::MemoryStream>(image));
    auto document = std::make_unique<savegame::TLoM>(silentServices().services());
    state.ResumeTiming();
    benchmark::DoNotOptimize(document->LoadFromStream(stream, offsets));
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  setBytes(state, image.size());
}
BENCHMARK(BM_LoadFromStream)->Unit(benchmark::kMillisecond);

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

void BM_SaveAsHex(benchmark::State& state) {
  const auto document = loadLargest();
  std::int64_t written = 0;
  for (auto _ : state) {
    auto sink = std::make_unique<NullStream>();
    NullStream* counter = sink.get();
    hexfile::THexFileStream hex(nullptr, std::move(sink), '(', ')');
    benchmark::DoNotOptimize(document->SaveAsHex(hex));
    written = counter->written();
  }
  setBytes(state, static_cast<std::size_t>(written));
}
BENCHMARK(BM_SaveAsHex)->Unit(benchmark::kMillisecond);

void BM_HexTextToBinary(benchmark::State& state) {
  const std::string& text = largestHexText();
  foundation::Bytes image;
  for (auto _ : state) {
    std::int32_t code = 0;
    std::int64_t position = 0;
    hexfile::HexTextToBinary(text, '(', ')', image, nullptr, code, position);
    benchmark::DoNotOptimize(image.data());
  }
  setBytes(state, text.size());
}
BENCHMARK(BM_HexTextToBinary)->Unit(benchmark::kMillisecond);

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

}  // namespace
}  // namespace kestrion::bench

int main(int argc, char** argv) {
  kestrion::foundation::PrepareHeapForLargeGames();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
