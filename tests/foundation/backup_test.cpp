// The backups an atomic writer keeps of the file it replaces: the first
// backup, the rotation up to the count, none when off or for a new file, the
// backup of a linked file next to the link, and every failing stage leaving
// the target and the backups exactly as they were.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <set>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "support/test_support.h"

namespace kestrion::foundation {
namespace {

namespace fs = std::filesystem;

// Every plain file of a folder with its content; links are shown as "->".
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      files[name] = "->" + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = test::readFileText(entry.path());
    } else {
      files[name] = "<folder>";
    }
  }
  return files;
}

void save(const fs::path& target, const std::string& text, int backups) {
  AtomicFileWriter writer(target);
  writer.setBackupCount(backups);
  writer.writeBuffer(text.data(), text.size());
  writer.commit();
}

class FaultGuard {
 public:
  explicit FaultGuard(AtomicFileWriter::FaultHook hook) {
    AtomicFileWriter::setFaultHook(std::move(hook));
  }
  ~FaultGuard() { AtomicFileWriter::setFaultHook(nullptr); }
};

TEST(AtomicFileWriterBackup, NamesOfTheBackups) {
  EXPECT_EQ(AtomicFileWriter::backupName("d/Spiel1.sav", 1), fs::path("d/Spiel1.sav.bak"));
  EXPECT_EQ(AtomicFileWriter::backupName("d/Spiel1.sav", 2), fs::path("d/Spiel1.sav.bak2"));
  EXPECT_EQ(AtomicFileWriter::backupName("Spiel1.sav", 5), fs::path("Spiel1.sav.bak5"));
}

// Six saves over a file keep the last five versions before the current one.
TEST(AtomicFileWriterBackup, FirstSaveKeepsTheOldFileAndLaterOnesRotate) {
  test::TempDir dir;
  const fs::path target = dir / "Spiel1.sav";
  test::writeFileText(target, "v0");
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);

  {
    AtomicFileWriter writer(target);
    writer.setBackupCount(5);
    writer.writeBuffer("v1", 2);
    EXPECT_FALSE(writer.backupMade());
    writer.commit();
    EXPECT_TRUE(writer.backupMade());
  }
  EXPECT_EQ(contentsOf(dir.path()),
            (std::map<std::string, std::string>{{"Spiel1.sav", "v1"}, {"Spiel1.sav.bak", "v0"}}));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "Spiel1.sav.bak").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);

  for (int i = 2; i <= 6; ++i) {
    save(target, "v" + std::to_string(i), 5);
  }
  EXPECT_EQ(contentsOf(dir.path()), (std::map<std::string, std::string>{
                                        {"Spiel1.sav", "v6"},
                                        {"Spiel1.sav.bak", "v5"},
                                        {"Spiel1.sav.bak2", "v4"},
                                        {"Spiel1.sav.bak3", "v3"},
                                        {"Spiel1.sav.bak4", "v2"},
                                        {"Spiel1.sav.bak5", "v1"},
                                    }));
  // A gap in the row moves on with the backups; a count of 1 touches only
  // the first.
  fs::remove(dir / "Spiel1.sav.bak2");
  save(target, "v7", 5);
  EXPECT_EQ(test::readFileText(dir / "Spiel1.sav.bak2"), "v5");
  EXPECT_FALSE(fs::exists(dir / "Spiel1.sav.bak3"));
  EXPECT_EQ(test::readFileText(dir / "Spiel1.sav.bak4"), "v3");
  save(target, "v8", 1);
  EXPECT_EQ(test::readFileText(dir / "Spiel1.sav.bak"), "v7");
  EXPECT_EQ(test::readFileText(dir / "Spiel1.sav.bak2"), "v5");
}

TEST(AtomicFileWriterBackup, NoneWhenOffOrWhenTheFileIsNew) {
  test::TempDir dir;
  const fs::path target = dir / "neu.sav";
  {
    AtomicFileWriter writer(target);
    writer.setBackupCount(5);
    writer.writeBuffer("a", 1);
    writer.commit();
    EXPECT_FALSE(writer.backupMade());
  }
  save(target, "b", 0);
  save(target, "c", 0);
  EXPECT_EQ(contentsOf(dir.path()), (std::map<std::string, std::string>{{"neu.sav", "c"}}));
}

// The backup of the file a link names lies next to the link; the link stays.
TEST(AtomicFileWriterBackup, ALinkedFileIsKeptNextToTheLink) {
  test::TempDir dir;
  fs::create_directory(dir / "saves");
  test::writeFileText(dir / "saves" / "real.sav", "old");
  fs::create_symlink("saves/real.sav", dir / "link.sav");
  save(dir / "link.sav", "new", 5);
  EXPECT_EQ(contentsOf(dir.path()), (std::map<std::string, std::string>{
                                        {"saves", "<folder>"},
                                        {"link.sav", "->saves/real.sav"},
                                        {"link.sav.bak", "old"},
                                    }));
  EXPECT_EQ(contentsOf(dir / "saves"), (std::map<std::string, std::string>{{"real.sav", "new"}}));
}

// A file system without hard links between the two places gets a copy with
// the old permissions (a link into another file system, where one exists).
// The copy is made before the rotation, under a temporary name; a rename
// that fails removes it with the rest.
TEST(AtomicFileWriterBackup, ACopyWhereNoLinkIsPossible) {
  test::TempDir dir;
  const fs::path other = "/dev/shm";
  struct stat here {};
  struct stat there {};
  if (::stat(dir.path().c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
      here.st_dev == there.st_dev || ::access(other.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system";
  }
  const fs::path real = other / ("kestrion-backup-test-" + std::to_string(::getpid()) + ".sav");
  test::writeFileText(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  fs::create_symlink(real, dir / "link.sav");
  {
    int backupSteps = 0;
    std::map<std::string, std::string> whenKept;
    const FaultGuard guard([&](WriteStage stage) {
      if (stage == WriteStage::Backup && ++backupSteps == 2) {
        whenKept = contentsOf(dir.path());
      }
      return stage == WriteStage::Rename ? EIO : 0;
    });
    EXPECT_THROW(save(dir / "link.sav", "new", 5), EWriteError);
    // Asked to keep the old file, the rotation has its copy at hand already.
    ASSERT_EQ(whenKept.size(), 2u);
    const auto copy = whenKept.begin();  // the hidden name comes first
    EXPECT_TRUE(copy->first.starts_with(".link.sav.bak.kestrion-")) << copy->first;
    EXPECT_EQ(copy->second, "old");
    EXPECT_EQ(contentsOf(dir.path()),
              (std::map<std::string, std::string>{{"link.sav", "->" + real.string()}}));
    EXPECT_EQ(test::readFileText(real), "old");
  }
  save(dir / "link.sav", "new", 5);
  EXPECT_EQ(test::readFileText(real), "new");
  EXPECT_EQ(test::readFileText(dir / "link.sav.bak"), "old");
  struct stat info {};
  ASSERT_EQ(::lstat((dir / "link.sav.bak").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(contentsOf(dir.path()).size(), 2u);
  fs::remove(real);
}

struct BackupFault {
  const char* name;
  WriteStage stage;
  int failingCall;
};

std::ostream& operator<<(std::ostream& out, const BackupFault& c) {
  return out << c.name;
}

class AtomicFileWriterBackupFault : public ::testing::TestWithParam<BackupFault> {};

// With two backups in place and a count of 2, a save prepares the backup,
// parks the oldest, moves the first on and links the old file: whichever
// step or the rename fails, the target and both backups are as before and
// nothing else is left.
TEST_P(AtomicFileWriterBackupFault, EverythingStaysAsItWas) {
  const BackupFault& c = GetParam();
  test::TempDir dir;
  const fs::path target = dir / "spiel.sav";
  test::writeFileText(target, "current");
  test::writeFileText(dir / "spiel.sav.bak", "first");
  test::writeFileText(dir / "spiel.sav.bak2", "second");
  const auto before = contentsOf(dir.path());

  int calls = 0;
  const FaultGuard guard(
      [&](WriteStage stage) { return stage == c.stage && ++calls == c.failingCall ? EIO : 0; });
  EXPECT_THROW(save(target, "new", 2), EWriteError);
  EXPECT_EQ(calls, c.failingCall);
  EXPECT_EQ(contentsOf(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Stages, AtomicFileWriterBackupFault,
                         ::testing::Values(BackupFault{"Write", WriteStage::Write, 1},
                                           BackupFault{"Sync", WriteStage::Sync, 1},
                                           BackupFault{"Preparing", WriteStage::Backup, 1},
                                           BackupFault{"ParkingTheOldest", WriteStage::Backup, 2},
                                           BackupFault{"MovingTheOldestAway", WriteStage::Backup,
                                                       3},
                                           BackupFault{"MovingTheFirstOn", WriteStage::Backup, 4},
                                           BackupFault{"LinkingTheOldFile", WriteStage::Backup, 5},
                                           BackupFault{"Rename", WriteStage::Rename, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

// The first save of a file without backups that fails leaves no backup.
TEST(AtomicFileWriterBackup, AFailedFirstSaveLeavesNoBackup) {
  test::TempDir dir;
  const fs::path target = dir / "spiel.sav";
  test::writeFileText(target, "current");
  const FaultGuard guard([](WriteStage stage) { return stage == WriteStage::Rename ? EIO : 0; });
  EXPECT_THROW(save(target, "new", 5), EWriteError);
  EXPECT_EQ(contentsOf(dir.path()), (std::map<std::string, std::string>{{"spiel.sav", "current"}}));
}

// A file name of 252 to 255 bytes leaves no room for ".bak"; one of 251
// bytes for ".bak" but not for ".bak2". Neither stops a save: the backups
// that can exist are kept, and the writer names the first that cannot.
TEST(AtomicFileWriterBackup, BackupNamesThatCannotExistAreSkipped) {
  struct Case {
    std::size_t nameLength;
    std::set<std::string> suffixesAfterThreeSaves;  // beside the file itself
    const char* skipped;
  };
  const Case cases[] = {
      {255, {}, ".bak"},
      {252, {}, ".bak"},
      {251, {".bak"}, ".bak2"},
      {250, {".bak", ".bak2", ".bak3"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameLength);
    test::TempDir dir;
    const fs::path target = dir / std::string(c.nameLength, 'n');
    for (int round = 1; round <= 4; ++round) {
      AtomicFileWriter writer(target);
      writer.setBackupCount(AtomicFileWriter::DefaultBackups);
      const std::string text = "save " + std::to_string(round);
      writer.writeBuffer(text.data(), text.size());
      ASSERT_NO_THROW(writer.commit());
      EXPECT_EQ(test::readFileText(target), text);
      if (round > 1) {
        EXPECT_EQ(writer.backupSkipped(),
                  *c.skipped ? fs::path(target.native() + c.skipped) : fs::path());
        EXPECT_EQ(writer.backupMade(), !c.suffixesAfterThreeSaves.empty());
      }
    }
    std::set<std::string> suffixes;
    for (const auto& [name, content] : contentsOf(dir.path())) {
      suffixes.insert(name.substr(c.nameLength));
    }
    std::set<std::string> expected = c.suffixesAfterThreeSaves;
    expected.insert("");
    EXPECT_EQ(suffixes, expected);
    if (!c.suffixesAfterThreeSaves.empty()) {
      EXPECT_EQ(test::readFileText(target.native() + ".bak"), "save 3");
    }
  }
}

// A folder under a backup name ends the backups before it, stays where it
// is, and is told in the notice; the save goes on.
TEST(AtomicFileWriterBackup, AFolderUnderABackupNameIsToldAndStays) {
  test::TempDir dir;
  const fs::path target = dir / "Spiel1.sav";
  test::writeFileText(target, "v0");
  fs::create_directory(dir / "Spiel1.sav.bak2");
  for (int round = 1; round <= 3; ++round) {
    AtomicFileWriter writer(target);
    writer.setBackupCount(5);
    const std::string text = "v" + std::to_string(round);
    writer.writeBuffer(text.data(), text.size());
    writer.commit();
    EXPECT_TRUE(writer.backupMade());
    EXPECT_EQ(writer.backupSkipped(), dir / "Spiel1.sav.bak2");
    EXPECT_EQ(writer.backupNotice(),
              utf8ToCp1252("Sicherungskopie nicht möglich: " + (dir / "Spiel1.sav.bak2").string() +
                           " ist keine Datei."));
  }
  EXPECT_EQ(contentsOf(dir.path()), (std::map<std::string, std::string>{
                                        {"Spiel1.sav", "v3"},
                                        {"Spiel1.sav.bak", "v2"},
                                        {"Spiel1.sav.bak2", "<folder>"},
                                    }));
}

}  // namespace
}  // namespace kestrion::foundation
