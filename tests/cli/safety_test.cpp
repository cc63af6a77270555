// kestrion-cli's safety net: the backup of an OUT that save, tohex and set
// replace (none with --no-backup or for a new OUT), and the refusal of a
// saved game of the Special Edition by check and every loading command.
//
// Input files are composed with the fixture builder (tools/fixture).

#include <gtest/gtest.h>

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

namespace fs = std::filesystem;

class CliSafety : public ::testing::Test {
 protected:
  test::CliResult run(const std::vector<std::string>& args) {
    return test::runKestrionCli(logs.path(), args);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  test::TempDir logs;
  test::TempDir dir;
};

struct WriteCommand {
  const char* name;
  std::vector<std::string> before;  // the command word (and options)
  std::vector<std::string> after;   // arguments after IN OUT
};

const std::vector<WriteCommand>& writeCommands() {
  static const std::vector<WriteCommand> commands = {
      {"save", {"save"}, {}},
      {"tohex", {"tohex"}, {}},
      {"set", {"set"}, {"Spieldaten", "Runde", "42"}},
  };
  return commands;
}

std::vector<std::string> argsOf(const WriteCommand& command, const std::string& in,
                                const std::string& out, bool noBackup) {
  std::vector<std::string> args = command.before;
  if (noBackup) {
    args.emplace_back("--no-backup");
  }
  args.push_back(in);
  args.push_back(out);
  args.insert(args.end(), command.after.begin(), command.after.end());
  return args;
}

TEST_F(CliSafety, EveryWritingCommandKeepsABackupOfTheOutItReplaces) {
  const auto game = fixture::write(fixture::minimal()).bytes;
  test::writeFileBytes(dir / "in.sav", game);
  for (const WriteCommand& command : writeCommands()) {
    SCOPED_TRACE(command.name);
    test::writeFileText(dir / "out.sav", "old 1");
    auto result = run(argsOf(command, path("in.sav"), path("out.sav"), false));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::readFileText(dir / "out.sav.bak"), "old 1");
    const auto written = test::readFileBytes(dir / "out.sav");

    // Each run is a session of its own: the next one keeps a backup too, and
    // the first moves on.
    result = run(argsOf(command, path("in.sav"), path("out.sav"), false));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::readFileBytes(dir / "out.sav.bak"), written);
    EXPECT_EQ(test::readFileText(dir / "out.sav.bak2"), "old 1");
    EXPECT_EQ(files(), (std::set<std::string>{"in.sav", "out.sav", "out.sav.bak", "out.sav.bak2"}));
    for (const char* name : {"out.sav", "out.sav.bak", "out.sav.bak2"}) {
      fs::remove(dir / name);
    }
  }
}

TEST_F(CliSafety, NoBackupWithTheOptionOrForANewOut) {
  test::writeFileBytes(dir / "in.sav", fixture::write(fixture::minimal()).bytes);
  for (const WriteCommand& command : writeCommands()) {
    SCOPED_TRACE(command.name);
    auto result = run(argsOf(command, path("in.sav"), path("new.sav"), false));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(files(), (std::set<std::string>{"in.sav", "new.sav"}));

    test::writeFileText(dir / "out.sav", "old");
    result = run(argsOf(command, path("in.sav"), path("out.sav"), true));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(test::readFileText(dir / "out.sav"), "old");
    EXPECT_EQ(files(), (std::set<std::string>{"in.sav", "new.sav", "out.sav"}));
    fs::remove(dir / "new.sav");
    fs::remove(dir / "out.sav");
  }
  // set takes the option anywhere before "--", also between its triples.
  test::writeFileText(dir / "out.sav", "old");
  const auto result = run({"set", path("in.sav"), path("out.sav"), "Spieldaten", "Runde", "7",
                           "--no-backup", "Spieldaten", "Runde", "8"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(files(), (std::set<std::string>{"in.sav", "out.sav"}));
}

TEST_F(CliSafety, SpecialEditionSavesAreRefusedWithTheirVersion) {
  test::writeFileBytes(dir / "Spiel1.sav", fixture::specialEdition(111));
  const std::string file = path("Spiel1.sav");
  const std::string message =
      file +
      " ist ein Spielstand der Special Edition (Version 111); diese Spielstände kann Kestrion "
      "nicht bearbeiten.\n";
  const std::vector<std::vector<std::string>> commands = {
      {"check", file},
      {"tree", file},
      {"save", file, path("out.sav")},
      {"tohex", file, path("out.txt")},
      {"set", file, path("out.sav"), "Spieldaten", "Runde", "1"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args.front());
    const auto result = run(args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, message);
  }
  EXPECT_EQ(files(), std::set<std::string>{"Spiel1.sav"});

  // Below version 108 the same layout is no Special Edition save.
  test::writeFileBytes(dir / "alt.sav", fixture::specialEdition(107));
  const auto result = run({"check", path("alt.sav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, path("alt.sav") + " ist keine LoM-Datei.\n");
}

}  // namespace
}  // namespace kestrion::cli
