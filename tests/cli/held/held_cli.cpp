// kestrion-cli with its save held at one stage, for the tests of interrupted
// and concurrent saves. The atomic writer's fault seam stops at the stage
// KESTRION_HOLD names, "STAGE" or "STAGE:N" for the N-th time it is asked
// (create, write, sync, backup, rename, folder-sync; by default sync: every
// byte written, nothing renamed), tells the test by writing "held\n" to file
// descriptor 3 and waits there: with KESTRION_RELEASE=4 for a byte on
// descriptor 4, after which the save goes on; else until a signal ends the
// process.
// KESTRION_FAIL=STAGE makes that stage fail with EIO (and holds nothing
// unless KESTRION_HOLD is given too). Everything else is the tool itself.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "cli/commands.h"
#include "cli/output.h"
#include "foundation/file_stream.h"
#include "foundation/temporary_files.h"

namespace {

using kestrion::foundation::WriteStage;

constexpr std::pair<std::string_view, WriteStage> StageNames[] = {
    {"create", WriteStage::Create}, {"write", WriteStage::Write},
    {"sync", WriteStage::Sync},     {"backup", WriteStage::Backup},
    {"rename", WriteStage::Rename}, {"folder-sync", WriteStage::FolderSync},
};

struct StagePick {
  WriteStage stage = WriteStage::Sync;
  int time = 1;  // the how-many-th time the stage is asked
  bool given = false;
};

StagePick stageFromEnvironment(const char* variable, StagePick fallback) {
  const char* value = std::getenv(variable);
  if (value == nullptr) {
    return fallback;
  }
  const std::string_view text(value);
  const std::string_view name = text.substr(0, text.find(':'));
  for (const auto& [known, stage] : StageNames) {
    if (name == known) {
      const int time = name.size() < text.size() ? std::atoi(value + name.size() + 1) : 1;
      return {stage, time, true};
    }
  }
  std::cerr << "held_cli: unknown stage " << text << "\n";
  std::exit(125);
}

StagePick hold;
StagePick failure;
int asked[std::size(StageNames)] = {};

// Waits for the test: a byte on the descriptor KESTRION_RELEASE names lets
// the save go on; without one only a signal ends the wait.
void holdHere() {
  static const char held[] = "held\n";
  [[maybe_unused]] const ssize_t told = ::write(3, held, sizeof held - 1);
  if (const char* release = std::getenv("KESTRION_RELEASE")) {
    char byte = 0;
    while (::read(std::atoi(release), &byte, 1) < 0 && errno == EINTR) {
    }
    return;
  }
  for (;;) {
    ::pause();
  }
}

}  // namespace

int main(int argc, char** argv) {
  using kestrion::foundation::AtomicFileWriter;
  kestrion::foundation::ignoreFileSizeSignal();  // as the tool's main
  failure = stageFromEnvironment("KESTRION_FAIL", {WriteStage::Sync, 0, false});
  hold = stageFromEnvironment("KESTRION_HOLD", {WriteStage::Sync, 1, !failure.given});
  AtomicFileWriter::setFaultHook([](WriteStage stage) {
    const int time = ++asked[static_cast<int>(stage)];
    if (failure.given && stage == failure.stage) {
      return EIO;
    }
    if (hold.given && stage == hold.stage && time == hold.time) {
      holdHere();
    }
    return 0;
  });
  kestrion::cli::DescriptorOutput standardOutput(STDOUT_FILENO);
  std::ostream out(&standardOutput);
  return kestrion::cli::dispatch(argc, argv, out, std::cerr);
}
