// Registry files as an adversary leaves them: a named pipe in place of the
// settings file or of system.reg (which would block an open for ever), a
// save-game folder of tens of thousands of path parts, a system.reg of many
// megabytes or with a key larger than any real one, a "Special" value written
// twice into the key by hand, and a system.reg that changes between its
// reading and its writing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "foundation/errors.h"
#include "settings/game_link.h"
#include "settings/reg_file.h"
#include "settings/registry.h"
#include "settings/wine_key_scan.h"
#include "support/test_support.h"

namespace kestrion::settings {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string WowPath = "Software\\\\Wow6432Node\\\\Sierra OnLine\\\\Setup\\\\LOM";

std::string machineRegistry(const std::string& values, const std::string& filler = {}) {
  return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n" + filler +
         "\n[" + WowPath + "] 1700000001\n#time=1da1a2b3c4d5e70\n" + values +
         "\n[System\\\\Select] 1700000002\n\"Current\"=dword:00000001\n";
}

// Runs work with a time limit. A read that blocks on the pipe is set free by
// opening the pipe's other end, so that the test fails instead of hanging.
template <class Work>
void withinTimeLimit(const fs::path& pipe, Work work) {
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(10s) != std::future_status::ready) {
    ADD_FAILURE() << "blocked on " << pipe;
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) {
      ::close(writer);
    }
  }
  done.get();
}

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(prefix / "drive_c");
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
  }
  GameLink link() {
    return GameLink(prefix, [] { return std::vector<ProcessInfo>{}; });
  }
  void writeRegistry(const std::string& text) { test::writeFileText(prefix / "system.reg", text); }
  std::string registryText() { return test::readFileText(prefix / "system.reg"); }

  test::TempDir dir;
  fs::path prefix = dir / "wine";
};

TEST_F(HostileFiles, ANamedPipeAsSettingsFileIsNoSettingsAndIsNotWritten) {
  const fs::path pipe = dir / "Kestrion.reg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  withinTimeLimit(pipe, [&] {
    EXPECT_TRUE(RegFile::load(pipe).keys().empty());
    TRegistry registry(pipe);
    EXPECT_FALSE(registry.OpenKey("\\Software\\Orlivex", false));
    ASSERT_TRUE(registry.OpenKey("\\Software\\Orlivex", true));
    registry.WriteInteger("Width", 5);
    EXPECT_FALSE(registry.Flush());
    EXPECT_EQ(registry.LastWriteError(), foundation::cannotOpenMessage(pipe));
    EXPECT_THROW(RegFile().save(pipe), foundation::EFOpenError);
  });
  struct stat info {};
  ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(HostileFiles, ANamedPipeAsSystemRegMeansNotInstalled) {
  const fs::path pipe = prefix / "system.reg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  withinTimeLimit(pipe, [&] {
    GameLink game = link();
    EXPECT_EQ(game.LookUp().outcome, WineKeyScan::Outcome::Unreadable);
    EXPECT_FALSE(game.GameInstalled());
    EXPECT_FALSE(game.GetPlayAsBalkoth());
    EXPECT_EQ(game.GetSaveGameDir(), "");
    game.SetPlayAsBalkoth(true);
  });
}

// 40,000 parts make a path of 120 KB: mapped in one pass, and refused as
// longer than the platform allows; so are 300,000. A deep path within the
// limit is still mapped.
TEST_F(HostileFiles, AHugeSaveFolderIsRefusedAsTooLong) {
  for (const int parts : {40000, 300000}) {
    std::string path = "C:";
    for (int i = 0; i < parts; ++i) {
      path += "\\ab";
    }
    const DosPathMapping mapped = resolveDosPath(prefix, path);
    EXPECT_TRUE(mapped.tooLong);
    EXPECT_FALSE(mapped.folder);
    EXPECT_FALSE(mapDosPath(prefix, path));
  }
  std::string deep = "C:";
  std::string expected = fs::canonical(prefix / "drive_c").string();
  for (int i = 0; i < 500; ++i) {
    deep += "\\ab";
    expected += "/ab";
  }
  ASSERT_LT(expected.size(), MaxPathBytes);
  const DosPathMapping mapped = resolveDosPath(prefix, deep);
  EXPECT_FALSE(mapped.tooLong);
  EXPECT_EQ(mapped.folder, fs::path(expected));
  // ".." taken back within the parts does not count against the limit.
  std::string back = "C:";
  for (int i = 0; i < 40000; ++i) {
    back += "\\ab\\..";
  }
  EXPECT_EQ(mapDosPath(prefix, back + "\\Games"), fs::canonical(prefix / "drive_c") / "Games");
}

// A large machine registry is read once, in blocks: the key near its end is
// found, switched and read back, and every other byte stays.
TEST_F(HostileFiles, ALargeSystemRegIsScannedAndRewrittenByteForByte) {
  std::string filler;
  for (int key = 0; key < 120000; ++key) {
    filler += "\n[Software\\\\Classes\\\\Filler" + std::to_string(key) +
              "] 1700000000\n#time=1da1a2b3c4d5e6f\n@=\"" + std::string(100, 'x') + "\"\n";
  }
  const std::string original = machineRegistry("\"Directory\"=\"C:\\\\Games\\\\LOM\"\n", filler);
  ASSERT_GT(original.size(), std::size_t{16} << 20);
  writeRegistry(original);
  GameLink game = link();
  const GameLink::Lookup found = game.LookUp();
  ASSERT_EQ(found.outcome, WineKeyScan::Outcome::Read);
  ASSERT_TRUE(found.key);
  EXPECT_EQ(found.key->Directory(), "C:\\Games\\LOM");
  EXPECT_LT(found.key->lines.lines.text().size(), 200u);

  EXPECT_TRUE(game.SwitchSpecial(*found.key, true).Special());
  std::string expected = original;
  const std::string directory = "\"Directory\"=\"C:\\\\Games\\\\LOM\"\n";
  expected.insert(expected.find(directory) + directory.size(), "\"Special\"=dword:00000000\n");
  EXPECT_EQ(registryText(), expected);
  game.SetPlayAsBalkoth(false);
  EXPECT_EQ(registryText(), original);
}

// A key larger than any real one (a line of 16 MiB in it) is not taken for a
// missing installation: the look says the file is too large to read.
TEST_F(HostileFiles, AnOversizedGameKeyIsToldAsTooLarge) {
  writeRegistry(
      machineRegistry("\"Directory\"=\"C:\\\\" + std::string(MaxKeyBytes + 1000, 'a') + "\"\n"));
  GameLink game = link();
  const GameLink::Lookup found = game.LookUp();
  EXPECT_EQ(found.outcome, WineKeyScan::Outcome::TooLarge);
  EXPECT_FALSE(found.key);
  EXPECT_EQ(gameKeyTooLargeMessage(prefix / "system.reg"),
            "Der Schl\xFCssel des Spiels in " + (prefix / "system.reg").string() +
                " ist zu gro\xDF, um gelesen zu werden.");
  // The same line in another key is only passed over.
  writeRegistry(
      machineRegistry("\"Directory\"=\"C:\\\\Games\"\n",
                      "\n[Other] 1\n@=\"" + std::string(MaxKeyBytes + 1000, 'a') + "\"\n"));
  EXPECT_EQ(link().LookUp().outcome, WineKeyScan::Outcome::Read);
  EXPECT_EQ(link().GetDirectory(), "C:\\Games");
}

TEST_F(HostileFiles, SwitchingOffRemovesEverySpecialOfTheKey) {
  const std::string plain = machineRegistry("\"Version\"=dword:00000001\n");
  writeRegistry(machineRegistry(
      "\"Special\"=dword:00000000\n\"Version\"=dword:00000001\n\"SPECIAL\"=dword:00000001\n"
      "\"Special\"=\"text\"\n"));
  GameLink game = link();
  EXPECT_TRUE(game.GetPlayAsBalkoth());
  game.SetPlayAsBalkoth(false);
  EXPECT_FALSE(game.GetPlayAsBalkoth());
  EXPECT_EQ(registryText(), plain);

  // Switching on leaves one value of the name.
  writeRegistry(
      machineRegistry("\"Special\"=\"a\"\n\"Version\"=dword:00000001\n\"Special\"=\"b\"\n"));
  game.SetPlayAsBalkoth(true);
  EXPECT_EQ(registryText(),
            machineRegistry("\"Special\"=dword:00000000\n\"Version\"=dword:00000001\n"));
}

// The file changes after it was read and before it is written (here while
// the running processes are listed): nothing of the change is lost, the
// switch is refused.
TEST_F(HostileFiles, ASystemRegChangedSinceItWasReadIsNotOverwritten) {
  writeRegistry(machineRegistry("\"Version\"=dword:00000001\n"));
  // Another size: a rewrite of the same size within the file system's time
  // tick would look the same.
  const std::string changed =
      machineRegistry("\"Version\"=dword:00000002\n\"Other\"=dword:00000003\n");
  GameLink game(prefix, [&] {
    writeRegistry(changed);
    return std::vector<ProcessInfo>{};
  });
  try {
    game.SetPlayAsBalkoth(true);
    ADD_FAILURE() << "no error";
  } catch (const foundation::EReadError& error) {
    EXPECT_EQ(error.Message(), foundation::changedWhileReadingMessage(prefix / "system.reg"));
  }
  EXPECT_EQ(registryText(), changed);
}

}  // namespace
}  // namespace kestrion::settings
