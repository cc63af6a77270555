// The object list chunk: count checks, the type dispatch, progress and
// Cancel, the look-ups by player and the per-player sums, averages and
// setters. Chunks and whole saved games are composed with the fixture builder
// (tools/fixture).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture/games.h"
#include "foundation/cp1252.h"
#include "objects_test_support.h"
#include "savegame/actors.h"
#include "savegame/chunk_table.h"
#include "savegame/object_list.h"
#include "savegame/parties.h"
#include "savegame/places.h"
#include "savegame/players.h"

namespace kestrion::savegame {
namespace {

using namespace foundation::literals;
using test::TestDocument;

/// Progress that records the percentages reported and cancels on request.
class RecordingProgress : public foundation::IProgress {
 public:
  std::int32_t PushArea(std::int32_t) override { return 0; }
  void NextArea() override {}
  void PopArea() override {}
  bool SetProgress(std::uint8_t percent) override {
    // The percentage is recorded before the cancel check, so the report that triggers the cancel
    // is in the list too.
    reports.push_back(percent);
    // With cancelAt 2 the second report returns true, and the flag then stays set for later
    // reports.
    if (cancelAt != 0 && static_cast<int>(reports.size()) >= cancelAt) {
      cancelled = true;
    }
    return cancelled;
  }
  bool Cancelled() const override { return cancelled; }
  void SetAllowCancel(bool) override {}

  // Kept as int so that the values compare directly with the expected vectors and print as
  // numbers.
  std::vector<int> reports;
  int cancelAt = 0;  // cancel at this report (1-based); 0 never
  bool cancelled = false;
};

/// The stored form of an object list chunk (after its tag).
fixture::Bytes chunkOf(const std::vector<fixture::Place>& places, std::int32_t layout = 93,
                       std::optional<std::int32_t> count = {}) {
  fixture::Bytes bytes;
  // The count can be overridden to disagree with the places that follow, as in the cases with -3
  // and 10001.
  fixture::appendInt32(bytes, count.value_or(static_cast<std::int32_t>(places.size())));
  for (const fixture::Place& place : places) {
    fixture::appendPlace(bytes, place, layout);
  }
  return bytes;
}

// Reads through a progress stream, which is where the list finds the progress to report to; a null
// progress reads without reports.
Status readChunk(TLS_SPR& list, const fixture::Bytes& bytes, foundation::IProgress* progress) {
  auto stream =
      std::make_unique<foundation::MemoryStream>(foundation::Bytes(bytes.begin(), bytes.end()));
  // The carrier takes over the memory stream and lives until the read has returned.
  hexfile::TProgressFileStream carrier(progress, std::move(stream));
  return list.ReadFromStream(carrier);
}

/// A loaded document of a whole composed saved game.
struct LoadedGame {
  // Version 0 leaves the document without a preset version, so the version chunk of the composed
  // file decides.
  explicit LoadedGame(const fixture::SavedGame& game) : doc(0) {
    bytes = fixture::write(game).bytes;
    ChunkOffsets offsets{};
    // The offsets must be located before the load, which uses them to find the chunks. EXPECT is
    // used because ASSERT cannot stand in a constructor.
    EXPECT_EQ(LocateChunks(bytes, offsets), 0);
    foundation::MemoryStream stream(bytes);
    // Answers the version question in advance, in case the game stores a number that the version
    // chunk does not know.
    doc.recorder.versionChoice = game.effectivePartyLayout();
    EXPECT_EQ(doc.document.LoadFromStream(stream, offsets), StatusOk);
  }
  TLS_SPR& spr() { return doc.document.Spr(); }

  TestDocument doc;
  // The image as composed, kept so that tests can compare a later save with it byte for byte.
  foundation::Bytes bytes;
};

TEST(TLS_SPR, ReadsAPlaceOfTypeSevenAndWritesItBack) {
  TestDocument doc;
  fixture::Place seven = fixture::seven();
  // A non-zero value inside the record would expose a field that is dropped or zeroed on the way
  // through.
  seven.seven[16] = 0x12345678;
  const fixture::Bytes bytes = chunkOf({seven});
  // Four bytes of count and 72 for the place, its type code included.
  ASSERT_EQ(bytes.size(), 4u + 72u);
  TLS_SPR list(doc.document);
  ASSERT_EQ(readChunk(list, bytes, nullptr), StatusOk);
  ASSERT_EQ(list.Count(), 1);
  // The cast shows that type code 7 led to the right class and not just to some place.
  EXPECT_NE(dynamic_cast<TSeven*>(list.Item(0)), nullptr);
  foundation::MemoryStream out;
  ASSERT_EQ(list.WriteToStream(out), StatusOk);
  EXPECT_EQ(out.bytes(), bytes);
}

TEST(TLS_SPR, RefusesBadCountsAndUnknownTypeCodes) {
  struct Case {
    const char* what;
    fixture::Bytes bytes;
    std::vector<std::string> messages;
  };
  std::vector<Case> cases = {
      {"count 0", chunkOf({}), {}},
      {"count -3", chunkOf({fixture::seven()}, 93, -3), {}},
      {"count 10001",
       chunkOf({fixture::seven()}, 93, 10001),
       {"10001 Einträge sollen gelesen werden, erlaubt sind aber nur 10000!"_ansi}},
  };
  // 4, 5, 6 and 8 are the neighbours of the accepted code 7, and -1 covers negative values.
  for (std::int32_t code : {4, 5, 6, 8, -1}) {
    fixture::Place odd = fixture::seven();
    odd.typeCode = code;
    // Ten bytes in front: the message names the position in the stream.
    fixture::Bytes bytes(10, 0xEE);
    const fixture::Bytes chunk = chunkOf({odd});
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    // Ten bytes in front and four of count put the type code at 14, so the message gives the
    // absolute position where the code starts.
    cases.push_back({"unknown code", bytes, {"Unbekannter Objekttyp in LS_SPR_ an Position 14"}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDocument doc;
    TLS_SPR list(doc.document);
    foundation::MemoryStream stream = test::streamOf(c.bytes);
    // The 0xEE filler tells the shifted cases apart: the chunks with a bad count begin with 0x00,
    // 0xFD or 0x11, the low bytes of 0, -3 and 10001.
    if (c.bytes.size() > 10 && c.bytes[0] == 0xEE) {
      stream.setPosition(10);
    }
    EXPECT_EQ(list.ReadFromStream(stream), StatusError);
    EXPECT_EQ(list.Count(), 0);
    // Counts of 0 and below fail without a message here, whereas the property list accepts 0 and
    // reports negative counts.
    EXPECT_EQ(doc.recorder.messages, c.messages);
  }
}

TEST(TLS_SPR, KeepsThePlacesBeforeOneThatFails) {
  TestDocument doc;
  fixture::Party bad = fixture::party(1);
  // This oversized value makes the fifth place fail while its party is being read.
  bad.addDataSize = 20000;
  const fixture::Bytes bytes =
      chunkOf({fixture::seven(), fixture::hut(1, 1), fixture::building(9, 1),
               fixture::city("A", 1, 1, 1), fixture::openAir(bad), fixture::seven()});
  TLS_SPR list(doc.document);
  EXPECT_EQ(readChunk(list, bytes, nullptr), StatusError);
  // The four places before the failure stay in the list, and the sixth is not read, so a caller
  // must go by the status and not by the count.
  EXPECT_EQ(list.Count(), 4);
  ASSERT_EQ(doc.recorder.messages.size(), 1u);
}

TEST(TLS_SPR, ReportsProgressBeforeEveryTwelfthPlace) {
  struct Case {
    int places;
    std::vector<int> reports;
  };
  // The percentage is the place's number against the total, rounded down: with 25 places, the 12th
  // gives 1200 / 25 = 48 and the 24th gives 96. Eleven places never reach a report.
  const std::vector<Case> cases = {{11, {}}, {12, {100}}, {24, {50, 100}}, {25, {48, 96}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.places);
    TestDocument doc;
    const std::vector<fixture::Place> places(static_cast<std::size_t>(c.places), fixture::seven());
    RecordingProgress reading;
    TLS_SPR list(doc.document);
    ASSERT_EQ(readChunk(list, chunkOf(places), &reading), StatusOk);
    EXPECT_EQ(reading.reports, c.reports);

    RecordingProgress writing;
    // Writing needs a progress stream as well and must report at the same places as reading.
    hexfile::TProgressFileStream out(&writing, std::make_unique<foundation::MemoryStream>());
    ASSERT_EQ(list.WriteToStream(out), StatusOk);
    EXPECT_EQ(writing.reports, c.reports);
  }
}

TEST(TLS_SPR, CancelStopsReadingAndWriting) {
  TestDocument doc;
  const std::vector<fixture::Place> places(30, fixture::seven());
  RecordingProgress reading;
  reading.cancelAt = 2;
  TLS_SPR list(doc.document);
  EXPECT_EQ(readChunk(list, chunkOf(places), &reading), StatusCancelled);
  // The second report comes before place 24 is read, so 23 places are kept.
  EXPECT_EQ(list.Count(), 23);

  RecordingProgress writing;
  writing.cancelAt = 1;
  auto sink = std::make_unique<foundation::MemoryStream>();
  // The progress stream owns the sink, so this pointer is valid only while that stream lives.
  foundation::MemoryStream* written = sink.get();
  hexfile::TProgressFileStream out(&writing, std::move(sink));
  EXPECT_EQ(list.WriteToStream(out), StatusCancelled);
  // The first report comes before the 12th place is written, which leaves the count and 11 places
  // of 72 bytes in the sink.
  EXPECT_EQ(written->bytes().size(), 4u + 11u * 72u);
}

// A game whose owners, types and averages are chosen to tell similar look-ups apart: a city of
// player 1 holds a party of player 3, one hut poses as a city, and one party has no actors. The
// numbers expected in the tests below depend on these values.
fixture::SavedGame gameWithPlayers(std::int32_t version = 93) {
  fixture::SavedGame game = fixture::minimal(version);
  // Only players 1 and 2 exist, with faiths 4 and 5; player 3 owns a party but has no entry here.
  game.players = {fixture::player(1, 4, "Feuerfürst"_ansi), fixture::player(2, 5, "Wasser")};
  fixture::Actor a = fixture::hero("Anna");
  a.hits = 10;
  a.movement = 10;
  fixture::Actor b = fixture::troop(3, 4);  // hit value 4, Hits 12
  b.movement = 11;
  fixture::Actor c = fixture::creature();
  c.hits = 30;
  c.movement = 20;
  fixture::Place fakeCity = fixture::hut(1, 4, fixture::party(1, {c}));
  fakeCity.header[0] = 3;  // a hut whose header claims to be a city
  game.places = {
      fixture::city("Glut", 3, 1, 4),
      fixture::openAir(fixture::party(1, {a, b})),  // hit average 7, move 10.5 -> 10
      fixture::city("Flut", 2, 2, 5, fixture::party(2, {c})),
      fakeCity,                                        // hit average 30, move 20
      fixture::building(9, 4, fixture::party(1, {})),  // no actors
      fixture::seven(),
      fixture::city("Asche", 1, 1, 4, fixture::party(3, {a})),
  };
  return game;
}

TEST(TLS_SPR, LooksUpCitiesAndPartiesOfAPlayer) {
  LoadedGame loaded(gameWithPlayers());
  TLS_SPR& spr = loaded.spr();
  ASSERT_EQ(spr.Count(), 7);

  std::vector<std::string> names;
  // The arguments are the player and the type code, where 3 is a city.
  for (TPartyContainer* place : spr.GetPlayerObjects(1, 3)) {
    names.push_back(place->GetName());
  }
  // The hut with the city header is absent, so the match goes by the type the place was read as.
  // The names come in list order.
  EXPECT_EQ(names, (std::vector<std::string>{"Glut", "Asche"}));
  EXPECT_EQ(spr.GetPlayerObjects(2, 3).size(), 1u);
  EXPECT_TRUE(spr.GetPlayerObjects(0, 3).empty()) << "places of type 0 and 7 never match";
  EXPECT_EQ(spr.GetPlayerObjects(0, 0).size(), 0u);

  const std::vector<TParty*> parties = spr.GetPlayerParties(1);
  ASSERT_EQ(parties.size(), 3u);
  // The first Owner() is the list that holds the party, the second is the place itself.
  EXPECT_EQ(parties[0]->Owner()->Owner(), spr.Item(1));
  EXPECT_EQ(parties[1]->Owner()->Owner(), spr.Item(3));
  // A party without actors still counts as one of the player's parties, which matters for the
  // averages.
  EXPECT_EQ(parties[2]->Owner()->Owner(), spr.Item(4));
  // This party stands in a city of player 1 and is found by its own player, not by the owner of
  // the place.
  EXPECT_EQ(spr.GetPlayerParties(3).size(), 1u);
  EXPECT_TRUE(spr.GetPlayerParties(7).empty());

  // The faith is looked up through the player, so player 1's parties report 4 although they store
  // no faith of their own in this test.
  EXPECT_EQ(parties[0]->GetOwnerKult(), 4);
  EXPECT_EQ(parties[0]->GetOwnerKultName(), "Feuer");
  EXPECT_EQ(spr.Item(2)->GetOwnerKultName(), "Wasser");
  // Player 3 is missing from the player list, so the look-up ends in the text for "no owner".
  EXPECT_EQ(spr.GetPlayerParties(3)[0]->GetOwnerKultName(), "(ohne Besitzer)");
}

TEST(TLS_SPR, SumsAndAveragesOverAPlayersParties) {
  LoadedGame loaded(gameWithPlayers());
  TLS_SPR& spr = loaded.spr();
  // Player 1: parties with hit averages 7, 30 and 0, moves 10, 20 and 0.
  EXPECT_EQ(spr.GetPlayerHitAverage(1), 12);  // 37 / 3
  // The sum runs over the actors' Hits and not over the party averages: hero 10, troop 3 * 4 = 12,
  // creature 30.
  EXPECT_EQ(spr.GetPlayerHitSum(1), 10 + 12 + 30);
  EXPECT_EQ(spr.GetPlayerMoveAverage(1), 10);  // 30 / 3
  // A player without parties gets 0 instead of a division by zero.
  EXPECT_EQ(spr.GetPlayerHitAverage(7), 0);
  EXPECT_EQ(spr.GetPlayerMoveAverage(7), 0);
  EXPECT_EQ(spr.GetPlayerHitSum(7), 0);

  // A value equal to the current average is no edit, even though single actors differ from it:
  // their movements are 10, 11 and 20, and all stay as they are.
  spr.SetPlayerMovement(1, 10);
  spr.SetPlayerHitValues(1, 12);
  spr.SetPlayerMovement(7, 0);
  EXPECT_FALSE(loaded.doc.document.Modified());

  // 15 differs from the average of 10, so it is given to each actor in each of the player's
  // parties.
  spr.SetPlayerMovement(1, 15);
  EXPECT_TRUE(loaded.doc.document.Modified());
  for (TParty* party : spr.GetPlayerParties(1)) {
    for (std::int32_t i = 0; i < party->Actors().Count(); ++i) {
      EXPECT_EQ(party->Actors().Item(i)->GetMovement(), 15);
    }
  }
  // Parties of other players keep their movement.
  EXPECT_EQ(spr.GetPlayerParties(2)[0]->Actors().Item(0)->GetMovement(), 20);

  spr.SetPlayerHitValues(1, 5);
  // The value is set per man, so the troop of three counts 3 * 5 = 15 and the two single actors 5
  // each.
  EXPECT_EQ(spr.GetPlayerHitSum(1), 5 + 15 + 5);
  EXPECT_EQ(spr.GetPlayerHitAverage(1), 3);  // (5 + 5 + 0) / 3
}

TEST(TLS_SPR, PlayerHitSumIsClamped) {
  fixture::SavedGame game = fixture::minimal();
  fixture::Actor strong = fixture::creature();
  strong.hits = 2000000000;
  // Two actors already give 4000000000, beyond the 32-bit range, so the sum within one party has
  // to be clamped as well as the sum over all parties.
  game.places = {fixture::openAir(fixture::party(1, {strong, strong})),
                 fixture::openAir(fixture::party(1, {strong}))};
  LoadedGame loaded(game);
  EXPECT_EQ(loaded.spr().GetPlayerHitSum(1), 2147483647);
  EXPECT_EQ(loaded.spr().GetPlayerParties(1)[0]->GetHitSum(), 2147483647);
  // The average is formed before any clamping: (2000000000 + 2000000000) / 2 needs a wider type
  // for its intermediate sum.
  EXPECT_EQ(loaded.spr().GetPlayerHitAverage(1), 2000000000);
}

TEST(TLS_SPR, WholeGamesRoundTripInBinaryAndHex) {
  for (std::int32_t version : {92, 93}) {
    SCOPED_TRACE(version);
    for (const fixture::SavedGame& game :
         {fixture::varied(version), gameWithPlayers(version), fixture::demo(version)}) {
      LoadedGame loaded(game);
      foundation::MemoryStream out;
      ASSERT_EQ(loaded.doc.document.SaveToStream(out), StatusOk);
      // The save must repeat the loaded image exactly, not merely load again to equal values.
      EXPECT_TRUE(out.bytes() == loaded.bytes);

      test::HexSink sink;
      ASSERT_EQ(loaded.spr().WriteHex(0, sink.hex()), StatusOk);
      const fixture::FileImage image = fixture::write(game);
      // The object list's hex text leaves out the first eight bytes of its chunk, so the
      // comparison starts at the count and runs up to the next chunk.
      const auto begin =
          loaded.bytes.begin() + static_cast<std::ptrdiff_t>(image.chunkOffsets[fixture::kSpr] + 8);
      const auto end =
          loaded.bytes.begin() + static_cast<std::ptrdiff_t>(image.chunkOffsets[fixture::kUser]);
      // The hex digits are turned back into bytes, so this checks the content and not the layout
      // of the text.
      EXPECT_TRUE(sink.image() == foundation::Bytes(begin, end));
    }
  }
}

TEST(TLS_SPR, LongListsGiveTheTextOfOneThreadOnTwo) {
  // Every kind of place, with parties, heroes, troops and creatures: the
  // hex text made on two threads is the text of one, and the bytes stay.
  for (std::int32_t version : {92, 93}) {
    SCOPED_TRACE(version);
    fixture::SavedGame game = fixture::varied(version);
    // A copy of the original places, because the loop below appends to the vector it would
    // otherwise pick from.
    const std::vector<fixture::Place> kinds = game.places;
    while (game.places.size() < 2500) {
      // The index continues the cycle: the first place added is kinds[0], since the list starts at
      // exactly kinds.size() entries.
      game.places.push_back(kinds[game.places.size() % kinds.size()]);
    }
    LoadedGame loaded(game);
    ASSERT_EQ(loaded.spr().Count(), 2500);
    foundation::MemoryStream out;
    ASSERT_EQ(loaded.doc.document.SaveToStream(out), StatusOk);
    EXPECT_TRUE(out.bytes() == loaded.bytes);

    test::HexSink shared;
    test::HexSink single;
    test::HexSink alone;
    // This sink makes its text without sharing work and serves as the reference for the other two.
    single.hex().SetSharesWork(false);
    ASSERT_EQ(loaded.spr().WriteHex(0, shared.hex()), StatusOk);
    ASSERT_EQ(loaded.spr().WriteHex(0, single.hex()), StatusOk);
    {
      // Without a side thread the pieces are all made by the calling thread.
      const test::SideThreads off(false);
      ASSERT_EQ(loaded.spr().WriteHex(0, alone.hex()), StatusOk);
    }
    // Compared inside EXPECT_TRUE so that a mismatch does not print two very long texts.
    EXPECT_TRUE(shared.text() == single.text());
    EXPECT_TRUE(alone.text() == single.text());
  }
}

TEST(TLS_SPR, TruncatedOrDamagedChunksFailCleanly) {
  // Every prefix of a varied object list, and copies with single bytes
  // changed, are read without reading outside a record or allocating beyond
  // the list limits (the sanitizer build checks this); a read may succeed or
  // fail.
  const fixture::SavedGame game = fixture::varied(93);
  const fixture::FileImage image = fixture::write(game);
  const fixture::Bytes chunk(
      image.bytes.begin() + static_cast<std::ptrdiff_t>(image.chunkOffsets[fixture::kSpr] + 8),
      image.bytes.begin() + static_cast<std::ptrdiff_t>(image.chunkOffsets[fixture::kUser]));
  TestDocument doc;
  // Each attempt gets its own list, so places kept from a failed read cannot leak into the next
  // one; the document is shared.
  auto tryRead = [&doc](const fixture::Bytes& bytes) {
    TLS_SPR list(doc.document);
    foundation::MemoryStream in = test::streamOf(bytes);
    if (list.ReadFromStream(in) != StatusOk) {
      return;
    }
    foundation::MemoryStream out;
    EXPECT_EQ(list.WriteToStream(out), StatusOk);
    // A read that ran past the end got zeros for the missing bytes (the
    // document's tag check refuses such a file); any other read is written
    // back exactly.
    const auto read = static_cast<std::size_t>(in.position());
    // Missing bytes read as zeros are written out again, so the output may be longer than what was
    // consumed but never shorter.
    ASSERT_GE(out.bytes().size(), read);
    if (out.bytes().size() == read) {
      EXPECT_TRUE(out.bytes() == foundation::Bytes(bytes.begin(), bytes.begin() + in.position()));
    }
  };
  // The step grows with the length: each prefix up to 16 bytes is tried, then every second, from
  // 32 on every third, which keeps the number of reads small for a long chunk.
  for (std::size_t length = 0; length < chunk.size(); length += 1 + length / 16) {
    tryRead(fixture::Bytes(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(length)));
  }
  // A fixed seed repeats the same 300 changes on each run, so a failure can be reproduced.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    // Unsigned arithmetic wraps by definition, so the sequence needs no overflow check.
    seed = seed * 1103515245u + 12345u;
    fixture::Bytes damaged = chunk;
    // The mask lies between 1 and 255, never 0, so the XOR always changes the chosen byte: a top
    // byte of 254 gives 255, and 255 gives 1.
    damaged[(seed >> 8) % damaged.size()] ^= static_cast<std::uint8_t>(1u + (seed >> 24) % 255u);
    tryRead(damaged);
  }
}

}  // namespace
}  // namespace kestrion::savegame
