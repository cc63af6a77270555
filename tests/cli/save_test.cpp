// kestrion-cli save and tohex, run as a program: byte-exact round trips of
// saved games and hex texts, the version option, the model's messages on
// standard error, and atomic writing.
//
// Input files are composed with the fixture builder (tools/fixture).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fixture/games.h"
#include "fixture/saved_game.h"
#include "fixture/writer.h"
#include "run_cli.h"
#include "support/test_support.h"

namespace kestrion::cli {
namespace {

using test::CliResult;

// Each test gets its own object and so two fresh folders. The captured output of the tool goes to
// logs, not dir, so files() lists only what the test and the tool itself put into dir.
class CliWrite : public ::testing::Test {
 protected:
  CliResult run(const std::vector<std::string>& args) {
    return test::runKestrionCli(logs.path(), args);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // Hands back the bytes it wrote, so that a test can compare the tool's output with exactly what
  // went in.
  std::vector<std::uint8_t> write(const std::string& name, const fixture::SavedGame& game) {
    std::vector<std::uint8_t> bytes = fixture::write(game).bytes;
    test::writeFileBytes(dir / name, bytes);
    return bytes;
  }
  // Tests compare the complete set of names, so a leftover temporary file or an unexpected backup
  // fails them too. Folders are listed by name but not entered.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  test::TempDir logs;
  test::TempDir dir;
};

TEST_F(CliWrite, SaveWritesTheSameBytes) {
  // The second pass finds the out.sav of the first and replaces it. The bytes of 92 and 93 are
  // compared separately, each with its own input.
  for (std::int32_t version : {92, 93}) {
    const auto bytes = write("in.sav", fixture::varied(version));
    const CliResult result = run({"save", path("in.sav"), path("out.sav")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(test::readFileBytes(dir / "out.sav"), bytes);
  }
}

TEST_F(CliWrite, HexTextSavesBackToTheSameBytes) {
  const auto bytes = write("in.sav", fixture::varied(93));
  CliResult result = run({"tohex", path("in.sav"), path("out.txt")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string text = test::readFileText(dir / "out.txt");
  // rfind with position 0 matches only at the start of the text, so this pins its first three
  // lines. 5D000000 is the version 93 with the low byte first (0x5D = 93).
  EXPECT_EQ(text.rfind("(LS_VER_) \r\n4C535F5645525F00\r\n5D000000\t\r\n", 0), 0u);

  result = run({"save", path("out.txt"), path("back.sav")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(test::readFileBytes(dir / "back.sav"), bytes);

  // A hex text exported again from the hex text is the same text.
  result = run({"tohex", path("out.txt"), path("again.txt")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(test::readFileText(dir / "again.txt"), text);

  // The same text saved by an editor as UTF-8 with a byte-order mark.
  test::writeFileText(dir / "bom.txt", "\xEF\xBB\xBF" + text);
  // The three bytes of the mark are not hex digits, so the reader has to skip them before
  // converting.
  result = run({"save", path("bom.txt"), path("bom.sav")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(test::readFileBytes(dir / "bom.sav"), bytes);
}

TEST_F(CliWrite, OutMayBeIn) {
  const auto bytes = write("game.sav", fixture::minimal(92));
  // IN must be read completely before OUT is replaced, since both are the same file here.
  const CliResult result = run({"save", path("game.sav"), path("game.sav")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(test::readFileBytes(dir / "game.sav"), bytes);
  // The file it replaced is kept as its backup.
  EXPECT_EQ(files(), (std::set<std::string>{"game.sav", "game.sav.bak"}));
  EXPECT_EQ(test::readFileBytes(dir / "game.sav.bak"), bytes);
}

TEST_F(CliWrite, UnknownVersionNeedsTheVersionOption) {
  fixture::SavedGame game = fixture::varied(93);
  // The file calls itself 94 while its parties are laid out as in 92, so the number alone does not
  // tell how to read it.
  game.version = 94;
  game.partyLayout = 92;
  const auto bytes = write("in.sav", game);

  CliResult result = run({"save", path("in.sav"), path("out.sav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Beim Lesen von LS_VER_ ist ein Fehler aufgetreten\n");
  EXPECT_EQ(files(), std::set<std::string>{"in.sav"});

  result = run({"save", "--version", "92", path("in.sav"), path("out.sav")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Equal bytes mean that --version only chooses the layout for reading: the number in the file
  // stays 94.
  EXPECT_EQ(test::readFileBytes(dir / "out.sav"), bytes);

  result = run({"tohex", "--version", "92", path("in.sav"), path("out.txt")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The hex text carries the 94 as well, so reading it back needs the option again.
  result = run({"save", "--version", "92", path("out.txt"), path("back.sav")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(test::readFileBytes(dir / "back.sav"), bytes);
}

TEST_F(CliWrite, UsageErrors) {
  write("in.sav", fixture::minimal(93));
  // The input is a valid save, so only the arguments can be at fault: an unsupported version, one
  // that is no number, an option without its value, too few or too many paths, and an unknown
  // option.
  const std::vector<std::vector<std::string>> calls = {
      {"save", "--version", "91", path("in.sav"), path("out.sav")},
      {"save", "--version", "abc", path("in.sav"), path("out.sav")},
      {"tohex", path("in.sav"), path("out.txt"), "--version"},
      {"save", path("in.sav")},
      {"tohex", path("in.sav"), path("a"), path("b")},
      {"save", "--force", path("in.sav"), path("out.sav")},
  };
  for (const auto& call : calls) {
    const CliResult result = run(call);
    // Wrong calls end with 2, whereas files that cannot be read or written end with 1.
    EXPECT_EQ(result.exitCode, 2) << call.back();
    EXPECT_NE(result.err.find("Aufruf:"), std::string::npos);
  }
  EXPECT_EQ(files(), std::set<std::string>{"in.sav"});
}

TEST_F(CliWrite, ModelMessagesThenTheReadingError) {
  fixture::SavedGame game = fixture::minimal(93);
  fixture::Party party = fixture::party(1, {fixture::hero("A")});
  // The party announces 13 actors but holds one. The count is refused against the limit of 12, and
  // that message comes before the general reading error.
  party.actorCount = 13;
  game.places.push_back(fixture::openAir(party));
  write("in.sav", game);
  const CliResult result = run({"save", path("in.sav"), path("out.sav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "13 Einträge sollen gelesen werden, erlaubt sind aber nur 12!\n"
            "Beim Lesen von LS_SPR_ ist ein Fehler aufgetreten\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.sav"));
}

TEST_F(CliWrite, BeepPrintsNothing) {
  fixture::SavedGame game = fixture::minimal(93);
  fixture::Party party = fixture::party(1, {fixture::hero("A")});
  // An actor with 0 hits does not stop the command: the file is written back unchanged and nothing
  // is printed.
  party.actors[0].hits = 0;
  game.places.push_back(fixture::openAir(party));
  const auto bytes = write("in.sav", game);
  const CliResult result = run({"save", path("in.sav"), path("out.sav")});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(test::readFileBytes(dir / "out.sav"), bytes);
}

TEST_F(CliWrite, NotASavedGame) {
  test::writeFileBytes(dir / "data.bin", {1, 0, 2, 3});
  // This text converts cleanly to three bytes that are no saved game, so it gets the same refusal
  // as binary data, not a conversion message. The umlauts in its name must come back intact in
  // that message.
  test::writeFileText(dir / "Grüße.txt", "00 01 02");
  CliResult result = run({"save", path("data.bin"), path("out.sav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, path("data.bin") + " ist keine LoM-Datei.\n");
  result = run({"tohex", path("Grüße.txt"), path("out.txt")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, path("Grüße.txt") + " ist keine LoM-Datei.\n");
  result = run({"save", path("fehlt.sav"), path("out.sav")});
  EXPECT_EQ(result.exitCode, 1);
  // Only the file name is checked here; the rest of the wording is left open.
  EXPECT_NE(result.err.find("fehlt.sav"), std::string::npos);
  // The refusal is all that is told, also where OUT could not be written.
  result = run({"save", path("data.bin"), path("fehlt/out.sav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, path("data.bin") + " ist keine LoM-Datei.\n");
  EXPECT_EQ(files(), (std::set<std::string>{"Grüße.txt", "data.bin"}));
}

TEST_F(CliWrite, MalformedHexTextGivesTheConversionMessage) {
  // Lines and columns count from 1. In "00 0" the lone digit is the fourth character, hence column
  // 4; an unclosed comment is reported where it opens, at column 1.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"(offen 00", "Stelle: Zeile 1, Spalte 1\nSchließendes Kommentarzeichen fehlt\n"},
      {"00 0", "Stelle: Zeile 1, Spalte 4\nZweite Hexziffer fehlt\n"},
      {"00 G1", "Stelle: Zeile 1, Spalte 4\n\"G\" ist keine Hexadezimalziffer\n"},
  };
  for (const auto& [text, message] : cases) {
    test::writeFileText(dir / "in.txt", text);
    // tohex is tried too because it also converts a hex text it is given instead of copying it.
    for (const char* command : {"save", "tohex"}) {
      const CliResult result = run({command, path("in.txt"), path("out")});
      EXPECT_EQ(result.exitCode, 1) << text;
      EXPECT_EQ(result.err, message);
    }
  }
  EXPECT_EQ(files(), std::set<std::string>{"in.txt"});
}

TEST_F(CliWrite, FailedWriteLeavesOutAsItWas) {
  write("in.sav", fixture::minimal(93));
  // OUT is a folder: the finished file cannot take its place.
  std::filesystem::create_directory(dir / "out");
  // The file inside shows whether the folder was emptied or replaced during the failed write.
  test::writeFileText(dir / "out" / "inside.txt", "bleibt");
  for (const char* command : {"save", "tohex"}) {
    const CliResult result = run({command, path("in.sav"), path("out")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.ends_with("Speichern mißlungen\n")) << result.err;
    // Neither a temporary file nor a backup may remain after the failure.
    EXPECT_EQ(files(), (std::set<std::string>{"in.sav", "out"}));
    EXPECT_EQ(test::readFileText(dir / "out" / "inside.txt"), "bleibt");
  }
  // A folder that does not exist.
  const CliResult result = run({"save", path("in.sav"), path("fehlt/out.sav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.err.ends_with("Speichern mißlungen\n")) << result.err;
}

}  // namespace
}  // namespace kestrion::cli
