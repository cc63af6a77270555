#pragma once
// Runs the built kestrion-cli with its standard output and error going to
// files, and returns both with the exit code.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace kestrion::test {

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// The program under test: the built kestrion-cli, or the one KESTRION_CLI
// names (scripts/test points it at build/web/kestrion-cli, which runs the
// WebAssembly build under Node, to show that it behaves the same).
inline const char* cliPath() {
  const char* other = std::getenv("KESTRION_CLI");
  return other != nullptr && *other != '\0' ? other : KESTRION_CLI_PATH;
}

// The tool runs in the tests' environment without its locale variables, so it
// speaks German, plus the entries of locale ("LANG=en_US.UTF-8").
inline std::vector<std::string> cliEnvironment(const std::vector<std::string>& locale) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (name != "LANGUAGE" && name != "LC_ALL" && name != "LC_MESSAGES" && name != "LANG") {
      entries.push_back(text);
    }
  }
  entries.insert(entries.end(), locale.begin(), locale.end());
  return entries;
}

// workingDir: the folder the tool runs in (empty: the test's own).
inline CliResult runKestrionCli(const std::filesystem::path& outputDir,
                                const std::vector<std::string>& args,
                                const std::vector<std::string>& locale = {},
                                const std::filesystem::path& workingDir = {}) {
  const std::string outPath = (outputDir / "cli-stdout.txt").string();
  const std::string errPath = (outputDir / "cli-stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!workingDir.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  }
  std::vector<std::string> argStrings = {cliPath()};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = cliEnvironment(locale);
  std::vector<char*> envp;
  for (std::string& entry : envStrings) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  CliResult result;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, cliPath(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot run " << cliPath() << ": " << std::strerror(spawned);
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
  result.out = readFileText(outPath);
  result.err = readFileText(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return result;
}

}  // namespace kestrion::test
