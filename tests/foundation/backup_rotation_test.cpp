// The rotation of backups on its own: the names it makes, the old file kept
// as a link, the chain ending before anything that is no file, undo()
// bringing back every name after any step failed or after the save that
// followed it failed, and the folder locked against a second rotation.

#include "foundation/backup_rotation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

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

// Both parts of a rotation of the backups of the folder's Spiel1.sav.
bool rotate(BackupRotation& rotation, const fs::path& target, int count) {
  return rotation.prepare(target, target, count, 0600) && rotation.make();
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
  ASSERT_TRUE(rotate(rotation, folder.target, 5));
  rotation.finish();
  EXPECT_EQ(contentsOf(folder.dir.path()),
            (std::map<std::string, std::string>{{"Spiel1.sav", "current"},
                                                {"Spiel1.sav.bak", "current"}}));
  EXPECT_EQ(inodeOf(folder.target), inodeOf(backupName(folder.target, 1)));
}

TEST(BackupRotation, EveryBackupMovesOnAndTheOldestBeyondTheCountGoes) {
  Folder folder(3);
  BackupRotation rotation;
  ASSERT_TRUE(rotate(rotation, folder.target, 3));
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
  ASSERT_TRUE(rotate(rotation, folder.target, 5));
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
  ASSERT_TRUE(rotate(rotation, folder.target, 3));
  rotation.undo();
  EXPECT_EQ(contentsOf(folder.dir.path()), before);
}

// A rotation over three backups asks the seam six times (prepare, park the
// oldest and move it away, move two, keep the old file); failing any of them
// undoes the others.
TEST(BackupRotation, AFailingStepUndoesTheStepsBeforeIt) {
  for (int failAt = 0; failAt < 6; ++failAt) {
    SCOPED_TRACE(failAt);
    Folder folder(3);
    const auto before = contentsOf(folder.dir.path());
    int asked = 0;
    BackupRotation rotation([&] { return asked++ == failAt ? EIO : 0; });
    errno = 0;
    EXPECT_FALSE(rotate(rotation, folder.target, 3));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(asked, failAt + 1);
    EXPECT_EQ(contentsOf(folder.dir.path()), before);
  }
}

// Anything but a file or a link to one under a backup name ends the chain
// before it and stays where it is; the backups before it rotate as ever (the
// last of them is then the oldest, and goes). A link to a file is a backup.
TEST(BackupRotation, TheChainEndsBeforeAnythingThatIsNoFile) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool file;
  };
  const Case cases[] = {
      {"folder",
       [](const fs::path& at) {
         fs::create_directory(at);
         test::writeFileText(at / "inside", "stays");
       },
       false},
      {"pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, false},
      {"link to nothing", [](const fs::path& at) { fs::create_symlink("nowhere", at); }, false},
      {"link to a folder", [](const fs::path& at) { fs::create_directory_symlink(".", at); },
       false},
      {"link to a file", [](const fs::path& at) { fs::create_symlink("Spiel1.sav.bak", at); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder(1);
    const fs::path second = backupName(folder.target, 2);
    c.make(second);
    struct stat before {};
    ASSERT_EQ(::lstat(second.c_str(), &before), 0);
    BackupRotation rotation;
    ASSERT_TRUE(rotate(rotation, folder.target, 3));
    rotation.finish();
    EXPECT_TRUE(rotation.made());
    EXPECT_EQ(test::readFileText(backupName(folder.target, 1)), "current");
    if (c.file) {
      EXPECT_TRUE(rotation.skipped().empty());
      EXPECT_TRUE(fs::is_symlink(backupName(folder.target, 3)));
      EXPECT_EQ(test::readFileText(second), "b1");
      continue;
    }
    EXPECT_EQ(rotation.skipped(), second);
    EXPECT_TRUE(rotation.skippedNotAFile());
    struct stat after {};
    ASSERT_EQ(::lstat(second.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.dir.path()), fs::directory_iterator()),
              3);
  }
  // Under the first backup name: no backup at all, and the folder stays.
  Folder folder(0);
  fs::create_directory(backupName(folder.target, 1));
  BackupRotation rotation;
  ASSERT_TRUE(rotate(rotation, folder.target, 5));
  rotation.finish();
  EXPECT_FALSE(rotation.made());
  EXPECT_EQ(rotation.skipped(), backupName(folder.target, 1));
  EXPECT_TRUE(fs::is_directory(backupName(folder.target, 1)));
}

// From prepare to finish (or undo) a rotation holds its folder locked: a
// second rotation in the folder waits for it, so that two saves never move
// the same backups at once.
TEST(BackupRotation, ASecondRotationInTheFolderWaitsForTheFirst) {
  for (const bool finished : {true, false}) {
    SCOPED_TRACE(finished ? "finish" : "undo");
    Folder folder(1);
    test::writeFileText(folder.dir / "Spiel2.sav", "other");
    BackupRotation first;
    ASSERT_TRUE(rotate(first, folder.target, 5));
    std::atomic<bool> secondPrepared = false;
    std::thread second([&] {
      BackupRotation rotation;
      secondPrepared =
          rotation.prepare(folder.dir / "Spiel2.sav", folder.dir / "Spiel2.sav", 5, 0600);
      rotation.undo();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(secondPrepared) << "the second rotation did not wait";
    if (finished) {
      first.finish();
    } else {
      first.undo();
    }
    second.join();
    EXPECT_TRUE(secondPrepared);
  }
}

}  // namespace
}  // namespace kestrion::foundation
