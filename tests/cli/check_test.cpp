// Runs the built kestrion-cli on files in a temporary folder and compares its
// standard output, standard error and exit code.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/chunk_image.h"
#include "support/test_support.h"

extern char** environ;

namespace kestrion::cli {
namespace {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the program with args, standard output and error going to files in dir.
RunResult runCli(const test::TempDir& dir, const std::vector<std::string>& args) {
  const std::string outPath = (dir / "stdout.txt").string();
  const std::string errPath = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argStrings = {KESTRION_CLI_PATH};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  RunResult result;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, KESTRION_CLI_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot run " << KESTRION_CLI_PATH << ": " << std::strerror(spawned);
    return result;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid failed";
      return result;
    }
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = test::readFileText(outPath);
  result.err = test::readFileText(errPath);
  return result;
}

const char* const Usage =
    "Aufruf:\n"
    "  kestrion-cli check FILE\n"
    "  kestrion-cli save [--version 92|93] IN OUT\n"
    "  kestrion-cli tohex [--version 92|93] IN OUT\n"
    "  kestrion-cli game [--special on|off]\n"
    "  kestrion-cli tree [--version 92|93] IN\n"
    "  kestrion-cli set [--version 92|93] IN OUT NODE ROW VALUE [NODE ROW VALUE ...]\n";

TEST(CliCheck, PrintsTheEightOffsetsOfASavedGame) {
  test::TempDir dir;
  test::ChunkImageShape shape;
  shape.objectList.assign(100, 0);
  shape.gameRecordSize = 50;
  const auto image = test::makeChunkImage(shape);
  test::writeFileBytes(dir / "Spielstand ä.sav", image.bytes);
  const auto result = runCli(dir, {"check", (dir / "Spielstand ä.sav").string()});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "LS_VER_ 0\n"
            "LS_MAP_ 12\n"
            "LS_SPR_ 196644\n"
            "LS_USER 196752\n"
            "LS_GAME 203032\n"
            "LS_PLR_ 203090\n"
            "LS_REGN 203102\n"
            "LS_ALRM 311202\n");
}

TEST(CliCheck, RejectsAFileThatIsNoSavedGame) {
  test::TempDir dir;
  auto lowerCase = test::makeChunkImage();
  std::memcpy(lowerCase.bytes.data() + lowerCase.offsets[savegame::ChunkUser], "ls_user", 7);
  test::writeFileBytes(dir / "klein.sav", {'L', 'S', '_', 'V', 'E', 'R', '_', 0});
  test::writeFileBytes(dir / "ls_user.sav", lowerCase.bytes);
  for (const char* name : {"klein.sav", "ls_user.sav"}) {
    SCOPED_TRACE(name);
    const std::string file = (dir / name).string();
    const auto result = runCli(dir, {"check", file});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, file + " ist keine LoM-Datei.\n");
  }
}

TEST(CliCheck, NamesTheFileAsGiven) {
  test::TempDir dir;
  // A NUL byte makes it a binary file rather than hex text.
  test::writeFileBytes(dir / "x.sav", {1, 0, 3});
  // A relative name with a dot component is repeated unchanged.
  const std::string file =
      (dir.path().lexically_relative(std::filesystem::current_path()) / "." / "x.sav").string();
  const auto result = runCli(dir, {"check", file});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, file + " ist keine LoM-Datei.\n");
}

TEST(CliCheck, ReportsAFileThatCannotBeOpened) {
  test::TempDir dir;
  const std::string file = (dir / "fehlt.sav").string();
  const auto result = runCli(dir, {"check", file});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Die Datei " + file + " kann nicht geöffnet werden.\n");
}

TEST(CliCheck, WrongUsageExitsWith2) {
  test::TempDir dir;
  const std::string file = (dir / "a.sav").string();
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"check"}, std::string("kestrion-cli: Datei fehlt\n") + Usage},
      {{"check", file, file}, std::string("kestrion-cli: zu viele Argumente\n") + Usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    const auto result = runCli(dir, c.args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

}  // namespace
}  // namespace kestrion::cli
