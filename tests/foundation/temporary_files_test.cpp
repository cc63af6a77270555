// What becomes of a save's temporary file when the save does not end
// normally: an interrupt (SIGINT, SIGTERM, SIGHUP) removes it before the
// process ends by the signal, and a leftover of a killed process (no lock on
// it) is removed by the next save into its folder, while a file that a
// running save holds stays.
//
// The interrupts are real signals, raised in a child process made with fork
// for each case, so that this test program goes on.

#include "foundation/temporary_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "foundation/file_descriptor.h"
#include "foundation/file_stream.h"
#include "support/test_support.h"

namespace kestrion::foundation {
namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A file of the temporary naming that nobody holds, as a killed save leaves it.
void leaveStaleFile(const fs::path& path) {
  test::writeFileText(path, "half a save");
}

TEST(TemporaryFiles, TheNamingOfTheTemporaryFiles) {
  struct Case {
    const char* name;
    bool temporary;
  };
  const Case cases[] = {
      {".Spiel1.sav.kestrion-a1B2c3", true},
      {".x.kestrion-000000", true},
      {"Spiel1.sav.kestrion-a1B2c3", false},    // not hidden
      {".Spiel1.sav.kestrion-a1B2c", false},    // five letters
      {".Spiel1.sav.kestrion-a1B2c3d", false},  // seven
      {".Spiel1.sav.kestrion-a1B.c3", false},
      {"..kestrion-a1B2c3", false},  // no name before the marker
      {".Spiel1.sav.bak", false},
      {".Spiel1.sav", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isTemporaryFileName(c.name), c.temporary) << c.name;
  }
}

TEST(TemporaryFiles, OnlyUnheldLeftoversOfTheUsersOwnGo) {
  test::TempDir dir;
  leaveStaleFile(dir / ".Spiel1.sav.kestrion-Ab12Cd");
  leaveStaleFile(dir / ".Spiel2.sav.kestrion-zz99ZZ");
  test::writeFileText(dir / "Spiel1.sav", "game");
  test::writeFileText(dir / ".Spiel1.sav.kestrion-abc", "other");
  fs::create_directory(dir / ".folder.kestrion-Ab12Cd");
  fs::create_symlink("Spiel1.sav", dir / ".link.kestrion-Ab12Cd");

  // A running save holds its temporary file locked.
  TemporaryFile held = createTemporaryFileBeside(dir / "Spiel3.sav");
  ASSERT_TRUE(held.fd.valid());
  // And so would another process: a lock on its own open file description.
  const fs::path otherHeld = dir / ".Spiel4.sav.kestrion-Xy98zW";
  leaveStaleFile(otherHeld);
  const FileDescriptor otherFd(::open(otherHeld.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(otherFd.get(), LOCK_EX), 0);

  EXPECT_EQ(removeStaleTemporaryFiles(dir.path()), 2u);
  EXPECT_EQ(namesIn(dir.path()),
            (std::set<std::string>{"Spiel1.sav", ".Spiel1.sav.kestrion-abc",
                                   ".folder.kestrion-Ab12Cd", ".link.kestrion-Ab12Cd",
                                   held.path.filename().string(), otherHeld.filename().string()}));
}

TEST(TemporaryFiles, TheNextSaveIntoTheFolderRemovesLeftovers) {
  test::TempDir dir;
  leaveStaleFile(dir / ".Spiel1.sav.kestrion-Ab12Cd");
  leaveStaleFile(dir / ".Spiel2.sav.kestrion-Ab12Cd");
  {
    AtomicFileWriter writer(dir / "Spiel1.sav");
    writer.writeBuffer("new", 3);
    writer.commit();
  }
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"Spiel1.sav"}));
}

// Runs save in a child process with the interrupt signals at their default
// action, as a program started from a terminal has them; returns the wait
// status.
template <class Save>
int inChild(Save save) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      ::signal(signal, SIG_DFL);
    }
    save();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

TEST(TemporaryFiles, AnInterruptRemovesTheFileOfTheSaveAndEndsByTheSignal) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    test::TempDir dir;
    test::writeFileText(dir / "Spiel1.sav", "old");
    const int status = inChild([&] {
      AtomicFileWriter writer(dir / "Spiel1.sav");
      const std::string half(std::size_t{3} << 20, 'x');
      writer.writeBuffer(half.data(), half.size());
      ::raise(signal);
      ::_exit(0);  // not reached: the signal ends the process
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"Spiel1.sav"}));
    EXPECT_EQ(test::readFileText(dir / "Spiel1.sav"), "old");
  }
}

TEST(TemporaryFiles, AnIgnoredSignalStaysIgnoredAndFinishedSavesLeaveNothingToRemove) {
  test::TempDir dir;
  const int status = inChild([&] {
    ::signal(SIGINT, SIG_IGN);
    {
      AtomicFileWriter writer(dir / "a.sav");
      writer.writeBuffer("a", 1);
      writer.commit();
    }
    {
      AtomicFileWriter writer(dir / "b.sav");
      writer.writeBuffer("b", 1);
      // A save given up removes its file and its record.
    }
    ::raise(SIGINT);  // ignored: the child goes on
    AtomicFileWriter writer(dir / "c.sav");
    writer.writeBuffer("c", 1);
    ::raise(SIGTERM);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"a.sav"}));
}

TEST(TemporaryFiles, AHandlerOfTheProgramsOwnIsLeftInPlace) {
  test::TempDir dir;
  static volatile sig_atomic_t caught = 0;
  const int status = inChild([&] {
    struct sigaction own {};
    own.sa_handler = [](int) { caught = 1; };
    sigemptyset(&own.sa_mask);
    ::sigaction(SIGTERM, &own, nullptr);
    AtomicFileWriter writer(dir / "a.sav");
    ::raise(SIGTERM);
    ::_exit(caught == 1 && fs::exists(writer.target().parent_path()) ? 7 : 8);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
}  // namespace kestrion::foundation
