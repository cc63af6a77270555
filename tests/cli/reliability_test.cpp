// kestrion-cli under hostile conditions, each replaying what an adversarial
// run did to the tool: standard output on a full device or closed, control
// characters in names, a save interrupted by SIGINT or SIGTERM (held in its
// middle by the writer's fault seam, tests/cli/held) or killed, a file name
// too long for its backups, a saved game over the format's 2 GiB, memory that
// runs out, and a Wine prefix whose system.reg is a named pipe, holds a
// save-game folder of 40,000 parts, a key larger than any real one or a
// "Special" value twice.
//
// Each run is a child process with a time limit; the signals are sent from
// here, with the child's signals at their default action.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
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
};

struct Child {
  pid_t pid = -1;
  int heldFd = -1;  // the read end of the child's descriptor 3, or -1
};

// Starts the program; the child's own signals at their default action.
Child start(const fs::path& logs, const ChildRun& run, bool withHeldPipe) {
  int held[2] = {-1, -1};
  if (withHeldPipe && ::pipe2(held, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  const std::string outPath =
      run.standardOutput.empty() ? (logs / "stdout.txt").string() : run.standardOutput;
  const std::string errPath = (logs / "stderr.txt").string();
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
    if (withHeldPipe) {
      ::dup2(held[1], 3);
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
  if (withHeldPipe) {
    ::close(held[1]);
  }
  return {pid, held[0]};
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
  if (run.standardOutput.empty()) {
    result.out = readFileText(logs / "stdout.txt");
  }
  result.err = readFileText(logs / "stderr.txt");
  return result;
}

CliResult runChild(const fs::path& logs, const ChildRun& run) {
  return finish(logs, run, start(logs, run, false));
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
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
    const Child child = start(logs.path(), held, true);
    pollfd wait{child.heldFd, POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 60000), 1) << "the save was not held";
    EXPECT_EQ(namesIn(dir.path()).size(), 3u) << "the temporary file is there";
    ASSERT_EQ(::kill(child.pid, c.signal), 0);
    const CliResult result = finish(logs.path(), held, child);
    EXPECT_EQ(result.exitCode, 128 + c.signal);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"in.sav", "out.sav"}));
    EXPECT_EQ(readFileText(dir / "out.sav"), "old");
  }

  // SIGKILL leaves the temporary file: nothing runs in the process any more.
  const ChildRun held{KESTRION_HELD_CLI_PATH, {"save", in().string(), path("out.sav")}};
  const Child child = start(logs.path(), held, true);
  pollfd wait{child.heldFd, POLLIN, 0};
  ASSERT_EQ(::poll(&wait, 1, 60000), 1);
  ASSERT_EQ(::kill(child.pid, SIGKILL), 0);
  finish(logs.path(), held, child);
  ASSERT_EQ(namesIn(dir.path()).size(), 3u);
  // The next save into the folder finds it held by nobody and removes it.
  const CliResult next = run({cliPath(), {"save", in().string(), path("other.sav")}});
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"in.sav", "out.sav", "other.sav"}));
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

#if defined(__SANITIZE_ADDRESS__)
#define KESTRION_TEST_ADDRESS_LIMIT 0  // the sanitizer reserves more than the limit
#else
#define KESTRION_TEST_ADDRESS_LIMIT 1
#endif

// A saved game of 1.5 GiB (sparse; its alarm record runs to the end) under a
// limit of 1 GiB of address space: its chunks are found a piece at a time,
// but the memory for its objects cannot be had, which is told in German.
TEST_F(CliReliability, MemoryThatRunsOutIsToldInGerman) {
  if (!KESTRION_TEST_ADDRESS_LIMIT) {
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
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
