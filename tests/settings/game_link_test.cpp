/*
 * Checks how a GameLink finds the game's key in the system.reg of a Wine prefix, derives the save
 * folder from it and switches the "Special" value. Each test builds a small prefix in a temporary
 * folder, writes registry text into it, and compares the link's answers or the whole file
 * afterwards. A link keeps some of what it has found, so it matters whether a test asks the same
 * link again or makes a new one after changing the file. The list of running processes comes from
 * the fixture, so no real Wine is needed.
 */
#include "settings/game_link.h"

#include <gtest/gtest.h>

#include "settings/registry.h"
#include "support/test_support.h"

namespace kestrion::settings {
namespace {

// Puts the key under test between two others, so a comparison of the whole file also shows that
// its neighbours were left alone. The path and the values are inserted as they stand: backslashes
// must already be doubled, and each value line brings its own line end.
std::string machineRegistry(bool win64, const std::string& keyPath, const std::string& values) {
  std::string text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
  if (win64) {
    text += "#arch=win64\n";
  } else {
    text += "#arch=win32\n";
  }
  text += "\n[Software\\\\Classes\\\\.sav] 1700000000\n#time=1da1a2b3c4d5e6f\n@=\"x\"\n";
  text += "\n[" + keyPath + "] 1700000001\n#time=1da1a2b3c4d5e70\n" + values;
  text += "\n[System\\\\Select] 1700000002\n#time=1da1a2b3c4d5e71\n\"Current\"=dword:00000001\n";
  return text;
}

// The registry file doubles each backslash and the C++ literal doubles it again, so four in the
// source stand for one separator in the path.
const std::string WowPath = "Software\\\\Wow6432Node\\\\Sierra OnLine\\\\Setup\\\\LOM";
const std::string PlainPath = "Software\\\\Sierra OnLine\\\\Setup\\\\LOM";

class GameLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folders are spelled differently from the "Games\LOM" and "SaveGame" of the tests, so
    // they are found only if the mapping ignores case.
    std::filesystem::create_directories(prefix / "drive_c/GAMES/lom/SAVEGAME");
    std::filesystem::create_directories(prefix / "dosdevices");
    // The link target is relative to dosdevices, not to the working directory. Only c: is set up,
    // which leaves D: as a drive that does not exist.
    std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
  }
  void writeRegistry(const std::string& text) { test::writeFileText(prefix / "system.reg", text); }
  std::string registryText() { return test::readFileText(prefix / "system.reg"); }
  GameLink link() {
    // The lambda reads the member when it is called, so a test can change processes after the link
    // was made.
    return GameLink(prefix, [this] { return processes; });
  }

  test::TempDir dir;
  // Built from dir, so it must stay declared after it.
  std::filesystem::path prefix = dir / "wine";
  std::vector<ProcessInfo> processes;
};

TEST_F(GameLinkTest, FindsTheKeyUnderWow6432NodeFirstInA64BitPrefix) {
  const std::string both =
      machineRegistry(true, WowPath, "\"Directory\"=\"C:\\\\Games\\\\LOM\"\n") + "\n[" + PlainPath +
      "] 1\n#time=1\n\"Directory\"=\"C:\\\\Plain\"\n";
  writeRegistry(both);
  GameLink game = link();
  ASSERT_TRUE(game.OpenGameKey());
  EXPECT_EQ(game.OpenGameKey()->path, GameLink::Wow64GameKeyPath);
  EXPECT_EQ(game.GetSaveGameDir(), "C:\\Games\\LOM\\SaveGame");

  // A 32-bit prefix has no Wow6432Node: the plain key is the game's.
  std::string win32 = both;
  // 11 is the length of "#arch=win64". Both keys stay in the file; only the architecture line
  // decides which one counts.
  win32.replace(win32.find("#arch=win64"), 11, "#arch=win32");
  writeRegistry(win32);
  GameLink game32 = link();
  EXPECT_EQ(game32.GetSaveGameDir(), "C:\\Plain\\SaveGame");

  // Only the plain key in a 64-bit prefix.
  writeRegistry(machineRegistry(true, PlainPath, "\"Directory\"=\"C:\\\\Plain\"\n"));
  EXPECT_EQ(link().GetSaveGameDir(), "C:\\Plain\\SaveGame");
}

TEST_F(GameLinkTest, SaveFolderWithAndWithoutTrailingBackslash) {
  const auto saves = std::filesystem::canonical(prefix / "drive_c/GAMES/lom/SAVEGAME");
  writeRegistry(machineRegistry(true, WowPath, "\"Directory\"=\"D:\\\\Games\\\\LOM\"\n"));
  // The Windows path is put together as text, without looking at the disk, so it exists even when
  // its drive does not.
  EXPECT_EQ(link().GetSaveGameDir(), "D:\\Games\\LOM\\SaveGame");
  EXPECT_FALSE(link().GetSaveGameFolder());  // no drive D:

  writeRegistry(machineRegistry(true, WowPath, "\"Directory\"=\"C:\\\\Games\\\\LOM\\\\\"\n"));
  GameLink game = link();
  // The separator is added without a look at the end of the value, which gives two backslashes in
  // a row. The folder is found all the same.
  EXPECT_EQ(game.GetSaveGameDir(), "C:\\Games\\LOM\\\\SaveGame");
  EXPECT_EQ(game.GetSaveGameFolder(), saves);

  // Neither the name of the value nor the path depends on case.
  writeRegistry(machineRegistry(true, WowPath, "\"DIRECTORY\"=\"c:\\\\games\\\\Lom\"\n"));
  EXPECT_EQ(link().GetSaveGameFolder(), saves);
}

TEST_F(GameLinkTest, MissingOrEmptyDirectoryIsAskedAgainAndAFoundOneIsKept) {
  writeRegistry(machineRegistry(true, WowPath, "\"Directory\"=\"\"\n"));
  GameLink game = link();
  EXPECT_TRUE(game.GameInstalled());
  EXPECT_EQ(game.GetSaveGameDir(), "");
  // An integer in place of the string counts as no directory, just as the empty string does.
  writeRegistry(machineRegistry(true, WowPath, "\"Directory\"=dword:00000001\n"));
  EXPECT_EQ(game.GetSaveGameDir(), "");
  writeRegistry(machineRegistry(true, WowPath, "\"Directory\"=\"C:\\\\Games\\\\LOM\"\n"));
  EXPECT_EQ(game.GetSaveGameDir(), "C:\\Games\\LOM\\SaveGame");
  writeRegistry(machineRegistry(true, WowPath, "\"Directory\"=\"C:\\\\Other\"\n"));
  // Once a directory was found the link stays with it, so the changed file no longer matters.
  EXPECT_EQ(game.GetSaveGameDir(), "C:\\Games\\LOM\\SaveGame");
}

TEST_F(GameLinkTest, NotInstalledIsDecidedOnceAndSwitchesNothing) {
  GameLink game = link();  // no system.reg at all
  EXPECT_FALSE(game.GameInstalled());
  writeRegistry(machineRegistry(true, WowPath, "\"Directory\"=\"C:\\\\Games\\\\LOM\"\n"));
  // The first answer holds for the life of the link, although the key exists by now. The switch
  // below then leaves the file alone and raises nothing.
  EXPECT_FALSE(game.GameInstalled());
  EXPECT_EQ(game.GetSaveGameDir(), "");
  EXPECT_FALSE(game.GetPlayAsBalkoth());
  const std::string before = registryText();
  game.SetPlayAsBalkoth(true);
  EXPECT_EQ(registryText(), before);

  // The parent key alone does not make an installation.
  writeRegistry(machineRegistry(true, "Software\\\\Sierra OnLine\\\\Setup", "\"A\"=\"b\"\n"));
  EXPECT_FALSE(link().GameInstalled());
}

TEST_F(GameLinkTest, SwitchingSpecialChangesOnlyItsLine) {
  const std::string original = machineRegistry(
      true, WowPath, "\"Directory\"=\"C:\\\\Games\\\\LOM\"\n\"Version\"=dword:00000001\n");
  writeRegistry(original);
  GameLink game = link();
  EXPECT_FALSE(game.GetPlayAsBalkoth());
  game.SetPlayAsBalkoth(true);
  EXPECT_TRUE(game.GetPlayAsBalkoth());
  std::string expected = original;
  const std::string after = "\"Version\"=dword:00000001\n";
  // On is stored as an integer 0 and off as no value at all. A new value goes behind the last one
  // of the key, and the time stamps stay as they were.
  expected.insert(expected.find(after) + after.size(), "\"Special\"=dword:00000000\n");
  EXPECT_EQ(registryText(), expected);

  game.SetPlayAsBalkoth(true);  // already on: nothing happens
  EXPECT_EQ(registryText(), expected);
  game.SetPlayAsBalkoth(false);
  EXPECT_FALSE(game.GetPlayAsBalkoth());
  EXPECT_EQ(registryText(), original);
}

TEST_F(GameLinkTest, SpecialOfAnotherTypeCountsAsOffAndIsReplacedByAnInteger) {
  writeRegistry(machineRegistry(true, WowPath, "\"Special\"=\"1\"\n\"Version\"=dword:00000001\n"));
  GameLink game = link();
  EXPECT_FALSE(game.GetPlayAsBalkoth());
  // Asking for the state that already holds writes nothing, so even a value of the wrong type
  // survives.
  game.SetPlayAsBalkoth(false);  // equals the state: the string stays
  EXPECT_NE(registryText().find("\"Special\"=\"1\""), std::string::npos);
  game.SetPlayAsBalkoth(true);
  EXPECT_TRUE(game.GetPlayAsBalkoth());
  // The integer takes the place of the string, ahead of "Version", instead of being added at the
  // end.
  EXPECT_EQ(
      registryText(),
      machineRegistry(true, WowPath, "\"Special\"=dword:00000000\n\"Version\"=dword:00000001\n"));
}

TEST_F(GameLinkTest, RefusesToWriteWhileWineRunsForThePrefix) {
  const std::string original = machineRegistry(true, WowPath, "\"Version\"=dword:00000001\n");
  writeRegistry(original);
  // The server is matched to the prefix by its directory, the third field; the name alone would
  // also block the switch for the other prefix below.
  processes = {{4711, "wineserver", *wineServerDir(prefix)}};
  GameLink game = link();
  try {
    game.SetPlayAsBalkoth(true);
    FAIL() << "no error";
  } catch (const ERegistryException& error) {
    EXPECT_EQ(error.Message(), "Wine l\xE4uft gerade f\xFCr " + prefix.string() +
                                   ". Bitte beenden Sie zuerst das Spiel.");
  }
  EXPECT_EQ(registryText(), original);
  // Another prefix's server is no obstacle.
  processes = {{4711, "wineserver", "/tmp/.wine-0/server-1-2"}};
  // The same link succeeds now, so the processes are listed anew for the switch and the refusal is
  // not remembered.
  game.SetPlayAsBalkoth(true);
  EXPECT_TRUE(game.GetPlayAsBalkoth());
}

TEST_F(GameLinkTest, ADriveLinkedRegistryFileStaysALinkAndKeepsItsMode) {
  const std::string original = machineRegistry(true, WowPath, "\"Version\"=dword:00000001\n");
  test::writeFileText(dir / "real.reg", original);
  std::filesystem::permissions(dir / "real.reg", std::filesystem::perms(0640));
  std::filesystem::create_symlink(dir / "real.reg", prefix / "system.reg");
  link().SetPlayAsBalkoth(true);
  // Replacing system.reg itself with a new file would turn the link into a plain file and leave
  // real.reg with the old text.
  EXPECT_TRUE(std::filesystem::is_symlink(prefix / "system.reg"));
  EXPECT_NE(test::readFileText(dir / "real.reg").find("\"Special\"=dword:00000000"),
            std::string::npos);
  EXPECT_EQ(std::filesystem::status(dir / "real.reg").permissions(), std::filesystem::perms(0640));
}

}  // namespace
}  // namespace kestrion::settings
