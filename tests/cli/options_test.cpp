// The options of every command: an argument that begins with "-" in the place
// of a file (IN, OUT, FILE, A, B, also NODE and ROW) is an option, and an
// unknown one a usage error, even where a file of that name exists; "--" ends
// the options in every command, so that such a file is named after it. A set
// VALUE and a find TEXT may begin with "-" where they stand.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "run_cli.h"
#include "support/test_support.h"

namespace kestrion::cli {
namespace {

class CliOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::uint8_t> game = fixture::write(fixture::minimal(93)).bytes;
    test::writeFileBytes(dir / "in.sav", game);
    // A game under the name of an option, in the folder the tool runs in.
    test::writeFileBytes(dir / "-f", game);
  }

  // Runs the tool in dir, with its output files in out.
  test::CliResult run(const std::vector<std::string>& args) {
    return test::runKestrionCli(out.path(), args, {}, dir.path());
  }

  std::set<std::string> files() const { return test::fileNames(dir.path()); }

  test::TempDir dir;
  test::TempDir out;
};

TEST_F(CliOptions, AnUnknownOptionInThePlaceOfAFileIsAUsageError) {
  const std::vector<std::vector<std::string>> calls = {
      {"check", "-f"},
      {"check", "-"},
      {"check", "--version", "93", "in.sav"},
      {"set", "-f", "out.sav", "Spieldaten", "Runde", "3"},
      {"set", "--bogus", "in.sav", "out.sav", "Spieldaten", "Runde", "3"},
      {"set", "in.sav", "-o", "Spieldaten", "Runde", "3"},
      {"set", "in.sav", "out.sav", "-x", "Runde", "3"},
      {"set", "in.sav", "out.sav", "Spieldaten", "-x", "3"},
      {"save", "-f", "out.sav"},
      {"tohex", "in.sav", "-o"},
      {"tree", "-f"},
      {"tree", "--no-backup", "in.sav"},
      {"find", "-f", "Runde"},
      {"find", "in.sav", "Runde", "-x"},
      {"diff", "in.sav", "-f"},
  };
  for (const std::vector<std::string>& call : calls) {
    std::string line;
    for (const std::string& arg : call) {
      line += arg + " ";
    }
    SCOPED_TRACE(line);
    const test::CliResult result = run(call);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("kestrion-cli: unbekannte Option \"", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("\nAufruf:\n"), std::string::npos) << result.err;
    EXPECT_EQ(files(), (std::set<std::string>{"-f", "in.sav"}));
  }
  const test::CliResult english =
      test::runKestrionCli(out.path(), {"--lang", "en", "check", "-f"}, {}, dir.path());
  EXPECT_EQ(english.exitCode, 2);
  EXPECT_EQ(english.err.substr(0, english.err.find('\n')), "kestrion-cli: unknown option \"-f\"");
}

// After "--" every argument is a name or a value; before it, the options of
// the command stand anywhere.
TEST_F(CliOptions, DoubleDashEndsTheOptionsInEveryCommand) {
  const test::CliResult check = run({"check", "--", "-f"});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.out.substr(0, check.out.find('\n')), "LS_VER_ 0");

  const test::CliResult save = run({"save", "--no-backup", "--", "-f", "-o"});
  EXPECT_EQ(save.exitCode, 0) << save.err;
  EXPECT_EQ(test::readFileBytes(dir / "-o"), test::readFileBytes(dir / "in.sav"));

  for (const std::vector<std::string>& call : std::vector<std::vector<std::string>>{
           {"tohex", "--", "in.sav", "-x.txt"},
           {"tree", "--", "-f"},
           {"tree", "--version", "93", "--", "in.sav"},
           {"diff", "--", "-f", "in.sav"},
           {"set", "--", "-f", "-s", "Spieldaten", "Runde", "4"},
       }) {
    const test::CliResult result = run(call);
    EXPECT_EQ(result.exitCode, 0) << call[0] << ": " << result.err;
  }
  EXPECT_EQ(files(), (std::set<std::string>{"-f", "-o", "-s", "-x.txt", "in.sav"}));
  const test::CliResult found = run({"find", "--", "-s", "Spieldaten"});
  EXPECT_EQ(found.exitCode, 0) << found.err;
  EXPECT_EQ(found.out, "Spieldaten\n");
  EXPECT_EQ(run({"tree", "-s"}).exitCode, 2);
  EXPECT_NE(run({"tree", "--", "-s"}).out.find("* Runde = 4\n"), std::string::npos);
}

// A VALUE of set and a TEXT of find may begin with "-" without "--".
TEST_F(CliOptions, AValueAndATextMayBeginWithADash) {
  const test::CliResult negative = run({"set", "in.sav", "out.sav", "Spieldaten", "Runde", "-3"});
  EXPECT_EQ(negative.exitCode, 1);
  EXPECT_EQ(negative.err.rfind("kestrion-cli: -3 liegt nicht zwischen", 0), 0u) << negative.err;

  const test::CliResult name = run({"find", "in.sav", "-Anna-"});
  EXPECT_EQ(name.exitCode, 1) << name.err;
  EXPECT_EQ(name.err, "");
  const test::CliResult dash = run({"find", "--version", "93", "in.sav", "-"});
  EXPECT_EQ(dash.exitCode, 1) << dash.err;
  EXPECT_EQ(dash.err, "");

  const test::CliResult second = run({"set", "in.sav", "out.sav", "Spieldaten", "Runde", "5",
                                      "--no-backup", "Spieldaten", "Runde", "-1"});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.err.rfind("kestrion-cli: -1 liegt nicht zwischen", 0), 0u) << second.err;
  EXPECT_EQ(files(), (std::set<std::string>{"-f", "in.sav"}));
}

}  // namespace
}  // namespace kestrion::cli
