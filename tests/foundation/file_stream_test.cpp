// The file reader's and readWholeFile's errors, and the atomic file writer:
// permissions, symbolic links, every failing stage and large writes.

#include "foundation/file_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <vector>

#include "foundation/cp1252.h"
#include "foundation/temporary_files.h"
#include "stream_test_util.h"
#include "support/test_support.h"

namespace kestrion::foundation {
namespace {

namespace fs = std::filesystem;
using test::expectRaises;
using namespace literals;

// Runs the file reader and the atomic writer against real files in a temporary folder and compares
// the errors, the content, the permissions and the names left behind. A save constructs the writer
// on its target, writes and then commits; until the commit the target stays as it was. Failures
// are provoked through one static hook that is asked with the stage at hand: a returned errno
// makes that stage fail, 0 lets it go on. The umask and the hook outlive a single writer, so guard
// objects set them for a test and reset them afterwards. Expected messages are built in
// Windows-1252 from the UTF-8 source text.
std::string openMessage(const fs::path& path) {
  return utf8ToCp1252("Die Datei " + path.string() + " kann nicht geöffnet werden.");
}
std::string writeMessage(const fs::path& path) {
  return utf8ToCp1252("Die Datei " + path.string() + " kann nicht geschrieben werden.");
}

Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The names in a folder, to see that no temporary file stayed behind.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// stat follows symbolic links, so for a link this is the mode of the file it names. The mask drops
// the file type and keeps the permission, setuid, setgid and sticky bits. If stat fails, the
// zeroed struct gives 0 and the test goes on with a recorded failure.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// Sets the process umask for one test.
class UmaskGuard {
 public:
  // umask returns the mask it replaces, so one call both sets the new one and saves the old. The
  // mask belongs to the whole process; the destructor puts it back even when an ASSERT leaves the
  // test early.
  explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskGuard() { ::umask(old_); }

 private:
  mode_t old_;
};

// Installs a fault hook for one test and removes it again.
class FaultGuard {
 public:
  // There is one hook for all writers, and the destructor sets none instead of the previous one,
  // so guards must not be nested. A hook that captures locals by reference needs them declared
  // before the guard, so that they outlive it.
  explicit FaultGuard(AtomicFileWriter::FaultHook hook) {
    AtomicFileWriter::setFaultHook(std::move(hook));
  }
  ~FaultGuard() { AtomicFileWriter::setFaultHook(nullptr); }
};

// An exception from the write or the commit passes through to the caller, and the writer is
// destroyed on the way. Without the commit the target would keep its old content.
void writeAtomically(const fs::path& target, const Bytes& bytes) {
  AtomicFileWriter writer(target);
  writer.writeBuffer(bytes.data(), bytes.size());
  writer.commit();
}

// --- FileReader and readWholeFile -------------------------------------------

TEST(FileReader, MissingFileOrFolderCannotBeOpened) {
  test::TempDir dir;
  const fs::path missing = dir / "fehlt-ä.sav";
  const std::string expected = "Die Datei "_ansi;  // checks the literal too
  // The literal is split after \xF6 because a hex escape takes in every hex digit that follows:
  // the two f of "ffnet" would become part of the number.
  EXPECT_EQ(openMessage(missing),
            expected + utf8ToCp1252(missing.string()) + " kann nicht ge\xF6" + "ffnet werden.");

  expectRaises<EFOpenError>([&] { FileReader reader(missing); }, openMessage(missing));
  expectRaises<EFOpenError>([&] { readWholeFile(missing); }, openMessage(missing));
  // POSIX open accepts a folder for reading, so a successful open alone does not show that there
  // is a file to read.
  expectRaises<EFOpenError>([&] { FileReader reader(dir.path()); }, openMessage(dir.path()));
  expectRaises<EFOpenError>([&] { readWholeFile(dir.path()); }, openMessage(dir.path()));
}

// A pipe without a writer would block the open, a device like /dev/zero would
// never end: neither is a saved game.
TEST(FileReader, PipesAndDevicesCannotBeOpened) {
  test::TempDir dir;
  const fs::path pipe = dir / "pipe";
  // If the pipe were opened in the ordinary blocking way, this test would hang instead of
  // reporting a failure.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  expectRaises<EFOpenError>([&] { FileReader reader(pipe); }, openMessage(pipe));
  expectRaises<EFOpenError>([&] { readWholeFile(pipe); }, openMessage(pipe));
  if (fs::exists("/dev/zero")) {
    expectRaises<EFOpenError>([&] { readWholeFile("/dev/zero"); }, openMessage("/dev/zero"));
  }
}

TEST(FileReader, RefusesWritingAndResizing) {
  test::TempDir dir;
  const fs::path path = dir / "save.sav";
  test::writeFileBytes(path, {1, 2, 3});
  FileReader reader(path);
  EXPECT_EQ(reader.path(), path);
  // The two refusals differ in class, EWriteError for a write and EStreamError for a change of
  // size, but carry the same message. The bytes are read back afterwards to see that neither call
  // reached the file.
  expectRaises<EWriteError>([&] { reader.writeUInt8(1); }, writeMessage(path));
  expectRaises<EStreamError>([&] { reader.setSize(1); }, writeMessage(path));
  EXPECT_EQ(test::readFileBytes(path), (Bytes{1, 2, 3}));
}

TEST(FileReader, SizeFollowsAFileThatGrows) {
  test::TempDir dir;
  const fs::path path = dir / "grows.bin";
  test::writeFileBytes(path, {1, 2, 3});
  FileReader reader(path);
  std::uint8_t byte = 0;
  reader.readUInt8(byte);
  // The file grows while the reader has it open. A size remembered from the opening would still be
  // 3; the position stays at 1, after the one byte already read.
  test::writeFileBytes(path, {1, 2, 3, 4, 5});
  EXPECT_EQ(reader.size(), 5);
  EXPECT_EQ(reader.position(), 1);
}

TEST(ReadWholeFile, ReadsEmptyAndLargeFiles) {
  test::TempDir dir;
  test::writeFileBytes(dir / "empty", {});
  EXPECT_TRUE(readWholeFile(dir / "empty").empty());

  // Adding i / 256 makes neighbouring blocks of 256 bytes differ: byte 0 is 0, byte 256 is 1. With
  // i * 13 alone each block would be the same, and a block read twice or left out in exchange for
  // another would not show.
  Bytes large(200000);
  for (std::size_t i = 0; i < large.size(); ++i) {
    large[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
  }
  test::writeFileBytes(dir / "large", large);
  EXPECT_EQ(readWholeFile(dir / "large"), large);
}

// --- AtomicFileWriter -------------------------------------------------------

TEST(AtomicFileWriter, CreatesANewFileWithTheUmaskMode) {
  test::TempDir dir;
  // A new file gets 0666 without the bits of the mask: 0666 & ~027 is 0640, the mode expected
  // below.
  const UmaskGuard umask(027);
  const fs::path target = dir / "neu.sav";
  {
    AtomicFileWriter writer(target);
    // Little-endian order puts the lowest byte first, so 0x04030201 lies in the file as 1, 2, 3,
    // 4, and the single 5 follows.
    writer.writeUInt32LE(0x04030201);
    writer.writeUInt8(5);
    EXPECT_FALSE(fs::exists(target)) << "the target appears only at commit";
    writer.commit();
    EXPECT_TRUE(writer.committed());
    writer.commit();  // a second commit changes nothing
  }
  EXPECT_EQ(test::readFileBytes(target), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(modeOf(target), 0640u);
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"neu.sav"});
}

TEST(AtomicFileWriter, ReplacingKeepsTheOldPermissions) {
  test::TempDir dir;
  // With this mask a new file would get 0644. The 0604 expected at the end can therefore only come
  // from the file that was replaced.
  const UmaskGuard umask(022);
  const fs::path target = dir / "alt.sav";
  // The old content is longer than the new one, so a file overwritten in place without being cut
  // would show its old tail.
  test::writeFileText(target, "old content that is longer");
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);

  writeAtomically(target, bytesOf("new"));
  EXPECT_EQ(test::readFileText(target), "new");
  EXPECT_EQ(modeOf(target), 0604u);
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"alt.sav"});
}

TEST(AtomicFileWriter, RelativeTargetInTheCurrentFolder) {
  test::TempDir dir;
  const fs::path before = fs::current_path();
  // A bare file name has an empty parent path, which names no folder to put the temporary file in;
  // the current folder has to stand in for it. The current folder belongs to the whole process,
  // and EXPECT_NO_THROW catches a failing save so that the line restoring it is still reached.
  fs::current_path(dir.path());
  EXPECT_NO_THROW(writeAtomically("relativ.sav", bytesOf("x")));
  fs::current_path(before);
  EXPECT_EQ(test::readFileText(dir / "relativ.sav"), "x");
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"relativ.sav"});
}

TEST(AtomicFileWriter, SymbolicLinksStayLinksAndTheFileTheyNameIsReplaced) {
  test::TempDir dir;
  fs::create_directory(dir / "saves");
  const fs::path real = dir / "saves" / "real.sav";
  test::writeFileText(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  fs::create_symlink("saves/real.sav", dir / "link.sav");   // relative to its folder
  fs::create_symlink(dir / "link.sav", dir / "chain.sav");  // absolute, a link to a link
  // The link names a file that does not exist yet. A save through it creates that file in the
  // other folder, and the link resolves from then on.
  fs::create_symlink("saves/new.sav", dir / "dangling.sav");

  writeAtomically(dir / "link.sav", bytesOf("via link"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.sav"));
  // The link's own text is compared too: a link made anew with an absolute path would still lead
  // to the same file.
  EXPECT_EQ(fs::read_symlink(dir / "link.sav"), "saves/real.sav");
  EXPECT_EQ(test::readFileText(real), "via link");
  EXPECT_EQ(modeOf(real), 0640u);

  writeAtomically(dir / "chain.sav", bytesOf("via chain"));
  EXPECT_TRUE(fs::is_symlink(dir / "chain.sav"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.sav"));
  EXPECT_EQ(test::readFileText(real), "via chain");

  writeAtomically(dir / "dangling.sav", bytesOf("created"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.sav"));
  EXPECT_EQ(test::readFileText(dir / "saves" / "new.sav"), "created");

  // Both folders are listed, since a temporary file could stay behind beside the link as well as
  // beside the file it names.
  EXPECT_EQ(namesIn(dir.path()),
            (std::set<std::string>{"saves", "link.sav", "chain.sav", "dangling.sav"}));
  EXPECT_EQ(namesIn(dir / "saves"), (std::set<std::string>{"real.sav", "new.sav"}));
}

TEST(AtomicFileWriter, ALoopOfLinksCannotBeOpened) {
  test::TempDir dir;
  fs::create_symlink("b.sav", dir / "a.sav");
  fs::create_symlink("a.sav", dir / "b.sav");
  // The error comes from the constructor, before anything is written, and its message names the
  // path the caller gave, not a link further along.
  expectRaises<EFOpenError>([&] { AtomicFileWriter writer(dir / "a.sav"); },
                            openMessage(dir / "a.sav"));
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"a.sav", "b.sav"}));
}

// The type is std::size_t because std::min needs both its arguments to have the same type.
constexpr std::size_t MiB = std::size_t{1024} * 1024;

// One row of the table below. GoogleTest makes the name a part of the test's name, so it has to be
// unique among the rows and consist of letters, digits or underscores.
struct FaultCase {
  const char* name;
  WriteStage stage;
  int failingCall;       // which call of the stage fails (1 = the first)
  std::size_t dataSize;  // bytes written before the commit
  bool targetExists;
  bool opensFail;  // EFOpenError instead of EWriteError
};

// GoogleTest prints a parameter with this operator when a test fails; without it the report would
// show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
  return out << c.name;
}

class AtomicFileWriterFault : public ::testing::TestWithParam<FaultCase> {};

// Every stage that fails leaves the target as it was and no temporary file,
// whether the failure comes from the constructor, a write or the commit.
TEST_P(AtomicFileWriterFault, TargetUntouchedAndNoTemporaryFileLeft) {
  const FaultCase& c = GetParam();
  test::TempDir dir;
  const fs::path target = dir / "spiel.sav";
  if (c.targetExists) {
    test::writeFileText(target, "old content");
  }
  // Counts only the calls of the chosen stage, because && skips the increment for the others. With
  // failingCall 2 the first call returns 0 and the second EIO. It is declared before the guard,
  // whose hook refers to it.
  int calls = 0;
  const FaultGuard guard(
      [&](WriteStage stage) { return stage == c.stage && ++calls == c.failingCall ? EIO : 0; });

  // Written in pieces of 1 MiB: each piece fills the writer's buffer and
  // makes one system write, so a later one fails inside write().
  const Bytes data(c.dataSize, 0x5A);
  // The writer lives inside the lambda, so it is already destroyed when the exception reaches
  // expectRaises. What the folder holds afterwards is what the destructor left.
  const auto save = [&] {
    AtomicFileWriter writer(target);
    for (std::size_t at = 0; at < data.size(); at += MiB) {
      writer.writeBuffer(data.data() + at, std::min(MiB, data.size() - at));
    }
    writer.commit();
  };
  if (c.opensFail) {
    expectRaises<EFOpenError>(save, openMessage(target));
  } else {
    expectRaises<EWriteError>(save, writeMessage(target));
  }
  // Equal counts show two things: the fault was reached, and the stage was not asked again after
  // it failed.
  EXPECT_EQ(calls, c.failingCall);

  if (c.targetExists) {
    EXPECT_TRUE(test::readFileText(target) == "old content") << "the target was changed";
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"spiel.sav"});
  } else {
    EXPECT_TRUE(namesIn(dir.path()).empty());
  }
}

// Ten bytes stay in the buffer, so their first system write happens in the commit. With 3 MiB and
// failingCall 2 the first piece gets out and the second fails, before any commit. Only the Create
// rows expect the open error, since the temporary file is made in the constructor. The rows
// without a target check that no half-made file appears under its name.
INSTANTIATE_TEST_SUITE_P(
    Stages, AtomicFileWriterFault,
    ::testing::Values(FaultCase{"CreateNew", WriteStage::Create, 1, 10, false, true},
                      FaultCase{"CreateReplace", WriteStage::Create, 1, 10, true, true},
                      FaultCase{"WriteAtCommit", WriteStage::Write, 1, 10, true, false},
                      FaultCase{"WriteOfALargeWrite", WriteStage::Write, 2, 3 * MiB, true, false},
                      FaultCase{"WriteNew", WriteStage::Write, 1, 10, false, false},
                      FaultCase{"Sync", WriteStage::Sync, 1, 10, true, false},
                      FaultCase{"SyncNew", WriteStage::Sync, 1, 10, false, false},
                      FaultCase{"Rename", WriteStage::Rename, 1, 10, true, false},
                      FaultCase{"RenameNew", WriteStage::Rename, 1, 10, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

// The folder is synced after the rename, so that the rename is on the disk.
// When that sync fails, the new file is in place (the writer committed, no
// temporary file is left, the backup is made), but the commit raises
// EWrittenNotSynced, which says so: the save is not done.
TEST(AtomicFileWriter, AFolderThatCannotBeSyncedAfterTheRenameFailsTheCommit) {
  test::TempDir dir;
  const fs::path target = dir / "spiel.sav";
  test::writeFileText(target, "old");
  std::vector<WriteStage> asked;
  const FaultGuard guard([&](WriteStage stage) {
    asked.push_back(stage);
    return stage == WriteStage::FolderSync ? EIO : 0;
  });
  // The writer stands outside the lambda here, so that it can still be asked for its state after
  // the commit has raised.
  AtomicFileWriter writer(target);
  writer.setBackupCount(5);
  writer.writeBuffer("new", 3);
  expectRaises<EWrittenNotSynced>(
      [&] { writer.commit(); },
      utf8ToCp1252(
          "Die Datei " + target.string() +
          " wurde geschrieben, ist aber vielleicht noch nicht sicher auf der Festplatte."));
  ASSERT_GE(asked.size(), 2u);
  // Looked at from the end, so the test does not depend on how many stages come before the rename.
  // The order matters: a folder synced before the rename would not hold the new name.
  EXPECT_EQ(asked[asked.size() - 2], WriteStage::Rename);
  EXPECT_EQ(asked.back(), WriteStage::FolderSync);
  EXPECT_TRUE(writer.committed());
  EXPECT_TRUE(writer.backupMade());
  EXPECT_EQ(test::readFileText(target), "new");
  EXPECT_EQ(test::readFileText(dir / "spiel.sav.bak"), "old");
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"spiel.sav", "spiel.sav.bak"}));
}

// Another save that starts into the folder while this one is at any step of
// its commit (its stale-file cleaning runs then) leaves this one's temporary
// file alone: the writer holds it locked until the rename. It once closed the
// file, and its lock, before the backups, and the rename then failed.
TEST(AtomicFileWriter, ItsTemporaryFileStaysLockedUntilTheRename) {
  for (const WriteStage stage : {WriteStage::Sync, WriteStage::Backup, WriteStage::Rename}) {
    SCOPED_TRACE(static_cast<int>(stage));
    // Each round gets a fresh folder, so a backup or a stray file of the previous stage cannot
    // influence the next one.
    test::TempDir dir;
    const fs::path target = dir / "spiel.sav";
    test::writeFileText(target, "old");
    std::size_t removed = 0;
    const FaultGuard guard([&](WriteStage asked) {
      // The cleaning runs from inside the commit, just as the stage is about to happen, and the
      // hook then returns 0 so that the commit goes on. A temporary file taken away here would
      // make the rename fail.
      if (asked == stage) {
        removed += removeStaleTemporaryFiles(dir.path());
      }
      return 0;
    });
    AtomicFileWriter writer(target);
    writer.setBackupCount(5);
    writer.writeBuffer("new", 3);
    EXPECT_NO_THROW(writer.commit());
    EXPECT_EQ(removed, 0u);
    EXPECT_EQ(test::readFileText(target), "new");
    EXPECT_EQ(test::readFileText(dir / "spiel.sav.bak"), "old");
  }
}

TEST(AtomicFileWriter, InterruptedWritesAreRepeated) {
  test::TempDir dir;
  const fs::path target = dir / "eintr.sav";
  int calls = 0;
  // The first two calls report EINTR and the third goes through, hence the count of 3. An
  // interrupted write is no failure: the same bytes have to be offered again, or the text would
  // lack them.
  const FaultGuard guard(
      [&](WriteStage stage) { return stage == WriteStage::Write && ++calls <= 2 ? EINTR : 0; });
  writeAtomically(target, bytesOf("trotzdem"));
  EXPECT_EQ(test::readFileText(target), "trotzdem");
  EXPECT_EQ(calls, 3);
}

TEST(AtomicFileWriter, AFailedWriterStaysFailed) {
  test::TempDir dir;
  const fs::path target = dir / "tot.sav";
  AtomicFileWriter writer(target);
  writer.writeUInt8(1);
  {
    // The hook is gone again after this block. The errors that follow come from the writer
    // remembering its failure, not from another fault.
    const FaultGuard guard([](WriteStage stage) { return stage == WriteStage::Sync ? EIO : 0; });
    expectRaises<EWriteError>([&] { writer.commit(); }, writeMessage(target));
  }
  expectRaises<EWriteError>([&] { writer.writeUInt8(2); }, writeMessage(target));
  expectRaises<EWriteError>([&] { writer.commit(); }, writeMessage(target));
  EXPECT_FALSE(writer.committed());
  // The writer still exists at this point, so the temporary file was removed by the failure itself
  // and not by the destructor.
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(AtomicFileWriter, WithoutCommitNothingIsLeft) {
  test::TempDir dir;
  const fs::path target = dir / "alt.sav";
  test::writeFileText(target, "old");
  {
    AtomicFileWriter writer(target);
    writer.writeBuffer("new content", 11);
    // The two names are the target and the temporary file. They share a folder because a rename
    // replaces a file in one step only within one file system.
    EXPECT_EQ(namesIn(dir.path()).size(), 2u) << "the temporary file lies beside the target";
  }
  EXPECT_EQ(test::readFileText(target), "old");
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"alt.sav"});

  AtomicFileWriter writer(target);
  writer.writeUInt8(1);
  writer.discard();
  writer.discard();
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"alt.sav"});
  // After a discard the commit has to raise. Returning quietly would let a caller believe the game
  // was saved. The second discard above changes nothing.
  expectRaises<EWriteError>([&] { writer.commit(); }, writeMessage(target));
  EXPECT_EQ(test::readFileText(target), "old");
}

TEST(AtomicFileWriter, MissingOrReadOnlyFolderOrAFolderAsTargetCannotBeOpened) {
  test::TempDir dir;
  const fs::path inMissing = dir / "fehlt" / "spiel.sav";
  expectRaises<EFOpenError>([&] { AtomicFileWriter writer(inMissing); }, openMessage(inMissing));

  fs::create_directory(dir / "ordner");
  // A file cannot be renamed over a folder, so without an early check this would come to light
  // only at the commit, after all the data was written.
  expectRaises<EFOpenError>([&] { AtomicFileWriter writer(dir / "ordner"); },
                            openMessage(dir / "ordner"));
  EXPECT_TRUE(fs::is_directory(dir / "ordner"));
  EXPECT_TRUE(fs::is_empty(dir / "ordner"));

  fs::create_directory(dir / "nurlesen");
  ASSERT_EQ(::chmod((dir / "nurlesen").c_str(), 0555), 0);
  // Root is not held back by permission bits, and access tells whether that is so. The skip leaves
  // the test at once, which is why the cases that hold for every user come first.
  if (::access((dir / "nurlesen").c_str(), W_OK) == 0) {
    GTEST_SKIP() << "running with rights that write into read-only folders";
  }
  const fs::path inReadOnly = dir / "nurlesen" / "spiel.sav";
  expectRaises<EFOpenError>([&] { AtomicFileWriter writer(inReadOnly); }, openMessage(inReadOnly));
  EXPECT_TRUE(fs::is_empty(dir / "nurlesen"));
}

TEST(AtomicFileWriter, AWriteProtectedFileIsNotReplaced) {
  test::TempDir dir;
  const fs::path target = dir / "geschuetzt.sav";
  test::writeFileText(target, "old");
  // A rename needs write permission on the folder, not on the file it replaces. The protection of
  // the target has to be checked separately, or the rename would go past it.
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  if (::access(target.c_str(), W_OK) == 0) {
    GTEST_SKIP() << "running with rights that write into read-only files";
  }
  expectRaises<EFOpenError>([&] { AtomicFileWriter writer(target); }, openMessage(target));
  EXPECT_EQ(test::readFileText(target), "old");
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"geschuetzt.sav"});
}

TEST(AtomicFileWriter, WritesLargerThanTheBufferAndPositionQueries) {
  test::TempDir dir;
  const fs::path target = dir / "gross.sav";
  Bytes expected;
  {
    AtomicFileWriter writer(target);
    // The sizes meet the 1 MiB buffer at its edges: 1 and MiB - 1 fill it exactly, 5 starts a new
    // one, 3 * MiB + 7 is larger than the whole buffer. Together they make 6 MiB and 22 bytes.
    const std::size_t pieces[] = {1, MiB - 1, 5, 3 * MiB + 7, MiB, 2, MiB - 2, 10};
    std::uint8_t next = 0;
    for (const std::size_t size : pieces) {
      Bytes piece(size);
      for (auto& byte : piece) {
        // The values run from 0 to 252. A period of 253 does not divide the buffer size, so a
        // piece misplaced by 1 MiB would be off by 144 in the pattern and show.
        byte = next++;
        next %= 253;
      }
      writer.writeBuffer(piece.data(), piece.size());
      expected.insert(expected.end(), piece.begin(), piece.end());
      // Both answers have to include the bytes still waiting in the buffer, and asking must leave
      // the position at the end, where the next piece goes.
      EXPECT_EQ(writer.seek(0, SeekOrigin::Current), static_cast<std::int64_t>(expected.size()));
      EXPECT_EQ(writer.seek(0, SeekOrigin::End), static_cast<std::int64_t>(expected.size()));
    }
    EXPECT_EQ(writer.size(), static_cast<std::int64_t>(expected.size()));
    writer.commit();
  }
  EXPECT_EQ(test::readFileBytes(target), expected);
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"gross.sav"});
}

TEST(AtomicFileWriter, SeekingBackOverwritesAndSetSizeCuts) {
  test::TempDir dir;
  const fs::path target = dir / "patch.sav";
  {
    AtomicFileWriter writer(target);
    writer.writeBuffer("0123456789", 10);
    EXPECT_EQ(writer.seek(2, SeekOrigin::Begin), 2);
    // The content goes from 0123456789 to 01ab456789, then XY is appended for 12 bytes, and the
    // cut to 11 takes the Y away again.
    writer.writeBuffer("ab", 2);
    EXPECT_EQ(writer.position(), 4);
    EXPECT_EQ(writer.seek(0, SeekOrigin::End), 10);
    writer.writeBuffer("XY", 2);
    writer.setSize(11);
    EXPECT_EQ(writer.size(), 11);
    // A refused seek and a refused read, unlike a failed write stage, leave the writer usable: the
    // commit below still succeeds.
    expectRaises<EStreamError>([&] { writer.seek(-1, SeekOrigin::Begin); },
                               "Die Position -1 liegt vor dem Anfang der Daten.");
    std::uint8_t byte = 0;
    expectRaises<EReadError>(
        [&] { writer.readUInt8(byte); },
        utf8ToCp1252("Die Datei " + target.string() + " kann nicht gelesen werden."));
    writer.commit();
  }
  EXPECT_EQ(test::readFileText(target), "01ab456789X");
}

// Bytes put into the buffer the writer lends, mixed with writes, seeks,
// cuts and position queries: the file holds what a memory stream given the
// same operations holds.
TEST(AtomicFileWriter, BufferedPutsMixWithWritesSeeksAndCuts) {
  test::TempDir dir;
  const fs::path target = dir / "gemischt.sav";
  MemoryStream model;
  // A fixed start value gives the same steps in every run, so a failing step number can be
  // reproduced.
  std::uint32_t state = 4711;
  auto next = [&state](std::uint32_t below) {
    // The multiplication wraps at 32 bits on purpose. The low bits of such a generator repeat
    // after a few steps, the lowest one just alternates, so they are shifted out.
    state = state * 1103515245u + 12345u;
    return (state >> 8) % below;
  };
  std::size_t put = 0;
  {
    AtomicFileWriter writer(target);
    for (int step = 0; step < 5000; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      // Of 1000 values 930 mean a small write, 10 a large one, 45 a position query, 10 a seek and
      // 5 a cut.
      const std::uint32_t what = next(1000);
      if (what < 930) {
        // The small writes of the records: 1 to 40 bytes, by the buffer or not.
        Bytes piece(1 + next(40));
        for (auto& byte : piece) {
          byte = static_cast<std::uint8_t>(next(256));
        }
        // A false answer must mean that nothing was taken, because the whole piece is then written
        // the ordinary way; a part already taken would be in the file twice.
        if (writer.putBuffered(piece.data(), piece.size())) {
          ++put;
        } else {
          writer.writeBuffer(piece.data(), piece.size());
        }
        model.writeBuffer(piece.data(), piece.size());
      } else if (what < 940) {
        // The length runs from 0 to just under 1.5 MiB, so empty writes and writes larger than the
        // buffer both can occur.
        Bytes piece(next(3 * MiB / 2), static_cast<std::uint8_t>(step));
        writer.writeBuffer(piece.data(), piece.size());
        model.writeBuffer(piece.data(), piece.size());
      } else if (what < 985) {
        ASSERT_EQ(writer.position(), model.position());
        ASSERT_EQ(writer.seek(0, SeekOrigin::End), model.seek(0, SeekOrigin::End));
      } else if (what < 995) {
        // The added 1 makes the end itself a possible goal and keeps the divisor from being 0 when
        // the stream is empty.
        const auto to =
            static_cast<std::int64_t>(next(static_cast<std::uint32_t>(model.size()) + 1));
        ASSERT_EQ(writer.seek(to, SeekOrigin::Begin), model.seek(to, SeekOrigin::Begin));
      } else {
        // Cuts up to 999 bytes; the difference can fall below zero on a short stream and is then
        // raised to 0.
        const std::int64_t size = model.size() - next(1000);
        writer.setSize(std::max<std::int64_t>(size, 0));
        model.setSize(std::max<std::int64_t>(size, 0));
        // The writer keeps its position past a cut, the memory stream does
        // not: both go on at the end.
        ASSERT_EQ(writer.seek(0, SeekOrigin::End), model.seek(0, SeekOrigin::End));
      }
    }
    EXPECT_EQ(writer.size(), model.size());
    writer.commit();
    // A committed writer lends nothing more.
    EXPECT_FALSE(writer.putBuffered("x", 1));
  }
  // Guards the test itself: if the buffer were hardly ever lent, the contents would still agree,
  // but the puts would have gone untested.
  EXPECT_GT(put, 2000u);
  EXPECT_EQ(test::readFileBytes(target), model.bytes());
}

}  // namespace
}  // namespace kestrion::foundation
