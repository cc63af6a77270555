// kestrion-cli under a real limit on the size of files it may write
// (RLIMIT_FSIZE, as `ulimit -f` sets it), started with SIGXFSZ at its default
// action as a shell starts it (which once ended the tool without a word, its
// temporary file left behind): the write that crosses the limit must fail
// with EFBIG, and the program must report the failure, leave OUT exactly as
// it was and leave no temporary file behind. Standard output on a file that
// reaches the limit is a failed output.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "run_cli.h"
#include "support/test_support.h"

namespace kestrion::cli {
namespace {

// Runs kestrion-cli in a child whose files may not grow beyond limitBytes,
// its standard output going to outPath (or /dev/null).
test::CliResult runWithFileSizeLimit(const std::filesystem::path& logDir, rlim_t limitBytes,
                                     std::vector<std::string> args,
                                     const std::string& outPath = "/dev/null") {
  const std::string errPath = (logDir / "limited-stderr.txt").string();
  args.insert(args.begin(), KESTRION_CLI_PATH);
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = test::cliEnvironment({});
  std::vector<char*> envp;
  for (std::string& entry : envStrings) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  test::CliResult result;
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return result;
  }
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || dup2(err, STDERR_FILENO) < 0 || out < 0 || dup2(out, STDOUT_FILENO) < 0) {
      _exit(120);
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGXFSZ, &standard, nullptr);
    const rlimit limit{limitBytes, limitBytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      _exit(121);
    }
    execve(KESTRION_CLI_PATH, argv.data(), envp.data());
    _exit(122);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid failed";
      return result;
    }
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.err = test::readFileText(errPath);
  std::filesystem::remove(errPath);
  return result;
}

std::set<std::string> filesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(CliFileSizeLimit, AWriteBeyondTheLimitFailsAndKeepsOut) {
  test::TempDir logs;
  test::TempDir dir;
  const std::vector<std::uint8_t> game = fixture::write(fixture::varied(93)).bytes;
  test::writeFileBytes(dir / "in.sav", game);
  const std::string old = "the saved game that must survive";
  // The limit lies well inside the new file: the old OUT is smaller than it,
  // so only the new file's writing can cross it.
  const rlim_t limit = game.size() / 2;
  ASSERT_LT(old.size(), limit);

  struct Case {
    const char* command;
    const char* out;
  };
  for (const Case& c : {Case{"save", "out.sav"}, Case{"tohex", "out.txt"}}) {
    SCOPED_TRACE(c.command);
    test::writeFileText(dir / c.out, old);
    const test::CliResult result = runWithFileSizeLimit(
        logs.path(), limit, {c.command, (dir / "in.sav").string(), (dir / c.out).string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(result.err.ends_with("Speichern mißlungen\n")) << result.err;
    EXPECT_EQ(test::readFileText(dir / c.out), old);
    std::filesystem::remove(dir / c.out);
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"in.sav"});
  }

  // tree's output on a file that reaches the limit.
  const test::CliResult tree = runWithFileSizeLimit(
      logs.path(), 4096, {"tree", (dir / "in.sav").string()}, (logs / "tree.txt").string());
  EXPECT_EQ(tree.exitCode, 1);
  EXPECT_EQ(tree.err, "Ausgabe fehlgeschlagen: Die Datei ist zu groß\n");
  EXPECT_EQ(std::filesystem::file_size(logs / "tree.txt"), 4096u);

  // The same run without the limit succeeds, so the limit is what failed.
  const test::CliResult unlimited = runWithFileSizeLimit(
      logs.path(), RLIM_INFINITY, {"save", (dir / "in.sav").string(), (dir / "out.sav").string()});
  EXPECT_EQ(unlimited.exitCode, 0) << unlimited.err;
  EXPECT_EQ(test::readFileBytes(dir / "out.sav"), game);
}

}  // namespace
}  // namespace kestrion::cli
