// kestrion-cli under hostile conditions, each replaying what an adversarial
// run did to the tool: standard output on a full device or closed, control
// characters in names, a save interrupted by SIGINT, SIGTERM or SIGHUP at any
// of its stages (held there by the writer's fault seam, tests/cli/held) or
// killed, many saves into one folder at once, a folder among the backup
// names, a file name too long for its backups, a folder that cannot be synced,
// a saved game over the format's 2 GiB, memory that runs out, and a Wine
// prefix whose system.reg is a named pipe, holds a save-game folder of 40,000
// parts, a key larger than any real one or a "Special" value twice.
//
// Each run is a child process with a time limit; the signals are sent from
// here, with the child's signals at their default action.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "fixture/writer.h"
#include "foundation/cp1252.h"
#include "run_cli.h"
#include "support/test_support.h"
#include "ui_core/sample_games.h"

namespace kestrion::test {
namespace {

namespace fs = std::filesystem;
using namespace foundation::literals;

constexpr const char* DiskFull = "Ausgabe fehlgeschlagen: Kein Platz mehr auf dem Gerät\n";

struct ChildRun {
  ChildRun(std::string program_, std::vector<std::string> args_, std::string standardOutput_ = {},
           std::vector<std::pair<std::string, std::string>> environment_ = {})
      : program(std::move(program_)),
        args(std::move(args_)),
        standardOutput(std::move(standardOutput_)),
        environment(std::move(environment_)) {}

  std::string program;
  std::vector<std::string> args;
  std::string standardOutput;  // a file, "/dev/full"; "" for a file of the test, "-" closed
  std::vector<std::pair<std::string, std::string>> environment;
  std::optional<rlim_t> addressSpace = std::nullopt;
  int seconds = 120;
  std::string logName = "";  // put before the names of its files in the logs
};

struct Child {
  pid_t pid = -1;
  int heldFd = -1;     // the read end of the child's descriptor 3, or -1
  int releaseFd = -1;  // the write end of the child's descriptor 4, or -1
};

// How a child run of the held tool waits where it is held.
enum class Hold {
  No,             // not held: no descriptor 3
  UntilSignal,    // until a signal ends it
  UntilReleased,  // until release() (or a signal)
};

// Starts the program; the child's own signals at their default action.
Child start(const fs::path& logs, const ChildRun& run, Hold hold) {
  int held[2] = {-1, -1};
  int release[2] = {-1, -1};
  if ((hold != Hold::No && ::pipe2(held, O_CLOEXEC) != 0) ||
      (hold == Hold::UntilReleased && ::pipe2(release, O_CLOEXEC) != 0)) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  const std::string outPath = run.standardOutput.empty()
                                  ? (logs / (run.logName + "stdout.txt")).string()
                                  : run.standardOutput;
  const std::string errPath = (logs / (run.logName + "stderr.txt")).string();
  std::vector<std::string> argStrings = {run.program};
  argStrings.insert(argStrings.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
      ::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, STDIN_FILENO);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, STDERR_FILENO);
    if (run.standardOutput == "-") {
      ::close(STDOUT_FILENO);
    } else {
      const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDOUT_FILENO);
    }
    if (hold != Hold::No) {
      ::dup2(held[1], 3);
    }
    if (hold == Hold::UntilReleased) {
      ::dup2(release[0], 4);
      ::setenv("KESTRION_RELEASE", "4", 1);
    }
    for (const auto& [name, value] : run.environment) {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
    if (run.addressSpace) {
      const rlimit limit{*run.addressSpace, *run.addressSpace};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (hold != Hold::No) {
    ::close(held[1]);
  }
  if (hold == Hold::UntilReleased) {
    ::close(release[0]);
  }
  return {pid, held[0], release[1]};
}

// True once the held child told that it is held; false after a minute.
bool waitUntilHeld(const Child& child) {
  pollfd wait{child.heldFd, POLLIN, 0};
  return ::poll(&wait, 1, 60000) == 1;
}

// True when the child ended within milliseconds (finish then reaps it).
bool endsWithin(const Child& child, int milliseconds) {
  for (int waited = 0;; waited += 5) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child.pid) {
      return true;
    }
    if (waited >= milliseconds) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Lets a child held until released go on.
void release(const Child& child) {
  const char byte = 1;
  // A child that ended meanwhile reads nothing; SIGPIPE is ignored here.
  [[maybe_unused]] const ssize_t put = ::write(child.releaseFd, &byte, 1);
}

// Waits for the child, killing it after seconds; the result's exit code is
// 128 + the signal for a child ended by one, -1 for one that had to be killed.
CliResult finish(const fs::path& logs, const ChildRun& run, const Child& child) {
  CliResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.seconds);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) {
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child.pid, SIGKILL);
      ::waitpid(child.pid, &status, 0);
      ADD_FAILURE() << "killed after " << run.seconds << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (child.heldFd >= 0) {
    ::close(child.heldFd);
  }
  if (child.releaseFd >= 0) {
    ::close(child.releaseFd);
  }
  if (run.standardOutput.empty()) {
    result.out = readFileText(logs / (run.logName + "stdout.txt"));
  }
  result.err = readFileText(logs / (run.logName + "stderr.txt"));
  return result;
}

CliResult runChild(const fs::path& logs, const ChildRun& run) {
  return finish(logs, run, start(logs, run, Hold::No));
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Every file of a folder with its content (the size of a long one).
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string text = readFileText(entry.path());
    files[entry.path().filename().string()] =
        text.size() < 100 ? text : "(" + std::to_string(text.size()) + " bytes)";
  }
  return files;
}

class CliReliability : public ::testing::Test {
 protected:
  void SetUp() override { writeFileBytes(in(), fixture::write(sampleGame()).bytes); }
  fs::path in() const { return dir / "in.sav"; }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  CliResult run(const ChildRun& r) { return runChild(logs.path(), r); }

  // A Wine prefix with the game's key holding values.
  fs::path prefixWith(const std::string& values) {
    const fs::path prefix = dir / "wine";
    fs::create_directories(prefix / "drive_c/Games/LOM/SaveGame");
    fs::create_directories(prefix / "dosdevices");
    if (!fs::exists(prefix / "dosdevices/c:")) {
      fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
    }
    writeFileText(prefix / "system.reg",
                  "WINE REGISTRY Version 2\n\n#arch=win32\n\n"
                  "[Software\\\\Sierra OnLine\\\\Setup\\\\LOM] 1700000000\n" +
                      values + "\n[System\\\\Select] 1700000002\n\"Current\"=dword:00000001\n");
    return prefix;
  }

  TempDir logs;
  TempDir dir;
};

// Every command whose report cannot be written fails and says why; its own
// work stands (set writes OUT, game switches; diff reads the OUT of set). save and tohex print
// nothing, so a full standard output does not concern them.
TEST_F(CliReliability, AFailedWriteToStandardOutputIsAFailure) {
  const fs::path prefix = prefixWith("\"Directory\"=\"C:\\\\Games\\\\LOM\"\n");
  const std::vector<std::pair<std::string, std::string>> wine = {{"WINEPREFIX", prefix.string()}};
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const Case cases[] = {
      {{"check", in().string()}, 1},
      {{"tree", in().string()}, 1},
      {{"set", in().string(), path("set.sav"), "Spieldaten", "Runde", "42"}, 1},
      {{"save", in().string(), path("save.sav")}, 0},
      {{"tohex", in().string(), path("hex.txt")}, 0},
      {{"game"}, 1},
      {{"game", "--special", "on"}, 1},
      {{"--help"}, 1},
      {{"--version"}, 1},
      {{"check", "--help"}, 1},
      // find and diff answer with 1 for "nothing found" and "differs".
      {{"find", in().string(), "Spieldaten"}, 2},
      {{"find", "--help"}, 2},
      {{"diff", in().string(), path("set.sav")}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const CliResult result = run({cliPath(), c.args, "/dev/full", wine});
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, c.exitCode == 0 ? "" : DiskFull);
  }
  EXPECT_EQ(run({cliPath(), {"tree", path("set.sav")}}).out.find("Runde = 5\n"), std::string::npos);
  EXPECT_NE(run({cliPath(), {"tree", path("set.sav")}}).out.find("Runde = 42\n"),
            std::string::npos);
  EXPECT_NE(readFileText(prefix / "system.reg").find("\"Special\"=dword:00000000"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "save.sav"));
  EXPECT_TRUE(fs::exists(dir / "hex.txt"));

  // A closed standard output is told as such.
  const CliResult closed = run({cliPath(), {"check", in().string()}, "-"});
  EXPECT_EQ(closed.exitCode, 1);
  EXPECT_EQ(closed.err, "Ausgabe fehlgeschlagen: Die Standardausgabe ist nicht geöffnet\n");
}

TEST_F(CliReliability, SetRefusesControlCharactersInNames) {
  const std::string player = "Spieldaten\\Leben";
  const std::pair<std::string, std::string> cases[] = {
      {"An\rna", "An\\x0Dna"},           {"An\nna", "An\\x0Ana"},   {"An\tna", "An\\x09na"},
      {"An\x1B[31mna", "An\\x1B[31mna"}, {"An\x7Fna", "An\\x7Fna"}, {"\x01", "\\x01"},
  };
  for (const auto& [value, shown] : cases) {
    SCOPED_TRACE(shown);
    const CliResult result =
        run({cliPath(), {"set", in().string(), path("out.sav"), player, "Name", value}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "kestrion-cli: \"" + shown +
                              "\" enthält Steuerzeichen (Zeile \"Name\" von \"" + player + "\")\n");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(dir / "out.sav"));
  }
}

// Names that came into a file some other way are shown with \xNN: the output
// stays one line per node and per row, and carries no escape sequence.
TEST_F(CliReliability, TreeShowsControlCharactersOfAFileAsEscapes) {
  fixture::SavedGame game = sampleGame();
  game.players[0].setName("An\r\nna\x1B[2J");
  game.places[0].city.setName("Bu\nrg\x7F");
  writeFileBytes(in(), fixture::write(game).bytes);
  const CliResult result = run({cliPath(), {"tree", in().string()}});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("* Name = An\\x0D\\x0Ana\\x1B[2J\n"), std::string::npos);
  EXPECT_NE(result.out.find("Bu\\x0Arg\\x7F"), std::string::npos);
  for (const char c : result.out) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE((byte < 0x20 && c != '\n') || byte == 0x7F) << static_cast<int>(byte);
  }
}

// SIGINT or SIGTERM while a save is held in its middle (its temporary file
// full size): the process ends by the signal and leaves nothing beside OUT,
// which is as it was. A killed save's leftover goes with the next save.
TEST_F(CliReliability, AnInterruptedSaveLeavesNothingBehind) {
  struct Case {
    int signal;
    std::vector<std::string> command;
  };
  const Case cases[] = {
      {SIGINT, {"save"}},
      {SIGTERM, {"save"}},
      {SIGTERM, {"tohex"}},
      {SIGINT, {"set", "--", "IN", "OUT", "Spieldaten", "Runde", "42"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.front() + " " + std::to_string(c.signal));
    writeFileText(dir / "out.sav", "old");
    std::vector<std::string> args = c.command;
    if (args.size() == 1) {
      args.push_back(in().string());
      args.push_back(path("out.sav"));
    } else {
      args[2] = in().string();
      args[3] = path("out.sav");
    }
    const ChildRun held{KESTRION_HELD_CLI_PATH, args};
    const Child child = start(logs.path(), held, Hold::UntilSignal);
    ASSERT_TRUE(waitUntilHeld(child)) << "the save was not held";
    EXPECT_EQ(namesIn(dir.path()).size(), 3u) << "the temporary file is there";
    ASSERT_EQ(::kill(child.pid, c.signal), 0);
    const CliResult result = finish(logs.path(), held, child);
    EXPECT_EQ(result.exitCode, 128 + c.signal);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"in.sav", "out.sav"}));
    EXPECT_EQ(readFileText(dir / "out.sav"), "old");
  }

  // SIGKILL leaves the temporary file: nothing runs in the process any more.
  const ChildRun held{KESTRION_HELD_CLI_PATH, {"save", in().string(), path("out.sav")}};
  const Child child = start(logs.path(), held, Hold::UntilSignal);
  ASSERT_TRUE(waitUntilHeld(child));
  ASSERT_EQ(::kill(child.pid, SIGKILL), 0);
  finish(logs.path(), held, child);
  ASSERT_EQ(namesIn(dir.path()).size(), 3u);
  // The next save into the folder finds it held by nobody and removes it.
  const CliResult next = run({cliPath(), {"save", in().string(), path("other.sav")}});
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"in.sav", "out.sav", "other.sav"}));
}

// A signal at any stage of a save: just as the temporary file is made, while
// it is written and synced, at each step of keeping the backups, before the
// rename. The process ends by that signal, and the target, its five backups
// and the folder are as they were, also once the next save into the folder
// ran (which once removed the oldest backup: an interrupted rotation left it
// parked under a temporary name). Where a signal must not cut the save in
// two, it waits until the step is done; the test then lets the save go on.
TEST_F(CliReliability, ASignalAtAnyStageOfASaveLosesNoGame) {
  ::signal(SIGPIPE, SIG_IGN);  // release() may write to a child that has ended
  struct Case {
    const char* hold;
    int signal;
  };
  const Case cases[] = {
      {"create", SIGTERM},  {"write", SIGINT},     {"sync", SIGHUP},      {"backup:1", SIGTERM},
      {"backup:2", SIGINT}, {"backup:3", SIGHUP},  {"backup:4", SIGTERM}, {"backup:5", SIGTERM},
      {"backup:6", SIGINT}, {"backup:7", SIGTERM}, {"rename", SIGTERM},
  };
  const std::pair<const char*, const char*> games[] = {
      {"out.sav", "v0"},      {"out.sav.bak", "b1"},  {"out.sav.bak2", "b2"},
      {"out.sav.bak3", "b3"}, {"out.sav.bak4", "b4"}, {"out.sav.bak5", "b5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hold) + " " + ::strsignal(c.signal));
    const TempDir saves;
    for (const auto& [name, game] : games) {
      writeFileText(saves / name, game);
    }
    const std::map<std::string, std::string> before = contentsOf(saves.path());
    const ChildRun held{KESTRION_HELD_CLI_PATH,
                        {"save", in().string(), (saves / "out.sav").string()},
                        "",
                        {{"KESTRION_HOLD", c.hold}}};
    const Child child = start(logs.path(), held, Hold::UntilReleased);
    ASSERT_TRUE(waitUntilHeld(child)) << "the save was not held";
    ASSERT_EQ(::kill(child.pid, c.signal), 0);
    if (!endsWithin(child, 200)) {
      release(child);
    }
    const CliResult result = finish(logs.path(), held, child);
    EXPECT_EQ(result.exitCode, 128 + c.signal) << result.err;
    EXPECT_EQ(contentsOf(saves.path()), before);
    const CliResult next =
        run({cliPath(), {"save", "--no-backup", in().string(), (saves / "other.sav").string()}});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    fs::remove(saves / "other.sav");
    EXPECT_EQ(contentsOf(saves.path()), before);
  }
}

// True once a file whose name begins with prefix was made in the folder that
// watch (inotify) watches; false after a minute.
bool waitForNewFile(int watch, std::string_view prefix) {
  alignas(inotify_event) char events[4096];
  for (;;) {
    pollfd wait{watch, POLLIN, 0};
    if (::poll(&wait, 1, 60000) != 1) {
      return false;
    }
    const ssize_t got = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len > 0 && std::string_view(event->name).starts_with(prefix)) {
        return true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

// SIGTERM the moment a save's temporary file appears. The file is made on
// the thread that writes while the input is still read (here a hex text);
// a signal taken by another thread once ended the process before the file
// was recorded for removal, and left it (in about one round of four). Now
// the process ends by the signal with OUT as it was (or the save was done
// before it came), and no other file remains.
TEST_F(CliReliability, ASignalAsTheTemporaryFileAppearsLeavesNothing) {
  const CliResult hex = run({cliPath(), {"tohex", in().string(), path("in.txt")}});
  ASSERT_EQ(hex.exitCode, 0) << hex.err;
  const std::string game = readFileText(in());
  const std::set<std::string> names = {"in.sav", "in.txt", "out.sav"};
  int interrupted = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    writeFileText(dir / "out.sav", "old");
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
    const ChildRun save{cliPath(), {"save", "--no-backup", path("in.txt"), path("out.sav")}};
    const Child child = start(logs.path(), save, Hold::No);
    const bool appeared = waitForNewFile(watch, ".out.sav.kestrion-");
    ::kill(child.pid, SIGTERM);
    ::close(watch);
    const CliResult result = finish(logs.path(), save, child);
    ASSERT_TRUE(appeared);
    EXPECT_EQ(namesIn(dir.path()), names);
    // The signal may come after the rename, even once the save is done.
    const std::string out = readFileText(dir / "out.sav");
    EXPECT_TRUE(out == game || (result.exitCode == 128 + SIGTERM && out == "old"))
        << result.exitCode << " " << result.err;
    interrupted += out == "old" ? 1 : 0;
  }
  EXPECT_GT(interrupted, 0) << "no signal came before the save was done";
}

// 64 saves into one folder at once, eight into each of eight files, half of
// them keeping backups; three rounds of them. A save once gave up the lock
// on its temporary file when its commit began, so that a save starting
// meanwhile took the file for a leftover and removed it (a few saves of a
// round failed). Now every save ends well; each file holds the new game and
// five backups (of the old file or of the new game), and nothing else remains.
TEST_F(CliReliability, SixtyFourSavesIntoOneFolderAtOnce) {
  const std::string game = readFileText(in());
  constexpr int Files = 8;
  constexpr int Saves = 64;
  for (int file = 0; file < Files; ++file) {
    writeFileText(path("out" + std::to_string(file) + ".sav"), "old" + std::to_string(file));
  }
  for (int round = 0; round < 3; ++round) {
    std::vector<std::pair<ChildRun, Child>> children;
    for (int k = 0; k < Saves; ++k) {
      std::vector<std::string> args = {"save"};
      if ((k / Files) % 2 == 1) {
        args.emplace_back("--no-backup");
      }
      args.push_back(in().string());
      args.push_back(path("out" + std::to_string(k % Files) + ".sav"));
      ChildRun save{cliPath(), args};
      save.logName = "save" + std::to_string(k) + "-";
      const Child child = start(logs.path(), save, Hold::No);
      children.emplace_back(std::move(save), child);
    }
    for (const auto& [save, child] : children) {
      SCOPED_TRACE("round " + std::to_string(round) + " " + save.logName);
      const CliResult result = finish(logs.path(), save, child);
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_EQ(result.err, "");
    }
  }
  std::set<std::string> names = {"in.sav"};
  for (int file = 0; file < Files; ++file) {
    const std::string out = "out" + std::to_string(file) + ".sav";
    names.insert(out);
    EXPECT_EQ(readFileText(dir / out), game) << out;
    for (int n = 1; n <= 5; ++n) {
      const std::string backup = out + ".bak" + (n > 1 ? std::to_string(n) : std::string());
      names.insert(backup);
      const std::string kept = fs::exists(dir / backup) ? readFileText(dir / backup) : "(none)";
      EXPECT_TRUE(kept == game || kept == "old" + std::to_string(file)) << backup << ": " << kept;
    }
  }
  EXPECT_EQ(namesIn(dir.path()), names);
}

// A save whose backup is a copy (the file its link names lies on another
// file system, where no hard link reaches) is held at its backup while a
// second save into the folder of its temporary file runs. The second save
// leaves the first one's temporary file alone, and the first then ends well.
TEST_F(CliReliability, ASaveHeldAtItsBackupKeepsItsTemporaryFileFromAnotherSave) {
  ::signal(SIGPIPE, SIG_IGN);
  // Another file system where there is one (the memory file system of
  // /dev/shm), else another folder.
  std::string pattern = "/dev/shm/kestrion-test-XXXXXX";
  struct stat shm {};
  struct stat here {};
  const bool otherFileSystem = ::stat("/dev/shm", &shm) == 0 &&
                               ::stat(dir.path().c_str(), &here) == 0 &&
                               shm.st_dev != here.st_dev && ::mkdtemp(pattern.data()) != nullptr;
  const fs::path elsewhere = otherFileSystem ? fs::path(pattern) : dir / "elsewhere";
  fs::create_directories(elsewhere);
  writeFileText(elsewhere / "real.sav", "old");
  fs::create_symlink(elsewhere / "real.sav", dir / "first.sav");

  const ChildRun held{KESTRION_HELD_CLI_PATH,
                      {"save", in().string(), path("first.sav")},
                      "",
                      {{"KESTRION_HOLD", "backup"}}};
  const Child child = start(logs.path(), held, Hold::UntilReleased);
  const bool wasHeld = waitUntilHeld(child);
  const CliResult second =
      run({cliPath(), {"save", in().string(), (elsewhere / "second.sav").string()}});
  release(child);
  const CliResult first = finish(logs.path(), held, child);
  const std::set<std::string> elsewhereNames = namesIn(elsewhere);
  const std::string real = readFileText(elsewhere / "real.sav");
  fs::remove_all(elsewhere);

  ASSERT_TRUE(wasHeld) << "the save was not held";
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(real, readFileText(in()));
  EXPECT_EQ(readFileText(dir / "first.sav.bak"), "old");
  EXPECT_TRUE(fs::is_symlink(dir / "first.sav"));
  EXPECT_EQ(elsewhereNames, (std::set<std::string>{"real.sav", "second.sav"}));
}

// A folder among the backup names (or anything else but a file or a link to
// one) stays where it is: the backups end before it, and every save goes on
// and says so. Once the folder was moved on with the backups, until at
// .bak5 it stopped every save.
TEST_F(CliReliability, AFolderAmongTheBackupNamesStaysAndTheSaveGoesOn) {
  struct Case {
    const char* folder;
    std::set<std::string> names;  // after the saves
  };
  const Case cases[] = {
      {"game.sav.bak", {"game.sav", "game.sav.bak"}},
      {"game.sav.bak3", {"game.sav", "game.sav.bak", "game.sav.bak2", "game.sav.bak3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const TempDir saves;
    writeFileText(saves / "game.sav", "old");
    fs::create_directory(saves / c.folder);
    writeFileText(saves / c.folder / "inside", "stays");
    for (int round = 0; round < 7; ++round) {
      SCOPED_TRACE(round);
      const CliResult result =
          run({cliPath(), {"save", in().string(), (saves / "game.sav").string()}});
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.err, "Sicherungskopie nicht möglich: " + (saves / c.folder).string() +
                                " ist keine Datei.\n");
    }
    EXPECT_EQ(namesIn(saves.path()), c.names);
    EXPECT_EQ(readFileText(saves / c.folder / "inside"), "stays");
    EXPECT_EQ(readFileText(saves / "game.sav"), readFileText(in()));
  }
}

// The folder cannot be synced after the rename: the new file is in place,
// but it may not be on the disk yet, so the save is a failure that says so.
TEST_F(CliReliability, AFolderThatCannotBeSyncedFailsTheSaveWithTheFileInPlace) {
  writeFileText(dir / "out.sav", "old");
  const CliResult result = run({KESTRION_HELD_CLI_PATH,
                                {"save", in().string(), path("out.sav")},
                                "",
                                {{"KESTRION_FAIL", "folder-sync"}}});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Die Datei " + path("out.sav") +
                            " wurde geschrieben, ist aber vielleicht noch nicht sicher auf der "
                            "Festplatte.\nSpeichern mißlungen\n");
  EXPECT_EQ(readFileText(dir / "out.sav"), readFileText(in()));
  EXPECT_EQ(readFileText(dir / "out.sav.bak"), "old");
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"in.sav", "out.sav", "out.sav.bak"}));
}

TEST_F(CliReliability, ABackupNameTooLongDoesNotBlockTheSave) {
  for (const std::size_t length : {255u, 251u}) {
    SCOPED_TRACE(length);
    const std::string out = path(std::string(length, 'o'));
    for (int round = 0; round < 3; ++round) {
      const CliResult result = run({cliPath(), {"save", in().string(), out}});
      EXPECT_EQ(result.exitCode, 0);
      const std::string skipped = length == 255 ? ".bak" : ".bak2";
      EXPECT_EQ(result.err, round == 0 ? ""
                                       : "Sicherungskopie nicht möglich: Der Dateiname " + out +
                                             skipped + " ist zu lang.\n");
      EXPECT_EQ(readFileBytes(out), readFileBytes(in()));
    }
    std::error_code error;
    EXPECT_EQ(fs::exists(out + ".bak", error), length == 251);
    fs::remove(out);
    fs::remove(out + ".bak", error);
  }
}

TEST_F(CliReliability, ASavedGameOverTwoGibibytesIsRefusedFromItsSize) {
  const fs::path big = dir / "big.sav";
  writeFileBytes(big, readFileBytes(in()));
  fs::resize_file(big, std::uintmax_t{3} << 30);
  for (const char* command : {"check", "tree", "save"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {command, big.string()};
    if (std::string(command) == "save") {
      args.push_back(path("out.sav"));
    }
    const CliResult result = run({cliPath(), args});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
              big.string() + " ist zu groß für einen Spielstand.\n");
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTRION_TEST_ADDRESS_LIMIT 0  // the sanitizers reserve more than the limit
#else
#define KESTRION_TEST_ADDRESS_LIMIT 1
#endif

// A saved game of 1.5 GiB (sparse; its alarm record runs to the end) under a
// limit of 1 GiB of address space: its chunks are found a piece at a time,
// but the memory for its objects cannot be had, which is told in German.
TEST_F(CliReliability, MemoryThatRunsOutIsToldInGerman) {
  if (!KESTRION_TEST_ADDRESS_LIMIT) {
    GTEST_SKIP() << "a sanitizer needs more address space than the limit";
  }
  const fs::path big = dir / "big.sav";
  writeFileBytes(big, readFileBytes(in()));
  fs::resize_file(big, std::uintmax_t{3} << 29);
  ChildRun check{cliPath(), {"check", big.string()}};
  check.addressSpace = rlim_t{1} << 30;
  EXPECT_EQ(run(check).exitCode, 0);
  for (const char* command : {"tree", "save"}) {
    SCOPED_TRACE(command);
    ChildRun limited{cliPath(), {command, big.string()}};
    if (std::string(command) == "save") {
      limited.args.push_back(path("out.sav"));
    }
    limited.addressSpace = rlim_t{1} << 30;
    const CliResult result = run(limited);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
              "Nicht genug Arbeitsspeicher für " + big.string() + ".\n");
  }
}

// Under the smallest limits at which the program starts at all, every
// command answers or says that memory ran out: no abort, no crash.
TEST_F(CliReliability, SmallMemoryLimitsAnswerOrSaySo) {
  if (!KESTRION_TEST_ADDRESS_LIMIT) {
    GTEST_SKIP() << "a sanitizer needs more address space than the limit";
  }
  const std::string game = in().string();
  const std::vector<std::vector<std::string>> commands = {
      {"--version"}, {"--help"}, {"check", game}, {"tree", game}, {"save", game, path("out.sav")}};
  for (const rlim_t megabytes : {8, 12, 16, 24, 32}) {
    for (const std::vector<std::string>& args : commands) {
      SCOPED_TRACE(std::to_string(megabytes) + " MB: " + args.front());
      ChildRun limited{cliPath(), args};
      limited.addressSpace = megabytes << 20;
      const CliResult result = run(limited);
      if (result.exitCode != 0) {
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find("Nicht genug Arbeitsspeicher"), std::string::npos) << result.err;
      }
    }
  }
}

TEST_F(CliReliability, HostileSystemRegFiles) {
  const fs::path prefix = dir / "wine";
  const std::vector<std::pair<std::string, std::string>> wine = {{"WINEPREFIX", prefix.string()}};
  const std::string head = "Wine-Präfix: " + prefix.string() +
                           "\nRegistrierung: " + (prefix / "system.reg").string() + "\n";

  // A named pipe: not installed, at once.
  fs::create_directories(prefix);
  ASSERT_EQ(::mkfifo((prefix / "system.reg").c_str(), 0600), 0);
  for (const char* special : {"", "on"}) {
    std::vector<std::string> args = {"game"};
    if (*special) {
      args.insert(args.end(), {"--special", special});
    }
    ChildRun game{cliPath(), args, "", wine};
    game.seconds = 20;
    const CliResult result = run(game);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Das Spiel ist in diesem Wine-Präfix nicht installiert.\n");
  }
  fs::remove(prefix / "system.reg");

  // A save-game folder of 40,000 parts cannot be a path here.
  std::string deep = "C:";
  for (int i = 0; i < 40000; ++i) {
    deep += "\\\\ab";
  }
  prefixWith("\"Directory\"=\"" + deep + "\"\n");
  CliResult result = run({cliPath(), {"game"}, "", wine});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("\nSpielstand-Ordner: (Pfad länger als 4095 Bytes)\n"),
            std::string::npos);

  // Two "Special" values: off removes both and says so.
  prefixWith(
      "\"Special\"=dword:00000000\n\"Directory\"=\"C:\\\\Games\\\\LOM\"\n"
      "\"Special\"=dword:00000001\n");
  result = run({cliPath(), {"game", "--special", "off"}, "", wine});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("\nSpecial: nicht gesetzt\n"), std::string::npos);
  EXPECT_EQ(readFileText(prefix / "system.reg").find("Special"), std::string::npos);

  // A key larger than any real one is told as such, not as a missing game.
  prefixWith("\"Directory\"=\"C:\\\\" + std::string(std::size_t{17} << 20, 'a') + "\"\n");
  result = run({cliPath(), {"game"}, "", wine});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, head);
  EXPECT_EQ(result.err, "Der Schlüssel des Spiels in " + (prefix / "system.reg").string() +
                            " ist zu groß, um gelesen zu werden.\n");
}

}  // namespace
}  // namespace kestrion::test
