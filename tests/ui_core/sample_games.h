#pragma once
// Saved games for the tree and command-line tests, composed with the fixture
// builder (tools/fixture), and loading them into a document.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixture/saved_game.h"
#include "fixture/writer.h"
#include "foundation/byte_stream.h"
#include "foundation/cp1252.h"
#include "savegame/chunk_table.h"
#include "savegame/document.h"
#include "support/test_support.h"

namespace kestrion::test {

/// Two players: number 2 (faith Leben, "Anna") with two cities and three
/// parties, and number 15 (no faith) without cities or parties. A party of
/// player 9, who does not exist, stands in a hut.
///
/// Parties of player 2, in file order:
///   in the city "Burg": the hero "Held" (Tod: Krieger), the magician "Merlin"
///     (Tod: Magier, mana 33), a troop of three fighters of 5 hit points (Tod:
///     Dunkle Hellebarde), a thief without name (Tod: Dieb), a ship;
///   on open terrain: no actors ("Leere Party");
///   in a great temple: a troop without fighters, then a hero without name.
inline fixture::SavedGame sampleGame(std::int32_t version = 93) {
  using namespace foundation::literals;
  fixture::SavedGame game;
  game.version = version;
  game.setRound(5);

  fixture::Player anna = fixture::player(2, 0, "Anna");
  anna.playerIndex2 = 7;
  int value = 1;
  for (int resource = 0; resource < 5; ++resource) {
    for (int round = -1; round <= 1; ++round) {
      anna.setResource(round, resource, 100 * resource + value++);
    }
  }
  game.players.push_back(anna);
  game.players.push_back(fixture::player(15, 3, "Niemand"));

  fixture::Actor troop = fixture::troop(3, 5);
  troop.hits = 99;  // a stored sum that disagrees with the fighters
  fixture::Party inCity =
      fixture::party(2, {fixture::hero("Held", 1), fixture::magician("Merlin", 33, 0), troop,
                         fixture::hero("", 2), fixture::ship()});
  fixture::Place burg = fixture::city("Burg", 4, 2, 1, inCity);
  burg.facilities[1].novizen = 7;
  burg.facilities[5].novizen = 12;
  game.places.push_back(burg);
  game.places.push_back(fixture::openAir(fixture::party(2)));
  game.places.push_back(
      fixture::hut(30, 5, fixture::party(2, {fixture::troop(0), fixture::hero("", 1)})));
  game.places.push_back(fixture::hut(29, 5, fixture::party(9, {fixture::hero("Fremd")})));
  game.places.push_back(fixture::city("Dörfchen"_ansi, 1, 2, 2));
  game.places.push_back(fixture::seven());
  return game;
}

/// One player (number 2, faith Tod) with the given number of cities, and one
/// party so that the tree goes on below "Städte".
inline fixture::SavedGame citiesGame(int cities) {
  fixture::SavedGame game;
  game.setRound(1);
  game.players.push_back(fixture::player(2, 1, "Viele"));
  for (int i = 0; i < cities; ++i) {
    game.places.push_back(fixture::city("Stadt " + std::to_string(i + 1), i, 2, 1));
  }
  game.places.push_back(fixture::openAir(fixture::party(2, {fixture::hero("Held")})));
  return game;
}

/// The saved game's bytes read into a new document; fails the test when the
/// file does not load.
inline std::unique_ptr<savegame::TLoM> loadGame(const foundation::Bytes& bytes,
                                                RecordingServices& services) {
  savegame::ChunkOffsets offsets{};
  EXPECT_EQ(savegame::LocateChunks(bytes, offsets), 0);
  foundation::MemoryStream stream(bytes);
  auto document = std::make_unique<savegame::TLoM>(services.services());
  EXPECT_EQ(document->LoadFromStream(stream, offsets), StatusOk);
  return document;
}

inline std::unique_ptr<savegame::TLoM> loadGame(const fixture::SavedGame& game,
                                                RecordingServices& services) {
  return loadGame(fixture::write(game).bytes, services);
}

}  // namespace kestrion::test
