// kestrion-cli tree on composed saved games, compared with the dump that the
// fixture oracle (tools/fixture/tree_oracle.h) computes on its own from the
// same game description.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixture/games.h"
#include "fixture/hex_oracle.h"
#include "fixture/tree_oracle.h"
#include "fixture/writer.h"
#include "foundation/cp1252.h"
#include "run_cli.h"
#include "support/test_support.h"

namespace kestrion::test {
namespace {

using namespace foundation::literals;

using test::firstDifference;

/// The shapes the tree must get right beyond the ready-made games: a player
/// with 8 cities, one with 9 (message, no cities shown), player 15 without
/// faith, a player without parties, an empty party, a party of nobody, a troop
/// without fighters, a troop before a named hero, and a building whose header
/// says 3 (no city for that).
fixture::SavedGame shapesGame() {
  using namespace fixture;
  SavedGame game = minimal(92);
  game.places.clear();
  game.setRound(44);
  // Player 1: seven cities here and "Mitte" below make 8.
  for (int i = 0; i < 7; ++i) {
    Place each = city("Acht " + std::to_string(i), i, 1, i % 8);
    each.facilities[static_cast<std::size_t>(i)].novizen = 10 + i;
    game.places.push_back(each);
  }
  for (int i = 0; i < 9; ++i) {
    game.places.push_back(city("Neun " + std::to_string(i), 1, 2, 2));
  }
  Actor emptyTroop = troop(0, 0, 45);
  emptyTroop.hits = 7;
  Actor odd = troop(3, 1, 87);
  odd.fighters[2].hits = 2;  // 4 / 3 rounds to 1
  game.places.push_back(openAir(party(1, {emptyTroop, magician("Kalt (Eis)"_ansi, 33, 98), odd})));
  game.places.push_back(city("Mitte", 2, 1, 3, party(1, {troop(1, 5, 101), hero("Zweiter", 99)})));
  game.places.push_back(hut(1, 2, party(15, {})));
  game.places.push_back(building(14, 5, party(99, {creature(50)})));
  Place fake = building(10, 1);
  fake.header[0] = 3;          // the header says city,
  fake.building.after[4] = 1;  // and offset 40 names player 1, who would have 9
  game.places.push_back(fake);
  game.places.push_back(seven());

  game.players = {player(1, 3, "Acht (8)"), player(2, 2, "Neun"), player(15, 5, "Niemand"),
                  player(6, 6, "Ohne Parties")};
  game.players[0].kult2 = 7;
  game.players[0].playerIndex2 = 21;
  game.players[1].setResource(1, 3, 65536);
  game.players[1].setResource(-1, 1, -3);
  return game;
}

/// Type codes in front of places that differ from the places' own headers:
/// the place is what its code says, whatever its header holds.
fixture::SavedGame codesGame() {
  fixture::SavedGame game = fixture::varied(92);
  game.places[1].header[0] = 3;  // a great temple whose header says city
  game.places[4].header[0] = 1;  // a mage tower whose header says hut
  game.places[9].header[0] = 5;  // a city of player 0 whose header says 5
  game.places[0].partyList.parties[0].objectType = 4;
  return game;
}

struct TreeCase {
  const char* name;
  fixture::SavedGame game;
  const char* messages;  // UTF-8, one line each
};

std::vector<TreeCase> treeCases() {
  return {{"minimal", fixture::minimal(93), ""},
          {"varied92", fixture::varied(92), ""},
          {"varied93", fixture::varied(93), ""},
          {"demo93", fixture::demo(93), ""},
          {"codes", codesGame(), ""},
          {"shapes", shapesGame(), "Spieler 2 hat 9 Hauptstädte. Vorgang abgebrochen!\n"}};
}

TEST(OracleTree, TreeOfSavedGameIsTheOraclesDump) {
  TempDir dir;
  for (const TreeCase& c : treeCases()) {
    SCOPED_TRACE(c.name);
    const auto file = dir / (std::string(c.name) + ".sav");
    writeFileBytes(file, fixture::write(c.game).bytes);
    const CliResult result = runKestrionCli(dir.path(), {"tree", file.string()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, c.messages);
    const std::string difference = firstDifference(fixture::expectedTreeDump(c.game), result.out);
    EXPECT_TRUE(difference.empty()) << difference;
  }
}

// The oracle's hex text read as input gives the same tree.
TEST(OracleTree, TreeOfHexTextIsTheOraclesDump) {
  TempDir dir;
  const fixture::SavedGame game = fixture::varied(93);
  const auto file = dir / "varied.txt";
  writeFileText(file, fixture::expectedHexText(game));
  const CliResult result = runKestrionCli(dir.path(), {"tree", file.string()});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  const std::string difference = firstDifference(fixture::expectedTreeDump(game), result.out);
  EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace
}  // namespace kestrion::test
