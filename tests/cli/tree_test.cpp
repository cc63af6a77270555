// kestrion-cli tree: the document tree as indented UTF-8 lines, rows right
// after their node.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "foundation/cp1252.h"
#include "run_cli.h"
#include "support/test_support.h"
#include "ui_core/sample_games.h"

namespace kestrion::test {
namespace {

using namespace foundation::literals;

// Player 3 (faith Feuer, "Jörg") without cities; on open terrain his party of
// a magician and a troop of two fighters. The party's hit average is
// (25 + 4) / 2 = 14.5, shown as the even 14.
fixture::SavedGame feuerGame() {
  fixture::SavedGame game;
  // Set by hand because the fixture's default is another: GameWithoutPlayers leaves it alone and
  // its tree shows 93.
  game.version = 92;
  game.setRound(2);
  game.players.push_back(fixture::player(3, 4, "Jörg"_ansi));
  game.places.push_back(fixture::openAir(
      fixture::party(3, {fixture::magician("Zoë"_ansi, 12, 56), fixture::troop(2, 4, 59)})));
  return game;
}

// The sum counts every fighter, 25 + 2 * 4 = 33, while the averages count the troop once: hits (25
// + 4) / 2 and mobility (12 + 10) / 2 = 11. A node's rows stand one step of two spaces deeper than
// the node and come before its child nodes, which share that indent. The text ends with a line
// break, which belongs to the expected output.
const char* const FeuerTree = R"(Spieldaten
  * Version = 92
  * Runde = 2
  Feuer
    * Name = Jörg
    - Index = 3
    - Index 2 = 3
    * Bier Vorrunde = 0
    * Bier diese Runde = 0
    * Bier nächste Runde = 0
    * Kristalle Vorrunde = 0
    * Kristalle diese Runde = 0
    * Kristalle nächste Runde = 0
    * Gold Vorrunde = 0
    * Gold diese Runde = 0
    * Gold nächste Runde = 0
    * Ruhm Vorrunde = 0
    * Ruhm diese Runde = 0
    * Ruhm nächste Runde = 0
    Städte
    Parties
      * Trefferdurchschnitt = 14
      - Treffersumme = 33
      * Beweglichkeitsdurchschnitt = 11
      Party Zoë
        - Standort = offenes Gelände
        * Trefferdurchschnitt = 14
        - Treffersumme = 33
        * Beweglichkeitsdurchschnitt = 11
        Feuer: Magierin
          * Name = Zoë
          * Beweglichkeit = 12
          * Level = 3
          * Treffer = 25
          * Mana = 12
        Feuer: Flammerberserker
          * Beweglichkeit = 10
          * Level = 1
          * Trefferdurchschnitt = 4
          - Treffersumme = 8
          Einzelkämpfer
            * Treffer = 4
          Einzelkämpfer
            * Treffer = 4
)";

TEST(TreeCommandTest, PrintsNodesAndRowsInPreOrder) {
  TempDir dir;
  writeFileBytes(dir / "feuer.sav", fixture::write(feuerGame()).bytes);
  const CliResult result = runKestrionCli(dir.path(), {"tree", (dir / "feuer.sav").string()});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  // Compares the whole text, so a changed order, indent, marker or final line break fails as
  // surely as a wrong value.
  EXPECT_EQ(result.out, FeuerTree);
}

TEST(TreeCommandTest, GameWithoutPlayers) {
  TempDir dir;
  fixture::SavedGame game;
  game.setRound(1);
  game.places.push_back(fixture::seven());
  writeFileBytes(dir / "leer.sav", fixture::write(game).bytes);
  const CliResult result = runKestrionCli(dir.path(), {"tree", (dir / "leer.sav").string()});
  EXPECT_EQ(result.exitCode, 0);
  // Without players the root has its two rows and no child nodes; the place in the save adds no
  // line of its own.
  EXPECT_EQ(result.out, "Spieldaten\n  * Version = 93\n  * Runde = 1\n");
}

TEST(TreeCommandTest, MessagesWhileBuildingGoToTheErrorStream) {
  TempDir dir;
  writeFileBytes(dir / "staedte.sav", fixture::write(citiesGame(9)).bytes);
  const CliResult result = runKestrionCli(dir.path(), {"tree", (dir / "staedte.sav").string()});
  EXPECT_EQ(result.exitCode, 0);
  // The message does not make the command fail: the exit code stays 0 and the tree is still
  // printed.
  EXPECT_EQ(result.err, "Spieler 2 hat 9 Hauptstädte. Vorgang abgebrochen!\n");
  // The line breaks on both sides pin a whole line, here a node one level below the root.
  EXPECT_NE(result.out.find("\n  Tod\n"), std::string::npos);
  // "Parties" follows "Städte" directly and at the same depth, so none of the nine cities got a
  // node.
  EXPECT_NE(result.out.find("\n    Städte\n    Parties\n"), std::string::npos);
}

TEST(TreeCommandTest, UnknownVersionIsReadWithTheVersionOption) {
  TempDir dir;
  fixture::SavedGame game = feuerGame();
  game.version = 94;
  // Keeps the parties in the form of version 92, so that the number 94 is all that is unknown
  // about this save.
  game.partyLayout = 92;
  writeFileBytes(dir / "v94.sav", fixture::write(game).bytes);
  const CliResult chosen =
      runKestrionCli(dir.path(), {"tree", "--version", "92", (dir / "v94.sav").string()});
  EXPECT_EQ(chosen.exitCode, 0);
  std::string expected = FeuerTree;
  // The tree shows the version stored in the file, not the one chosen for reading. The 12 is the
  // length of "Version = 92".
  expected.replace(expected.find("Version = 92"), 12, "Version = 94");
  EXPECT_EQ(chosen.out, expected);

  // The same file without the option: refused with exit code 1 and nothing on the output stream,
  // not even the beginning of a tree.
  const CliResult refused = runKestrionCli(dir.path(), {"tree", (dir / "v94.sav").string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_FALSE(refused.err.empty());
}

TEST(TreeCommandTest, EveryKindOfPlaceAndActor) {
  TempDir dir;
  for (const std::int32_t version : {92, 93}) {
    SCOPED_TRACE(version);
    writeFileBytes(dir / "varied.sav", fixture::write(fixture::varied(version)).bytes);
    const CliResult result = runKestrionCli(dir.path(), {"tree", (dir / "varied.sav").string()});
    EXPECT_EQ(result.exitCode, 0);
    // rfind with position 0 looks at the start of the text only, so this is a test for a prefix.
    EXPECT_EQ(result.out.rfind("Spieldaten\n  * Version = ", 0), 0U);
    // Valid UTF-8 of Windows-1252 characters only, one node or row a line.
    EXPECT_TRUE(foundation::isCp1252Representable(result.out));
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t indent = line.find_first_not_of(' ');
      // An empty line or one of spaces only has no first other character and ends the test here,
      // before npos could be taken for an indent.
      ASSERT_NE(indent, std::string::npos) << line;
      EXPECT_EQ(indent % 2, 0U) << line;
    }
  }
}

TEST(TreeCommandTest, BadInputAndUsage) {
  TempDir dir;
  writeFileText(dir / "text.txt", "kein Spielstand");
  const CliResult bad = runKestrionCli(dir.path(), {"tree", (dir / "text.txt").string()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_FALSE(bad.err.empty());

  // Wrong usage gives 2, unlike the 1 for a file that cannot be read. Neither "a" nor "b" exists,
  // so the count of arguments must decide before a file is opened.
  EXPECT_EQ(runKestrionCli(dir.path(), {"tree"}).exitCode, 2);
  EXPECT_EQ(runKestrionCli(dir.path(), {"tree", "a", "b"}).exitCode, 2);
}

}  // namespace
}  // namespace kestrion::test
