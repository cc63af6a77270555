// kestrion-cli diff and find: the lines, their order and their escapes, the
// chunk lines, and the exit codes of grep and diff.
//
// The saved games are composed with the fixture builder; a changed game is
// the same description with the changed values, so that the expected chunk
// lines can be counted here byte by byte from the two files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "foundation/cp1252.h"
#include "run_cli.h"
#include "savegame/chunk_table.h"
#include "support/test_support.h"
#include "ui_core/sample_games.h"

namespace kestrion::test {
namespace {

using namespace foundation::literals;

const std::string PartyHeld = "Spieldaten\\Leben\\Parties\\Party Held";

// The "#" lines of two saved games, counted plainly: per chunk the differing
// positions over the common length plus the difference of the lengths, and
// the offset in a of the first difference.
std::string chunkLines(const fixture::Bytes& a, const fixture::Bytes& b) {
  savegame::ChunkOffsets offsetsA{};
  savegame::ChunkOffsets offsetsB{};
  EXPECT_EQ(savegame::LocateChunks(a, offsetsA), 0);
  EXPECT_EQ(savegame::LocateChunks(b, offsetsB), 0);
  std::string lines;
  for (std::size_t k = 0; k < offsetsA.size(); ++k) {
    const std::size_t startA = static_cast<std::size_t>(offsetsA[k]);
    const std::size_t startB = static_cast<std::size_t>(offsetsB[k]);
    const std::size_t endA = k + 1 < offsetsA.size() ? offsetsA[k + 1] : a.size();
    const std::size_t endB = k + 1 < offsetsB.size() ? offsetsB[k + 1] : b.size();
    const std::size_t lengthA = endA - startA;
    const std::size_t lengthB = endB - startB;
    const std::size_t common = std::min(lengthA, lengthB);
    std::size_t count = std::max(lengthA, lengthB) - common;
    std::size_t first = common;
    for (std::size_t i = common; i-- > 0;) {
      if (a[startA + i] != b[startB + i]) {
        ++count;
        first = i;
      }
    }
    if (count > 0) {
      lines += "# " + std::string(savegame::ChunkTable[k].TagText()) + "\t" +
               std::to_string(count) + "\t" + std::to_string(startA + first) + "\n";
    }
  }
  return lines;
}

class DiffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = sampleGame();
    writeFileBytes(dir_ / "a.sav", fixture::write(base_).bytes);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  // b.sav from a changed description; returns the expected chunk lines.
  std::string writeB(const fixture::SavedGame& changed) {
    const fixture::Bytes bytes = fixture::write(changed).bytes;
    writeFileBytes(dir_ / "b.sav", bytes);
    return chunkLines(fixture::write(base_).bytes, bytes);
  }
  CliResult run(const std::vector<std::string>& args) { return runKestrionCli(dir_.path(), args); }

  TempDir dir_;
  fixture::SavedGame base_;
};

fixture::Party& partyHeld(fixture::SavedGame& game) {
  return game.places[0].partyList.parties[0];
}

TEST_F(DiffTest, AGameEqualsItselfAndItsHexText) {
  ASSERT_EQ(run({"tohex", file("a.sav"), file("a.txt")}).exitCode, 0);
  for (const auto& [x, y] : std::vector<std::pair<std::string, std::string>>{
           {"a.sav", "a.sav"}, {"a.sav", "a.txt"}, {"a.txt", "a.sav"}}) {
    const CliResult result = run({"diff", file(x), file(y)});
    EXPECT_EQ(result.exitCode, 0) << x << " " << y;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
  }
}

// A round, a resource, a party's average (every unit's hits change with it)
// and the name of a hero who is not the first of the party: each changed row
// once, in tree order, and the chunks that hold them. set made b.
TEST_F(DiffTest, EditsOfSetShowAsTheirRowsAndTheirChunks) {
  const CliResult set =
      run({"set", file("a.sav"), file("b.sav"), "Spieldaten", "Runde", "6", "Spieldaten\\Leben",
           "Gold diese Runde", "999", PartyHeld, "Trefferdurchschnitt", "30",
           PartyHeld + "\\Tod: Magier", "Name", "Morgana"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  fixture::SavedGame changed = base_;
  changed.setRound(6);
  changed.players[0].setResource(0, 2, 999);
  for (fixture::Actor& actor : partyHeld(changed).actors) {
    actor.hits = 30;
    for (fixture::Fighter& fighter : actor.fighters) {
      fighter.hits = 30;
    }
  }
  partyHeld(changed).actors[2].hits = 90;  // the troop keeps the sum of its fighters
  fixture::setFixedText(partyHeld(changed).actors[1].name, "Morgana");
  ASSERT_EQ(readFileBytes(dir_ / "b.sav"), fixture::write(changed).bytes);
  const std::string chunks = chunkLines(fixture::write(base_).bytes, fixture::write(changed).bytes);

  const CliResult result = run({"diff", file("a.sav"), file("b.sav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "");
  const std::string troop = PartyHeld + "\\Tod: Dunkle Hellebarde";
  EXPECT_EQ(firstDifference("~ Spieldaten\tRunde\t5\t6\n"
                            "~ Spieldaten\\Leben\tGold diese Runde\t208\t999\n"
                            "~ Spieldaten\\Leben\\Parties\tTrefferdurchschnitt\t18\t17\n"
                            "~ Spieldaten\\Leben\\Parties\tTreffersumme\t304\t250\n"
                            "~ " +
                                PartyHeld +
                                "\tTrefferdurchschnitt\t34\t30\n"
                                "~ " +
                                PartyHeld +
                                "\tTreffersumme\t264\t210\n"
                                "~ " +
                                PartyHeld +
                                "\\Tod: Krieger\tTreffer\t40\t30\n"
                                "~ " +
                                PartyHeld +
                                "\\Tod: Magier\tName\tMerlin\tMorgana\n"
                                "~ " +
                                PartyHeld +
                                "\\Tod: Magier\tTreffer\t25\t30\n"
                                "~ " +
                                troop +
                                "\tTrefferdurchschnitt\t5\t30\n"
                                "~ " +
                                troop +
                                "\tTreffersumme\t99\t90\n"
                                "~ " +
                                troop +
                                "\\Einzelkämpfer[1]\tTreffer\t5\t30\n"
                                "~ " +
                                troop +
                                "\\Einzelkämpfer[2]\tTreffer\t5\t30\n"
                                "~ " +
                                troop +
                                "\\Einzelkämpfer[3]\tTreffer\t5\t30\n"
                                "~ " +
                                PartyHeld +
                                "\\Tod: Dieb\tTreffer\t40\t30\n"
                                "~ " +
                                PartyHeld + "\\Tod: Schiff\tTreffer\t60\t30\n" + chunks,
                            result.out),
            "");
  EXPECT_NE(chunks.find("# LS_SPR_\t"), std::string::npos);
  EXPECT_NE(chunks.find("# LS_GAME\t1\t"), std::string::npos);
  EXPECT_NE(chunks.find("# LS_PLR_\t2\t"), std::string::npos);
}

// The first hero's name is the party's caption: the party is another node.
TEST_F(DiffTest, RenamingThePartysFirstHeroRenamesItsNode) {
  const CliResult set =
      run({"set", file("a.sav"), file("b.sav"), PartyHeld + "\\Tod: Krieger", "Name", "Recke"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  fixture::SavedGame changed = base_;
  fixture::setFixedText(partyHeld(changed).actors[0].name, "Recke");
  const std::string chunks = writeB(changed);
  const CliResult result = run({"diff", file("a.sav"), file("b.sav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            "- " + PartyHeld + "\n+ Spieldaten\\Leben\\Parties\\Party Recke\n" + chunks);
}

TEST_F(DiffTest, ANodeOnlyInOneGame) {
  fixture::SavedGame changed = base_;
  changed.places.push_back(
      fixture::openAir(fixture::party(2, {fixture::hero("Neu", 1), fixture::troop(1, 7)})));
  const std::string chunks = writeB(changed);
  const CliResult forward = run({"diff", file("a.sav"), file("b.sav")});
  EXPECT_EQ(forward.exitCode, 1);
  // The player's sums over all parties change too.
  EXPECT_EQ(forward.out.substr(forward.out.find("\n+ ") + 1),
            "+ Spieldaten\\Leben\\Parties\\Party Neu\n" + chunks);
  EXPECT_EQ(forward.out.rfind("~ Spieldaten\\Leben\\Parties\tTrefferdurchschnitt\t", 0), 0u)
      << forward.out;
  const CliResult backward = run({"diff", file("b.sav"), file("a.sav")});
  EXPECT_EQ(backward.exitCode, 1);
  EXPECT_NE(backward.out.find("\n- Spieldaten\\Leben\\Parties\\Party Neu\n"), std::string::npos)
      << backward.out;
  EXPECT_EQ(backward.out.find("\n+ "), std::string::npos) << backward.out;
}

// A byte that no row shows is still a difference.
TEST_F(DiffTest, AByteOfTheMapShowsAsItsChunk) {
  fixture::SavedGame changed = base_;
  changed.map[1000] ^= 0x5A;
  writeB(changed);
  const CliResult result = run({"diff", file("a.sav"), file("b.sav")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            "# LS_MAP_\t1\t" + std::to_string(savegame::MapTagOffset + 8 + 1000) + "\n");
}

// Control characters in names are written as \xNN, so every field stays on
// its line and between its TABs.
TEST_F(DiffTest, ControlCharactersAreEscapedInFindAndDiff) {
  fixture::SavedGame tabbed = base_;
  fixture::setFixedText(partyHeld(tabbed).actors[1].name, "Mer\tlin\n");
  writeFileBytes(dir_ / "a.sav", fixture::write(tabbed).bytes);
  const CliResult found = run({"find", file("a.sav"), "LIN"});
  EXPECT_EQ(found.exitCode, 0);
  EXPECT_EQ(found.out, PartyHeld + "\\Tod: Magier\n");
  fixture::setFixedText(partyHeld(tabbed).actors[0].name, "A\x7F");
  writeFileBytes(dir_ / "b.sav", fixture::write(tabbed).bytes);
  const CliResult inPath = run({"find", file("b.sav"), "a\x7f"});
  EXPECT_EQ(inPath.out,
            "Spieldaten\\Leben\\Parties\\Party A\\x7F\n"
            "Spieldaten\\Leben\\Parties\\Party A\\x7F\\Tod: Krieger\n");
  const CliResult result = run({"diff", file("a.sav"), file("b.sav")});
  EXPECT_EQ(result.out.substr(0, result.out.find("\n# ")),
            "- " + PartyHeld + "\n+ Spieldaten\\Leben\\Parties\\Party A\\x7F");
  const CliResult magier = run({"diff", file("b.sav"), file("a.sav")});
  EXPECT_NE(magier.out.find("\n+ " + PartyHeld + "\n"), std::string::npos) << magier.out;

  fixture::SavedGame renamed = tabbed;
  fixture::setFixedText(partyHeld(renamed).actors[1].name, "X");
  writeFileBytes(dir_ / "c.sav", fixture::write(renamed).bytes);
  const CliResult name = run({"diff", file("b.sav"), file("c.sav")});
  EXPECT_EQ(name.out.substr(0, name.out.find('\n') + 1),
            "~ Spieldaten\\Leben\\Parties\\Party A\\x7F\\Tod: Magier\tName\tMer\\x09lin\\x0A\tX\n");
}

TEST_F(DiffTest, TheVersionOptionAppliesToBothGames) {
  fixture::SavedGame v94 = base_;
  v94.version = 94;
  v94.partyLayout = 93;
  writeFileBytes(dir_ / "a.sav", fixture::write(v94).bytes);
  fixture::SavedGame changed = v94;
  changed.setRound(8);
  writeB(changed);
  const CliResult chosen = run({"diff", "--version", "93", file("a.sav"), file("b.sav")});
  EXPECT_EQ(chosen.exitCode, 1) << chosen.err;
  EXPECT_EQ(chosen.out.substr(0, chosen.out.find('\n') + 1), "~ Spieldaten\tRunde\t5\t8\n");
  const CliResult refused = run({"diff", file("a.sav"), file("b.sav")});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.out, "");
}

TEST_F(DiffTest, UsageAndUnreadableFilesExitWithTwo) {
  writeFileText(dir_ / "text.txt", "kein Spielstand");
  struct Case {
    std::vector<std::string> args;
    std::string lastErrLine;  // empty: the usage text
  };
  const std::string missing = file("fehlt.sav");
  const std::vector<Case> cases = {
      {{"diff", file("a.sav")}, ""},
      {{"diff", file("a.sav"), file("a.sav"), file("a.sav")}, ""},
      {{"diff", "--no-backup", file("a.sav"), file("a.sav")}, ""},
      {{"diff", "--version", "91", file("a.sav"), file("a.sav")}, ""},
      {{"find", file("a.sav")}, ""},
      {{"find", "-x", file("a.sav"), "Held"}, ""},
      {{"diff", file("a.sav"), missing}, "Die Datei " + missing + " kann nicht geöffnet werden."},
      {{"diff", missing, file("a.sav")}, "Die Datei " + missing + " kann nicht geöffnet werden."},
      {{"diff", file("a.sav"), file("text.txt")}, "\"k\" ist keine Hexadezimalziffer"},
      {{"find", file("text.txt"), "Held"}, "\"k\" ist keine Hexadezimalziffer"},
  };
  for (const Case& c : cases) {
    const CliResult result = run(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.args[1];
    EXPECT_EQ(result.out, "");
    if (c.lastErrLine.empty()) {
      EXPECT_NE(result.err.find("\nAufruf:\n"), std::string::npos) << result.err;
    } else {
      const std::string err = result.err.substr(0, result.err.size() - 1);
      EXPECT_EQ(err.substr(err.rfind('\n') + 1), c.lastErrLine) << result.err;
    }
  }
}

TEST_F(DiffTest, FindPrintsTheNodesThatHoldTheText) {
  struct Case {
    std::string text;
    int exitCode;
    std::string out;
  };
  const Case cases[] = {
      // The hero, and his party, which is named after him.
      {"held", 0, PartyHeld + "\n" + PartyHeld + "\\Tod: Krieger\n"},
      // A hero who is not first in his party.
      {"MERLIN", 0, PartyHeld + "\\Tod: Magier\n"},
      // Case as Windows-1252 upper-cases it.
      {"DÖRF", 0, "Spieldaten\\Leben\\Städte\\Hauptstadt Ordnung\n"},
      {"Nirgendwo", 1, ""},
      {"", 1, ""},
      {"漢", 1, ""},
  };
  for (const Case& c : cases) {
    const CliResult result = run({"find", file("a.sav"), c.text});
    EXPECT_EQ(result.exitCode, c.exitCode) << c.text;
    EXPECT_EQ(result.out, c.out) << c.text;
    EXPECT_EQ(result.err, "") << c.text;
  }
  // Values are searched as the rows show them; "--" lets TEXT begin with "-".
  const CliResult fighters = run({"find", "--", file("a.sav"), "-"});
  EXPECT_EQ(fighters.exitCode, 1);
  const CliResult round = run({"find", file("a.sav"), "5"});
  EXPECT_EQ(round.out.substr(0, round.out.find('\n') + 1), "Spieldaten\n");
  // The last of the three fighters by its number.
  EXPECT_NE(round.out.find("\\Tod: Dunkle Hellebarde\\Einzelkämpfer[3]\n"), std::string::npos)
      << round.out;
}

}  // namespace
}  // namespace kestrion::test
