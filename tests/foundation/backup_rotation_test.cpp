// The rotation of backups on its own: the names it makes, the old file kept
// as a link, and undo() bringing back every name after any step failed or
// after the save that followed it failed.

#include "foundation/backup_rotation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <string>

#include "support/test_support.h"

namespace kestrion::foundation {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> contentsOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] =
        entry.is_directory() ? "<folder>" : test::readFileText(entry.path());
  }
  return files;
}

ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

// A folder with Spiel1.sav ("current") and the backups .bak ("b1") up to .bakN.
struct Folder {
  explicit Folder(int backups) {
    test::writeFileText(target, "current");
    for (int n = 1; n <= backups; ++n) {
      std::string text = "b";
      text += std::to_string(n);
      test::writeFileText(backupName(target, n), text);
    }
  }
  test::TempDir dir;
  fs::path target = dir / "Spiel1.sav";
};

TEST(BackupRotation, NamesOfTheBackups) {
  EXPECT_EQ(backupName("d/Spiel1.sav", 1), fs::path("d/Spiel1.sav.bak"));
  EXPECT_EQ(backupName("d/Spiel1.sav", 2), fs::path("d/Spiel1.sav.bak2"));
  EXPECT_EQ(backupName("Spiel1.sav", 12), fs::path("Spiel1.sav.bak12"));
}

TEST(BackupRotation, TheFirstBackupIsALinkToTheOldFile) {
  Folder folder(0);
  BackupRotation rotation;
  ASSERT_TRUE(rotation.make(folder.target, folder.target, 5, 0600));
  rotation.finish();
  EXPECT_EQ(contentsOf(folder.dir.path()),
            (std::map<std::string, std::string>{{"Spiel1.sav", "current"},
                                                {"Spiel1.sav.bak", "current"}}));
  EXPECT_EQ(inodeOf(folder.target), inodeOf(backupName(folder.target, 1)));
}

TEST(BackupRotation, EveryBackupMovesOnAndTheOldestBeyondTheCountGoes) {
  Folder folder(3);
  BackupRotation rotation;
  ASSERT_TRUE(rotation.make(folder.target, folder.target, 3, 0600));
  // Until finish the oldest is only parked: a hidden file beside the others.
  EXPECT_EQ(contentsOf(folder.dir.path()).size(), 5u);
  rotation.finish();
  EXPECT_EQ(contentsOf(folder.dir.path()),
            (std::map<std::string, std::string>{{"Spiel1.sav", "current"},
                                                {"Spiel1.sav.bak", "current"},
                                                {"Spiel1.sav.bak2", "b1"},
                                                {"Spiel1.sav.bak3", "b2"}}));
}

TEST(BackupRotation, AGapInTheBackupsIsKept) {
  Folder folder(0);
  test::writeFileText(backupName(folder.target, 2), "b2");
  BackupRotation rotation;
  ASSERT_TRUE(rotation.make(folder.target, folder.target, 5, 0600));
  rotation.finish();
  EXPECT_EQ(
      contentsOf(folder.dir.path()),
      (std::map<std::string, std::string>{
          {"Spiel1.sav", "current"}, {"Spiel1.sav.bak", "current"}, {"Spiel1.sav.bak3", "b2"}}));
}

TEST(BackupRotation, UndoAfterASuccessfulRotationPutsEverythingBack) {
  Folder folder(3);
  const auto before = contentsOf(folder.dir.path());
  BackupRotation rotation;
  ASSERT_TRUE(rotation.make(folder.target, folder.target, 3, 0600));
  rotation.undo();
  EXPECT_EQ(contentsOf(folder.dir.path()), before);
}

// A rotation over three backups asks the seam four times (park the oldest,
// move two, keep the old file); failing any of them undoes the others.
TEST(BackupRotation, AFailingStepUndoesTheStepsBeforeIt) {
  for (int failAt = 0; failAt < 4; ++failAt) {
    SCOPED_TRACE(failAt);
    Folder folder(3);
    const auto before = contentsOf(folder.dir.path());
    int asked = 0;
    BackupRotation rotation([&] { return asked++ == failAt ? EIO : 0; });
    errno = 0;
    EXPECT_FALSE(rotation.make(folder.target, folder.target, 3, 0600));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(asked, failAt + 1);
    EXPECT_EQ(contentsOf(folder.dir.path()), before);
  }
}

TEST(BackupRotation, AFolderUnderABackupNameIsLeftAlone) {
  // The oldest backup is parked over an empty file, which a folder cannot be.
  Folder folder(1);
  fs::create_directory(backupName(folder.target, 2));
  test::writeFileText(backupName(folder.target, 2) / "inside", "stays");
  BackupRotation rotation;
  EXPECT_FALSE(rotation.make(folder.target, folder.target, 2, 0600));
  EXPECT_EQ(test::readFileText(backupName(folder.target, 2) / "inside"), "stays");
  EXPECT_EQ(test::readFileText(backupName(folder.target, 1)), "b1");
  EXPECT_EQ(test::readFileText(folder.target), "current");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.dir.path()), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace kestrion::foundation
