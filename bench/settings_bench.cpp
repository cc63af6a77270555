// The per-user settings file (Kestrion.reg) of many keys, or of one key with
// many values: read, looked up and written back as the editor does at its
// start and at its end. Each iteration takes the steps of the editor's
// settings: the store read when it is made and again at every open of a key
// (seven times from the start to the first paint), every key or value looked
// up once, one value changed and the whole file written. The time is to grow
// linearly with the file (the complexity line at the end of each family).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "settings/registry.h"

namespace kestrion::bench {
namespace {

namespace fs = std::filesystem;

// A folder of this program's own, removed at its end.
class Folder {
 public:
  Folder() {
    std::string name = (fs::temp_directory_path() / "kestrion-settings-bench-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
      throw std::runtime_error("no temporary folder");
    }
    path_ = name;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& folder() {
  static const Folder made;
  return made.path();
}

const std::string ProgramKey = "\\Software\\Orlivex\\Kestrion\\1.1";

// A settings file of count keys, each with a value, before the program's own
// key; or (manyValues) of the program's key with count values. (Appended piece
// by piece: GCC 12 warns falsely of std::string's operator+ at -O3.)
std::string settingsText(std::int64_t count, bool manyValues) {
  std::string text = "Windows Registry Editor Version 5.00\n";
  const std::string programKey = "\n[HKEY_CURRENT_USER" + ProgramKey + "]\n";
  if (manyValues) {
    text += programKey;
    for (std::int64_t i = 0; i < count; ++i) {
      text += "\"V";
      text += std::to_string(i);
      text += "\"=dword:00000001\n";
    }
    return text;
  }
  for (std::int64_t i = 0; i < count; ++i) {
    text += "\n[K";
    text += std::to_string(i);
    text += "]\n\"V\"=dword:00000001\n";
  }
  text += programKey;
  text += "\"SplitterPosition\"=dword:000000fd\n";
  return text;
}

// "prefix" followed by the number.
std::string numbered(const char* prefix, std::int64_t number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

void readLookUpWrite(benchmark::State& state, bool manyValues) {
  const std::int64_t count = state.range(0);
  const fs::path file = folder() / "Kestrion.reg";
  const std::string text = settingsText(count, manyValues);
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << text;
    }
    state.ResumeTiming();
    settings::TRegistry registry(file);
    // The opens of the start: the language, the window, the widths and the
    // font, each of which reads the file again.
    for (int open = 0; open < 6; ++open) {
      registry.OpenKey(ProgramKey, false);
    }
    const settings::RegFile& store = registry.Store();
    std::int64_t found = 0;
    if (manyValues) {
      for (std::int64_t i = 0; i < count; ++i) {
        found += registry.ValueExists(numbered("v", i)) ? 1 : 0;
      }
    } else {
      for (std::int64_t i = 0; i < count; ++i) {
        found += store.findKey(numbered("k", i)) != nullptr ? 1 : 0;
      }
    }
    if (found != count) {
      state.SkipWithError("a key or value was not found");
      break;
    }
    registry.WriteInteger("SplitterPosition", 254);
    if (!registry.Flush()) {
      state.SkipWithError("the file was not written");
      break;
    }
  }
  state.SetComplexityN(count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

// 5,000 to 80,000 keys or values (a quadratic reading took 0.4 s for the
// first and 41 s for the last), and the fit of the times to a straight line.
void sizes(benchmark::internal::Benchmark* family) {
  family->Arg(5000)->Arg(20000)->Arg(40000)->Arg(80000);
  family->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void BM_SettingsManyKeys(benchmark::State& state) {
  readLookUpWrite(state, false);
}
BENCHMARK(BM_SettingsManyKeys)->Apply(sizes);

void BM_SettingsManyValues(benchmark::State& state) {
  readLookUpWrite(state, true);
}
BENCHMARK(BM_SettingsManyValues)->Apply(sizes);

}  // namespace
}  // namespace kestrion::bench

BENCHMARK_MAIN();
