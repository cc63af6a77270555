// Load -> save -> compare bytes, and hex export -> import -> save -> compare,
// for the fixture builder's games in both versions.

#include <gtest/gtest.h>

#include <string>

#include "core_test_support.h"
#include "fixture/actor_types.h"
#include "fixture/games.h"
#include "fixture/writer.h"
#include "savegame/fixed_chunks.h"
#include "savegame/object_list.h"
#include "savegame/players.h"

namespace kestrion::savegame {
namespace {

using test::CoreDocument;

// Builds games with the fixture code, loads the written bytes into a document and expects saving
// to give back exactly those bytes, so that a field lost or changed between load and save shows as
// a difference. The parameterised test also carries the hex text through a second document. A test
// with one dense game aims at the limits of the records, and a last one at sheer size, in binary
// form only. The fixture's bytes are the reference throughout, never a file on disk.
struct GameCase {
  const char* name;
  fixture::SavedGame (*make)(std::int32_t);
  std::int32_t version;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of GameCase; without it a failure would print the struct as raw bytes.
void PrintTo(const GameCase& c, std::ostream* out) {
  *out << c.name;
}

class RoundTrip : public ::testing::TestWithParam<GameCase> {};

TEST_P(RoundTrip, SavedGameAndHexTextGiveTheSameBytes) {
  const GameCase& c = GetParam();
  const foundation::Bytes bytes = fixture::write(c.make(c.version)).bytes;

  CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
  EXPECT_EQ(doc.document.Version(), c.version);
  EXPECT_TRUE(doc.services.messages.empty());
  EXPECT_EQ(test::saveImage(doc.document), bytes);

  // Starts as an error, so a saveHex that never sets the status fails the assertion.
  Status status = StatusError;
  const std::string text = test::saveHex(doc.document, &status);
  ASSERT_EQ(status, StatusOk);

  // Read the hex text the way a hex file is opened: check the image, then
  // read from the hex stream.
  auto hex = hexfile::THexFileStream::FromText(nullptr, text);
  // LocateChunks fills these and returns 0 on success; the load from the hex stream relies on
  // them, hence the ASSERT.
  ChunkOffsets offsets{};
  ASSERT_EQ(LocateChunks(hex->Image(), offsets), 0);
  // A fresh document, so nothing left from the first load can hide a value that the hex text
  // dropped.
  CoreDocument fromHex;
  ASSERT_EQ(fromHex.document.LoadFromStream(*hex, offsets), StatusOk);
  EXPECT_EQ(test::saveImage(fromHex.document), bytes);
  EXPECT_EQ(test::saveHex(fromHex.document), text);
}

// GoogleTest accepts only unique names of letters, digits and underscores here, so a new case
// needs such a name.
INSTANTIATE_TEST_SUITE_P(Games, RoundTrip,
                         ::testing::Values(GameCase{"minimal92", fixture::minimal, 92},
                                           GameCase{"minimal93", fixture::minimal, 93},
                                           GameCase{"varied92", fixture::varied, 92},
                                           GameCase{"varied93", fixture::varied, 93},
                                           GameCase{"demo93", fixture::demo, 93}),
                         [](const auto& param) { return std::string(param.param.name); });

/// Every actor type 0 to 119 (12 per party), troops of 0 to 3 fighters, full
/// property and artifact lists, the largest AddData, every kind of place,
/// nine players with six-lists and names filling their fields, empty game and
/// alarm records.
fixture::SavedGame everything(std::int32_t version) {
  fixture::SavedGame game;
  game.version = version;
  game.fillPatterns(3);
  std::uint8_t fill = 1;
  // The counter is captured by reference and runs on across calls, so neighbouring records differ
  // and swapped ones change the bytes. Being unsigned, it goes from 255 back to 0.
  auto properties = [&fill](std::size_t count) {
    std::vector<fixture::PropertyRecord> records(count);
    for (auto& record : records) {
      record.fill(fill++);
    }
    return records;
  };
  std::vector<fixture::Party> parties;
  for (std::int32_t type = 0; type < 120; ++type) {
    // Type 0 opens the first party, so parties.back() below is valid. The 120 types make ten
    // parties; the last gets 15 instead of 9.
    if (type % 12 == 0) {
      parties.push_back(fixture::party(type / 12 == 9 ? 15 : type / 12));
    }
    fixture::Actor actor;
    actor.actorType = type;
    actor.hits = 10 + type;
    actor.movement = type % 7;
    actor.level = type % 5;
    actor.mana = type;
    actor.setName(std::string(35, static_cast<char>('A' + type % 26)));
    if (fixture::hasFighters(type)) {
      // For a type with fighters, type 7 gives 7 % 4 = 3 of them, holding 0, 1 and 2 property
      // records.
      for (int i = 0; i < type % 4; ++i) {
        actor.fighters.push_back(
            fixture::Fighter{5 + i, properties(static_cast<std::size_t>(i)), {}});
      }
      actor.tailValue = type;
    } else {
      actor.properties = properties(type == 1 ? 50 : 1);
    }
    actor.artifacts.resize(type == 2 ? 15 : 0);
    parties.back().actors.push_back(actor);
  }
  // Has to be set before the places below are built from these parties.
  parties[0].addData.assign(10000, 0x5A);
  parties[1].addData.assign(7, 0x01);

  game.places.push_back(fixture::seven());
  game.places.push_back(fixture::openAir(parties[0]));
  game.places.push_back(fixture::hut(30, 2, parties[1]));
  game.places.push_back(fixture::hut(1, 3));
  game.places.push_back(fixture::building(9, 1, parties[2]));
  game.places.push_back(fixture::building(10, 2, parties[3]));
  game.places.push_back(fixture::building(12, 3));
  game.places.push_back(fixture::building(14, 4, parties[4]));
  game.places.push_back(fixture::city(std::string(28, 'C'), 3, 0, 0, parties[5]));
  game.places.push_back(fixture::city("Niemandsstadt", 1, 42, 1));
  // Parties 0 to 5 are placed above; 6 to 9 add four places to those ten, the 14 the test expects.
  for (std::size_t i = 6; i < parties.size(); ++i) {
    game.places.push_back(fixture::openAir(parties[i]));
  }
  for (std::int32_t i = 0; i < 9; ++i) {
    fixture::Player player =
        fixture::player(i == 8 ? 15 : i, i % 8, std::string(31, static_cast<char>('a' + i)));
    // Lengths run from 0 to 24 in steps of three, so the empty list is covered too.
    player.sixList.resize(static_cast<std::size_t>(i * 3));
    game.players.push_back(player);
  }
  game.game.clear();
  game.alarm.clear();
  return game;
}

TEST(RoundTripEverything, EveryActorTypeAndPlaceInBothVersions) {
  for (std::int32_t version : {92, 93}) {
    SCOPED_TRACE(version);
    const foundation::Bytes bytes = fixture::write(everything(version)).bytes;
    CoreDocument doc;
    // A failed ASSERT leaves the whole test, so if 92 does not load, 93 is not tried.
    ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
    EXPECT_EQ(doc.document.Spr().Count(), 14);
    EXPECT_EQ(doc.document.Plr().Count(), 9);
    // Player 4 was named with 31 times 'a' + 4, which is 'e'.
    EXPECT_EQ(doc.document.GetPlayer(4)->GetName(), std::string(31, 'e'));
    EXPECT_EQ(doc.document.Game().GetRound(), 0);
    EXPECT_EQ(test::saveImage(doc.document), bytes);
    const std::string text = test::saveHex(doc.document);
    EXPECT_EQ(test::hexImage(text), bytes);
  }
}

TEST(RoundTripLargest, TenThousandPlacesAndNinePlayers) {
  // Tens of megabytes: the binary form only, the hex form is covered above.
  const foundation::Bytes bytes = fixture::write(fixture::largest(92)).bytes;
  CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
  EXPECT_EQ(doc.document.Spr().Count(), 10000);
  EXPECT_EQ(doc.document.Plr().Count(), 9);
  EXPECT_EQ(test::saveImage(doc.document), bytes);
}

}  // namespace
}  // namespace kestrion::savegame
