// The players chunk: reading up to the end marker, the limit of nine, names,
// resources, faiths, and the exact hex text of a player entry.
//
// Player entries are composed with the fixture builder (tools/fixture), which
// writes them byte by byte independently of the model.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "fixture/games.h"
#include "fixture/saved_game.h"
#include "fixture/writer.h"
#include "foundation/cp1252.h"
#include "savegame/parties.h"
#include "savegame/places.h"
#include "savegame/players.h"

namespace kestrion::savegame {
namespace {

using namespace foundation::literals;
using test::CoreDocument;

// Joins the entries and closes them with -1, which stands where the index of a further player
// would. Leaving the marker out lets a test see what stops the reading without it.
foundation::Bytes chunkOf(const std::vector<fixture::Player>& players, bool endMarker = true) {
  foundation::Bytes bytes;
  for (const fixture::Player& player : players) {
    fixture::appendPlayer(bytes, player);
  }
  if (endMarker) {
    fixture::appendInt32(bytes, -1);
  }
  return bytes;
}

// Fills the record on both sides of the name with patterns and leaves the name field as the
// builder wrote it. The cast keeps the low byte, so at i = 40 the value 281 becomes 25. The second
// index and second faith differ from the first, so reading one in place of the other shows.
fixture::Player patterned(std::int32_t index, std::int32_t kult, std::string_view name) {
  fixture::Player player = fixture::player(index, kult, name);
  for (std::size_t i = 0; i < fixture::kPlayerNameOffset; ++i) {
    player.record[i] = static_cast<std::uint8_t>(i * 7 + 1);
  }
  for (std::size_t i = fixture::kPlayerNameOffset + fixture::kPlayerNameSize;
       i < fixture::kPlayerRecordSize; ++i) {
    player.record[i] = static_cast<std::uint8_t>(i * 3);
  }
  player.playerIndex2 = index + 100;
  player.kult2 = kult + 1;
  return player;
}

TEST(TLS_PLR, EndMarkerAloneIsAnEmptyList) {
  CoreDocument doc;
  foundation::MemoryStream stream(chunkOf({}));
  EXPECT_EQ(doc.document.Plr().ReadFromStream(stream), StatusOk);
  EXPECT_EQ(doc.document.Plr().Count(), 0);
  EXPECT_EQ(doc.document.Plr().FindPlayer(0), nullptr);
  foundation::MemoryStream out;
  EXPECT_EQ(doc.document.Plr().WriteToStream(out), StatusOk);
  EXPECT_EQ(out.bytes(), (foundation::Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(TLS_PLR, NinePlayersReadAndWriteBackByteForByte) {
  std::vector<fixture::Player> players;
  for (std::int32_t i = 0; i < 9; ++i) {
    // The ninth player gets index 15 instead of 8, so that position and index differ. FindPlayer
    // goes by the index: 15 finds the entry at position 8, and 8 finds nothing.
    fixture::Player player = patterned(i == 8 ? 15 : i, i % 8, "Spieler " + std::to_string(i));
    player.sixList.resize(static_cast<std::size_t>(i * 11));
    for (std::size_t r = 0; r < player.sixList.size(); ++r) {
      player.sixList[r].fill(static_cast<std::uint8_t>(r + i));
    }
    players.push_back(player);
  }
  // Raises one list from 33 records to 100, the largest count accepted.
  players[3].sixList.resize(100);
  const foundation::Bytes bytes = chunkOf(players);
  CoreDocument doc;
  foundation::MemoryStream stream(bytes);
  ASSERT_EQ(doc.document.Plr().ReadFromStream(stream), StatusOk);
  EXPECT_TRUE(doc.services.messages.empty());
  ASSERT_EQ(doc.document.Plr().Count(), 9);
  // The end marker must be used up as well; otherwise the next chunk of the save would begin four
  // bytes too early.
  EXPECT_EQ(stream.position(), static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(doc.document.GetPlayer(3)->SixList()->Count(), 100);
  EXPECT_EQ(doc.document.Plr().FindPlayer(15), doc.document.GetPlayer(8));
  EXPECT_EQ(doc.document.Plr().FindPlayer(8), nullptr);

  foundation::MemoryStream out;
  EXPECT_EQ(doc.document.Plr().WriteToStream(out), StatusOk);
  EXPECT_EQ(out.bytes(), bytes);
}

TEST(TLS_PLR, TenPlayersWithoutEndMarkerAreRefused) {
  std::vector<fixture::Player> players;
  for (std::int32_t i = 0; i < 10; ++i) {
    players.push_back(fixture::player(i, 0, "X"));
  }
  CoreDocument doc;
  // The marker is left out so that the limit alone has to end the reading. Nine entries are
  // accepted above; the tenth is an error and not silently dropped.
  foundation::MemoryStream stream(chunkOf(players, false));
  EXPECT_EQ(doc.document.Plr().ReadFromStream(stream), StatusError);
  EXPECT_EQ(doc.services.messages, std::vector<std::string>{"Fehler: Mehr als 9 Spieler gelesen!"});
}

TEST(TLS_PLR, RereadingEmptiesTheListFirst) {
  CoreDocument doc;
  const foundation::Bytes bytes = chunkOf({fixture::player(1, 1, "A"), fixture::player(2, 2, "B")});
  for (int i = 0; i < 2; ++i) {
    // Each round reads the same two entries through a fresh stream. Without emptying the list
    // first, the second round would leave four.
    foundation::MemoryStream stream(bytes);
    ASSERT_EQ(doc.document.Plr().ReadFromStream(stream), StatusOk);
  }
  EXPECT_EQ(doc.document.Plr().Count(), 2);
}

TEST(TLS_PLR, SixListCountIsChecked) {
  for (std::int32_t count : {101, -1}) {
    fixture::Player player = fixture::player(1, 1, "A");
    // Sets the stored count apart from the list, which stays empty. The count has to be refused
    // before records are read by it, and the two cases have different messages.
    player.sixCount = count;
    CoreDocument doc;
    foundation::MemoryStream stream(chunkOf({player}));
    EXPECT_EQ(doc.document.Plr().ReadFromStream(stream), StatusError);
    const std::string expected =
        count < 0 ? std::string("Negative Listenanzahl gelesen!")
                  : "101 Einträge sollen gelesen werden, erlaubt sind aber nur 100!"_ansi;
    EXPECT_EQ(doc.services.messages, std::vector<std::string>{expected});
  }
}

class PlayerTest : public ::testing::Test {
 protected:
  // Reads a chunk with this one player into the document and returns the entry, which stays in the
  // document's list. A second call empties that list first, so a reference from an earlier call
  // must not be used afterwards.
  TPlayer& read(const fixture::Player& player) {
    foundation::MemoryStream stream(chunkOf({player}));
    EXPECT_EQ(doc.document.Plr().ReadFromStream(stream), StatusOk);
    return *doc.document.GetPlayer(0);
  }
  // The test framework builds the fixture anew for each test, so the document starts out
  // unmodified every time.
  CoreDocument doc;
};

TEST_F(PlayerTest, FaithsAndPlayerFifteen) {
  fixture::Player source = fixture::player(2, 3, "A");
  source.kult2 = 5;
  TPlayer& player = read(source);
  EXPECT_EQ(player.GetOriginKult(), 3);
  // The origin faith comes from the first stored value and the owner's faith from the second. The
  // source sets them to 3 and 5 to tell them apart.
  EXPECT_EQ(player.GetOwnerKult(), 5);
  EXPECT_EQ(player.GetOriginKultName(), "Chaos");
  EXPECT_EQ(player.GetOwnerKultName(), "Wasser");

  // Index 15 stands for no real player: the stored faith 3 is ignored, and the codes and names for
  // missing faith and owner are returned instead.
  TPlayer& fifteen = read(fixture::player(15, 3, "B"));
  EXPECT_EQ(fifteen.GetOriginKult(), -1);
  EXPECT_EQ(fifteen.GetOwnerKult(), -2);
  EXPECT_EQ(fifteen.GetOriginKultName(), "(ohne Kult)");
  EXPECT_EQ(fifteen.GetOwnerKultName(), "(ohne Besitzer)");
}

TEST_F(PlayerTest, NameIsCutToThirtyCharacters) {
  TPlayer& player = read(fixture::player(1, 1, "Alt"));
  EXPECT_EQ(player.GetName(), "Alt");
  player.SetName("Alt");
  EXPECT_FALSE(doc.document.Modified());
  const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  player.SetName(forty);
  EXPECT_TRUE(doc.document.Modified());
  // Setting keeps 30 characters although the field has 31 bytes, so the last byte stays free for
  // the terminating zero checked below.
  EXPECT_EQ(player.GetName(), forty.substr(0, 30));
  EXPECT_EQ(player.Data()[PlayerNameOffset + 30], 0);
  // A shorter name leaves no rest of the longer one behind.
  player.SetName("Neu");
  for (std::int32_t i = 3; i < PlayerNameFieldSize; ++i) {
    EXPECT_EQ(player.Data()[PlayerNameOffset + i], 0) << i;
  }
}

TEST_F(PlayerTest, NameFillingTheWholeFieldReadsAllThirtyOneCharacters) {
  // Reading allows one character more than setting does: a stored name may fill all 31 bytes
  // without a terminating zero, and the length of the field then ends it.
  const std::string full(31, 'N');
  fixture::Player source = fixture::player(1, 1, full);
  source.record[fixture::kPlayerNameOffset + 31] = 'X';  // the next field is not part of it
  TPlayer& player = read(source);
  EXPECT_EQ(player.GetName(), full);
}

TEST_F(PlayerTest, ResourcesByRoundOffset) {
  fixture::Player source = fixture::player(1, 1, "A");
  for (int r = 0; r < 5; ++r) {
    for (int k = -1; k <= 1; ++k) {
      // The value tells where it was put: resource 2 at round offset 1 holds 201. A mix-up of the
      // two indexes would return a different number.
      source.setResource(k, r, 100 * r + k);
    }
  }
  TPlayer& player = read(source);
  EXPECT_EQ(player.GetBier(-1), -1);
  EXPECT_EQ(player.GetRuhm(0), 100);
  EXPECT_EQ(player.GetGold(1), 201);
  EXPECT_EQ(player.GetKristalle(0), 300);
  EXPECT_EQ(player.GetResource(1, 4), 401);
  // Outside the round offsets -1 to 1 and the resources 0 to 4 the answer is 0, not an error.
  EXPECT_EQ(player.GetResource(2, 0), 0);
  EXPECT_EQ(player.GetResource(0, 5), 0);

  player.SetBier(-1, -1);  // unchanged value still marks the document
  EXPECT_TRUE(doc.document.Modified());
  player.SetGold(1, 777);
  EXPECT_EQ(player.GetGold(1), 777);
  std::int32_t stored = 0;
  // Each resource takes 12 bytes, one number for each of three round offsets. 2865 is the first
  // resource at round offset 0, so gold, at index 2, for offset 1 lies at 2865 + 24 + 4 = 2893.
  // memcpy is used because that position is not aligned for an int32.
  std::memcpy(&stored, player.Data() + 2865 + 12 * 2 + 4, 4);
  EXPECT_EQ(stored, 777);
}

// Prints four bytes in stored order without swapping, as the export does. The buffer has eight
// digits plus the terminating zero.
std::string dword(const std::uint8_t* bytes) {
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

// Tabs go between the values only; the caller adds the one in front of the row.
std::string dwords(const std::uint8_t* bytes, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      text += '\t';
    }
    text += dword(bytes + 4 * i);
  }
  return text;
}

std::string byteDigits(const std::uint8_t* bytes, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    text += digits;
  }
  return text;
}

TEST_F(PlayerTest, HexTextOfAPlayerEntry) {
  fixture::Player source = patterned(2, 3, "Gr(o)ss");
  source.sixList.resize(1);
  for (std::uint8_t i = 0; i < 24; ++i) {
    source.sixList[0][i] = i;
  }
  read(source);
  // The expected digits come from the composed record and not from the player read, so an error in
  // reading cannot hide itself in the comparison.
  const std::uint8_t* r = source.record.data();
  std::string expected =
      "\t(*********************** Gr[o]ss **************************) \r\n"
      "\t(PlayerIndex Nr. 1:) 02000000\r\n"
      "\t(PlayerIndex Nr. 2:) 66000000\r\n"
      "\t(Kult Nr. 1:       ) 03000000(Chaos) \r\n"
      "\t(Kult Nr. 2:       ) 04000000\r\n"
      "\t(Sixlist:          ) \r\n"
      "\t\t01000000\r\n"
      "\t\t\t00010203\t04050607\t08090A0B\t0C0D0E0F\t10111213\t14151617\r\n"
      "\t(/Sixlist:) \t" +
      dword(r) + "\t" + dword(r + 4) + "\r\n";
  // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict for
  // "literal" + std::string.
  for (int i = 0; i < 16; ++i) {
    expected += '\t';
    expected += dwords(r + 8 + 168 * i, 42);
    expected += "\r\n";
  }
  for (int i = 0; i < 4; ++i) {
    expected += '\t';
    expected += dwords(r + 2696 + 40 * i, 10);
    expected += "\r\n";
  }
  expected += "\t" + dword(r + 2856) + "\t" + byteDigits(r + 2860, 1) + "\r\n";
  const char* labels[] = {"Bier     ", "Ruhm     ", "Gold     ", "Kristalle", "Unknown  "};
  for (int i = 0; i < 5; ++i) {
    expected += std::string("\t(") + labels[i] + ") \t" + dwords(r + 2861 + 12 * i, 3) + "\r\n";
  }
  expected += "\t" + byteDigits(r + 2921, 3) + "\r\n";
  expected += "\t" + dwords(r + 2924, 11) + "\r\n";
  expected += "\t" + byteDigits(r + 2968, 31) + "\r\n";
  expected += "\t" + dword(r + 2999) + "\r\n\r\n";
  // The end marker belongs to the list and not to the player, so it appears at the list's indent
  // 0.
  expected += "FFFFFFFF\r\n\r\n";

  const std::string text = test::hexText(
      [&](hexfile::THexFileStream& hex) { EXPECT_EQ(doc.document.Plr().WriteHex(0, hex), 0); });
  EXPECT_EQ(text, expected);
  EXPECT_EQ(test::hexImage(text), chunkOf({source}));
}

TEST_F(PlayerTest, HexTextOfPlayerFifteenAtDeeperIndent) {
  TPlayer& player = read(fixture::player(15, 0, "Niemand"));
  const std::string text =
      test::hexText([&](hexfile::THexFileStream& hex) { EXPECT_EQ(player.WriteHex(2, hex), 0); });
  // The faith name depends on the index while the number shows what is stored, so 00000000 stands
  // beside "(ohne Kult)". The line for the second faith has no name.
  const std::string head =
      "\t\t(*********************** Niemand **************************) \r\n"
      "\t\t(PlayerIndex Nr. 1:) 0F000000\r\n"
      "\t\t(PlayerIndex Nr. 2:) 0F000000\r\n"
      "\t\t(Kult Nr. 1:       ) 00000000((ohne Kult)) \r\n"
      "\t\t(Kult Nr. 2:       ) 00000000\r\n"
      "\t\t(Sixlist:          ) \r\n"
      "\t\t\t00000000\r\n"
      "\t\t(/Sixlist:) \t00000000\t00000000\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // Two tabs separate the number from the single byte here, while the export at indent 1 has one:
  // this gap grows with the indent.
  EXPECT_NE(
      text.find("\r\n\t\t00000000\t\t00\r\n\t\t(Bier     ) \t00000000\t00000000\t00000000\r\n"),
      std::string::npos);
}

TEST_F(PlayerTest, UnreadPlayerWritesAnEmptySixList) {
  TPlayer player(doc.document);
  foundation::MemoryStream out;
  EXPECT_EQ(player.WriteToStream(out), StatusOk);
  // 20 bytes are five numbers: the two indexes, the two faiths and the list count 0. The fixed
  // record follows with its 3003 bytes, even when nothing was ever read into it.
  EXPECT_EQ(out.bytes().size(), 20u + 3003u);
  const std::string text =
      test::hexText([&](hexfile::THexFileStream& hex) { EXPECT_EQ(player.WriteHex(0, hex), 0); });
  EXPECT_EQ(test::hexImage(text), out.bytes());
}

}  // namespace
}  // namespace kestrion::savegame

namespace kestrion::savegame {
namespace {

/// A game with player 2 owning the given number of cities (among cities of
/// player 3), and parties of player 2 in every kind of place.
fixture::SavedGame gameWithCities(int cities) {
  fixture::SavedGame game = fixture::minimal(93);
  game.players.push_back(fixture::player(2, 1, "Zwei"));
  game.players.push_back(fixture::player(3, 3, "Drei"));
  // The city belongs to player 3 but the party in it to player 2. It must count for player 2 among
  // the parties and not among the cities.
  game.places.push_back(fixture::city("Fremd", 1, 3, 3, fixture::party(2, {fixture::hero("A")})));
  for (int i = 0; i < cities; ++i) {
    game.places.push_back(fixture::city("Stadt " + std::to_string(i), 1, 2, 1));
  }
  game.places.push_back(fixture::openAir(fixture::party(2, {fixture::hero("B")})));
  game.places.push_back(fixture::hut(1, 1, fixture::party(3)));
  game.places.push_back(fixture::hut(1, 1, fixture::party(2)));
  game.places.push_back(fixture::building(9, 1, fixture::party(2)));
  return game;
}

TEST(PlayerLookups, EightCitiesAreTheCapitals) {
  CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, fixture::write(gameWithCities(8)).bytes), StatusOk);
  TPlayer* player = doc.document.Plr().FindPlayer(2);
  ASSERT_NE(player, nullptr);
  // The cities come in the order of the places, without the foreign one in front of them. Eight is
  // the largest number accepted.
  const auto capitals = player->GetCapitals();
  ASSERT_TRUE(capitals.has_value());
  ASSERT_EQ(capitals->size(), 8u);
  EXPECT_EQ((*capitals)[0]->GetName(), "Stadt 0");
  EXPECT_EQ((*capitals)[7]->GetName(), "Stadt 7");
  EXPECT_TRUE(doc.services.messages.empty());

  const auto parties = player->GetParties();
  // Parties are found by their own owner in each kind of place: the foreign city, open terrain,
  // one hut and the building make four. The other hut holds the single party of player 3.
  ASSERT_EQ(parties.size(), 4u);
  for (TParty* party : parties) {
    EXPECT_EQ(party->OwnerPlayer(), 2);
  }
  EXPECT_EQ(doc.document.Plr().FindPlayer(3)->GetParties().size(), 1u);
}

TEST(PlayerLookups, NineCitiesAreRefused) {
  CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, fixture::write(gameWithCities(9)).bytes), StatusOk);
  // Too many cities give no list at all rather than a shortened one, so callers must test the
  // result before using it. Fewer than eight are fine, as player 3 with one city shows below.
  EXPECT_FALSE(doc.document.Plr().FindPlayer(2)->GetCapitals().has_value());
  EXPECT_EQ(doc.services.messages,
            std::vector<std::string>{"Spieler 2 hat 9 Hauptstädte. Vorgang abgebrochen!"_ansi});
  const auto none = doc.document.Plr().FindPlayer(3)->GetCapitals();
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->size(), 1u);
}

}  // namespace
}  // namespace kestrion::savegame
