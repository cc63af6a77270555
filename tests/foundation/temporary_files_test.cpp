// What becomes of a save's temporary file when the save does not end
// normally: an interrupt (SIGINT, SIGTERM, SIGHUP) removes it before the
// process ends by the signal, also when another thread takes the interrupt
// while the file is being made (it waits for the stretch to end), and a
// leftover of a killed process (no lock on it) is removed by the next save
// into its folder, while a file that a running save holds stays.
//
// The interrupts are real signals, raised in a child process made with fork
// for each case, so that this test program goes on.

#include "foundation/temporary_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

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

// The interrupt taken by another thread (one that lets it through) while a
// stretch makes and records a file: it waits until the stretch ends, then
// removes the file and ends the process by the signal. The stretch reports
// on a pipe that the process still lives and the file is there once the
// other thread had the signal.
TEST(TemporaryFiles, AnInterruptTakenByAnotherThreadWaitsForTheStretch) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    test::TempDir dir;
    int report[2] = {-1, -1};
    ASSERT_EQ(::pipe(report), 0);
    const int status = inChild([&] {
      const pthread_t taking = ::pthread_self();
      std::thread making([&] {
        TemporaryFile file;
        {
          const InterruptsDeferred stretch;
          file = createTemporaryFileBeside(dir / "Spiel1.sav");
          ::pthread_kill(taking, signal);
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          const char alive = file.fd.valid() && fs::exists(file.path) ? 'y' : 'n';
          [[maybe_unused]] const ssize_t put = ::write(report[1], &alive, 1);
        }
        for (;;) {
          ::pause();  // the interrupt ends the process as the stretch ends
        }
      });
      making.join();
    });
    ::close(report[1]);
    char alive = 0;
    EXPECT_EQ(::read(report[0], &alive, 1), 1);
    ::close(report[0]);
    EXPECT_EQ(alive, 'y');
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(namesIn(dir.path()).empty());
  }
}

// A stretch installs the handler before it makes anything, and can tell that
// an interrupt waits for it (here one blocked on the only thread), so that
// it gives up before its decisive step; the interrupt takes effect as the
// stretch ends.
TEST(TemporaryFiles, AStretchKnowsWhenAnInterruptWaits) {
  const int status = inChild([] {
    int answers = 0;
    {
      const InterruptsDeferred stretch;
      struct sigaction action {};
      ::sigaction(SIGTERM, nullptr, &action);
      answers += action.sa_handler != SIG_DFL ? 1 : 0;
      answers += stretch.entered() && !InterruptsDeferred::interruptWaiting() ? 2 : 0;
      ::raise(SIGTERM);
      answers += InterruptsDeferred::interruptWaiting() ? 4 : 0;
      if (answers != 7) {
        ::_exit(answers);
      }
    }
    ::_exit(100);  // not reached
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// With SIGXFSZ ignored, a write beyond the file size limit fails with EFBIG
// (and a writer reports it as any failed write) instead of ending the
// process.
TEST(TemporaryFiles, AWriteBeyondTheFileSizeLimitFailsWithEFBIG) {
  test::TempDir dir;
  const fs::path file = dir / "limited";
  const int status = inChild([&] {
    ::signal(SIGXFSZ, SIG_DFL);
    ignoreFileSizeSignal();
    const rlimit limit{10, 10};
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      ::_exit(1);
    }
    const char bytes[20] = {};
    const ssize_t first = ::write(fd, bytes, sizeof bytes);
    const ssize_t second = ::write(fd, bytes, sizeof bytes);
    ::_exit(first == 10 && second < 0 && errno == EFBIG ? 7 : 2);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
}  // namespace kestrion::foundation
