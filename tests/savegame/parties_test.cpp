// Parties and party lists: the version-dependent stored form, the AddData
// limit, captions, sums and averages, and the exact hex export. Parties are
// composed with the fixture builder (tools/fixture).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/cp1252.h"
#include "objects_test_support.h"
#include "savegame/actors.h"
#include "savegame/parties.h"

namespace kestrion::savegame {
namespace {

using namespace foundation::literals;
using test::TestDocument;

// Reads the party from the start of the given bytes and hands back the status, so callers can test
// refusals as well as good reads. The stream position is stored after a failed read too.
Status readParty(TParty& party, const fixture::Bytes& bytes, std::int64_t* consumed = nullptr) {
  foundation::MemoryStream stream = test::streamOf(bytes);
  const Status status = party.ReadFromStream(stream);
  if (consumed != nullptr) {
    *consumed = stream.position();
  }
  return status;
}

// The status is checked with EXPECT because the ASSERT macros return without a value and cannot
// stand in a function that returns one.
foundation::Bytes written(TParty& party) {
  foundation::MemoryStream out;
  EXPECT_EQ(party.WriteToStream(out), StatusOk);
  return out.bytes();
}

// Puts recognisable values into the parts of a party, so that a part lost in reading or writing
// changes the bytes. The two marks in extra120 sit in the first and the last of its 30 values; a
// block handled one value short or shifted would lose or move one of them.
fixture::Party richParty() {
  fixture::Party party = fixture::party(5, {fixture::ship(6)});
  party.more = {1, 2, 3, 4, 5, 6};
  party.headValue = 7;
  party.extra16 = {1, 2, 3, 4};
  party.addData = {0xAB, 0xCD};
  party.extra120[0] = 0x10;
  party.extra120[29] = 0x20;
  party.extra12 = {1, 2, 3};
  party.extraWord = 0x1234;
  party.extra93 = {0xE1, 0xE2, 0xE3};
  return party;
}

TEST(TParty, StoredFormDependsOnTheVersion) {
  for (std::int32_t version : {92, 93}) {
    SCOPED_TRACE(version);
    TestDocument doc(version);
    const fixture::Bytes bytes = fixture::partyBytes(richParty(), version);
    TParty party(nullptr, doc.document);
    std::int64_t consumed = 0;
    ASSERT_EQ(readParty(party, bytes, &consumed), StatusOk);
    // In a save the next object starts where this one ends, so a party that reads too little or
    // too much would shift whatever follows it.
    EXPECT_EQ(consumed, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(written(party), bytes);
    EXPECT_EQ(party.AddDataSize(), 2);
    EXPECT_EQ(party.OwnerPlayer(), 5);
    EXPECT_EQ(party.Actors().HeadValue(), 7);
  }
  // The difference is the three extra93 bytes, which the version 92 form does not have. It also
  // proves that the two rounds above tested different forms.
  EXPECT_EQ(fixture::partyBytes(richParty(), 93).size(),
            fixture::partyBytes(richParty(), 92).size() + 3);
}

TEST(TParty, AddDataSizeIsLimited) {
  // record 32, actor count and HeadValue 8, Extra16 16, the size 4
  constexpr std::int64_t afterSize = 32 + 8 + 16 + 4;
  struct Case {
    std::int32_t size;
    Status status;
    std::string message;
  };
  // The accepted range is tested at its edges: 10000 is the largest size taken, 10001 and -1 are
  // the nearest ones refused. The offset in the message is the position just behind the size
  // field.
  const std::vector<Case> cases = {
      {0, StatusOk, ""},
      {10000, StatusOk, ""},
      {10001, StatusError, "10001 ist kein gültiger Wert für TParty.AddDataSize (Offset 60)"_ansi},
      {-1, StatusError, "-1 ist kein gültiger Wert für TParty.AddDataSize (Offset 60)"_ansi},
  };
  // Ties the sum of the field lengths to the 60 spelled out in the messages. If a field in front
  // of the size changes its length, both have to follow.
  static_assert(afterSize == 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    TestDocument doc;
    fixture::Party composed = fixture::party(1);
    // For 10001 the data is really there, so the refusal comes from the limit and not from a
    // stream that ends early. A size of -1 gets no data, since its cast to size_t would ask for a
    // huge block.
    composed.addData.assign(c.size > 0 ? static_cast<std::size_t>(c.size) : 0, 0x5A);
    composed.addDataSize = c.size;
    TParty party(nullptr, doc.document);
    const fixture::Bytes bytes = fixture::partyBytes(composed, 93);
    EXPECT_EQ(readParty(party, bytes), c.status);
    if (c.message.empty()) {
      EXPECT_TRUE(doc.recorder.messages.empty());
      EXPECT_EQ(written(party), bytes);
    } else {
      EXPECT_EQ(doc.recorder.messages, std::vector<std::string>{c.message});
    }
  }
}

TEST(TParty, RefusesAnUnknownVersion) {
  TestDocument doc(0);
  TParty party(nullptr, doc.document);
  // The bytes are a well-formed version 92 party; it is the version 0 held by the document that
  // gets refused.
  EXPECT_EQ(readParty(party, fixture::partyBytes(fixture::party(1), 92)), StatusError);
  EXPECT_EQ(doc.recorder.messages, std::vector<std::string>{"Kann die Version 0 nicht lesen"});
}

TEST(TParty, CaptionNamesTheFirstHero) {
  struct Case {
    const char* what;
    std::vector<fixture::Actor> actors;
    std::string caption;
  };
  // The first hero in list order gives the caption, whatever stands in front of him. An empty hero
  // name is passed on as it is and not replaced by "(ohne Held)", which is kept for parties that
  // have actors but no hero.
  const std::vector<Case> cases = {
      {"no actors", {}, "Leere Party"},
      {"troops and ships", {fixture::troop(1), fixture::ship()}, "(ohne Held)"},
      {"troop, then heroes",
       {fixture::troop(1), fixture::hero("Anna"), fixture::hero("Berta")},
       "Anna"},
      {"hero without name", {fixture::hero("")}, ""},
      {"type 12 is no hero", {fixture::extraNoHero(12, "Nein"), fixture::hero("Ja")}, "Ja"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDocument doc;
    TParty party(nullptr, doc.document);
    ASSERT_EQ(readParty(party, fixture::partyBytes(fixture::party(1, c.actors), 93)), StatusOk);
    EXPECT_EQ(party.GetCaption(), c.caption);
  }
}

TEST(TParty, SumsAndAveragesOverTheActors) {
  TestDocument doc;
  fixture::Actor a = fixture::hero("A");
  a.movement = 10;
  a.hits = 10;
  fixture::Actor b = fixture::creature();
  b.movement = 11;
  b.hits = 20;
  fixture::Actor c = fixture::troop(2, 5);  // hits 10, hit value 5
  c.movement = 12;
  TParty party(nullptr, doc.document);
  ASSERT_EQ(readParty(party, fixture::partyBytes(fixture::party(1, {a, b, c}), 93)), StatusOk);
  EXPECT_EQ(party.GetMoveAverage(), 11);
  // The sum counts a troop with its fighters together: 10 + 20 + 2 * 5 = 40. The average below
  // takes the troop's single hit value 5 instead, and it rounds to the nearest number, since
  // cutting off 11.67 would give 11.
  EXPECT_EQ(party.GetHitSum(), 40);
  EXPECT_EQ(party.GetHitAverage(), 12);  // (10 + 20 + 5) / 3 = 11.67

  party.SetAllHitValues(7);
  EXPECT_EQ(party.Actors().Item(0)->GetHits(), 7);
  EXPECT_EQ(party.Actors().Item(1)->GetHits(), 7);
  EXPECT_EQ(party.Actors().Item(2)->Fighters()->Item(1)->GetHits(), 7);
  // The new value went to each fighter, so the troop of two now adds 14 to the sum, while it still
  // counts as 7 in the average.
  EXPECT_EQ(party.GetHitSum(), 7 + 7 + 14);
  EXPECT_EQ(party.GetHitAverage(), 7);

  party.SetAllMovement(3);
  EXPECT_EQ(party.GetMoveAverage(), 3);
  EXPECT_TRUE(doc.document.Modified());
}

TEST(TParty, AveragesRoundHalvesToEvenAndAreZeroWithoutActors) {
  TestDocument doc;
  fixture::Actor a = fixture::creature();
  a.movement = 10;
  fixture::Actor b = fixture::creature();
  b.movement = 11;
  TParty two(nullptr, doc.document);
  ASSERT_EQ(readParty(two, fixture::partyBytes(fixture::party(1, {a, b}), 93)), StatusOk);
  // (10 + 11) / 2 = 10.5 goes to the even neighbour 10, where rounding halves up would give 11.
  // Plain truncation would also pass here, but it fails on the 11.67 of the test before.
  EXPECT_EQ(two.GetMoveAverage(), 10);

  TParty empty(nullptr, doc.document);
  ASSERT_EQ(readParty(empty, fixture::partyBytes(fixture::party(1), 93)), StatusOk);
  EXPECT_EQ(empty.GetMoveAverage(), 0);
  EXPECT_EQ(empty.GetHitAverage(), 0);
  EXPECT_EQ(empty.GetHitSum(), 0);
  // With no actors there is nothing to change, so the setters must leave the document unmarked.
  // The check below also relies on the two reads above not marking it.
  empty.SetAllHitValues(5);
  empty.SetAllMovement(5);
  EXPECT_FALSE(doc.document.Modified());
}

TEST(TParty, FaithsWithoutAnOwningPlayer) {
  TestDocument doc;
  TParty party(nullptr, doc.document);
  // The party names player 4, but no player entry has been read into this document. The missing
  // owner gives -2 and the missing origin faith -1, each with its own text, so callers must keep
  // the two codes apart.
  ASSERT_EQ(readParty(party, fixture::partyBytes(fixture::party(4), 93)), StatusOk);
  EXPECT_EQ(party.GetOwnerKult(), -2);
  EXPECT_EQ(party.GetOwnerKultName(), "(ohne Besitzer)");
  EXPECT_EQ(party.GetOriginKult(), -1);
  EXPECT_EQ(party.GetOriginKultName(), "(ohne Kult)");
  EXPECT_EQ(party.GetTypeName(), "Party");
}

TEST(TParty, HexExport) {
  for (std::int32_t version : {92, 93}) {
    SCOPED_TRACE(version);
    TestDocument doc(version);
    const fixture::Bytes bytes = fixture::partyBytes(richParty(), version);
    TParty party(nullptr, doc.document);
    ASSERT_EQ(readParty(party, bytes), StatusOk);

    test::HexSink sink;
    EXPECT_EQ(party.WriteHex(1, sink.hex()), StatusOk);
    std::string extra120 = "\t10000000";
    for (int i = 1; i < 29; ++i) {
      extra120 += "\t00000000";
    }
    extra120 += "\t20000000\r\n";
    // Numbers appear in stored byte order, lowest byte first: the movement 20 is 14000000 and the
    // word 0x1234 is 3412. The ship is an actor but no hero, hence "(ohne Held)" in the banner.
    const std::string expected =
        "\r\n"
        "\t(*************** (ohne Besitzer): Party (ohne Held) ****************) \r\n"
        "\t00000000\t01000000\t02000000\t03000000\t04000000\t05000000\t06000000\t05000000\t\r\n"
        "\t\r\n"
        "\t01000000\t07000000\r\n"
        "\t\t(Tod: Schiff) \r\n"
        "\t\t(Typ:) 06000000\t3C000000\t64000000\t(Bewegung:) 14000000\t(Level:) 01000000"
        "\t00000000\t00000000\t00000000\t00000000\t00000000\r\n"
        "\t\t\t00000000\r\n"
        "\t\t\t00000000\r\n"
        "\r\n"
        "\t01000000\t02000000\t03000000\t04000000\r\n"
        "\t(Count:) 02000000\tABCD\r\n" +
        extra120 + "\t01000000\t02000000\t03000000\t3412" + (version == 93 ? "\tE1E2E3" : "") +
        "\r\n";
    EXPECT_EQ(sink.text(), expected);
    // The image holds the bytes the text stands for. Labels and banners must neither add to them
    // nor hide any.
    EXPECT_EQ(sink.image(), bytes);
  }
}

TEST(TParty, HexExportWithoutAddData) {
  TestDocument doc;
  TParty party(nullptr, doc.document);
  ASSERT_EQ(readParty(party, fixture::partyBytes(fixture::party(1), 93)), StatusOk);
  test::HexSink sink;
  ASSERT_EQ(party.WriteHex(0, sink.hex()), StatusOk);
  // The tab behind the count stays even when no data follows it. Indent 0 puts no tab in front.
  EXPECT_NE(sink.text().find("\r\n(Count:) 00000000\t\r\n"), std::string::npos) << sink.text();
  EXPECT_NE(sink.text().find("(*************** (ohne Besitzer): Party Leere Party "),
            std::string::npos);
}

TEST(TParty, HexBannerKeepsParenthesesOfAHeroNameOutOfTheComment) {
  TestDocument doc;
  const fixture::Bytes bytes =
      fixture::partyBytes(fixture::party(1, {fixture::hero("Zed (alt")}), 93);
  TParty party(nullptr, doc.document);
  ASSERT_EQ(readParty(party, bytes), StatusOk);
  EXPECT_EQ(party.GetCaption(), "Zed (alt");
  test::HexSink sink;
  ASSERT_EQ(party.WriteHex(0, sink.hex()), StatusOk);
  // The banner is itself a comment in parentheses, and a lone opening one from the name would
  // leave it unbalanced. The export therefore shows a square bracket, while GetCaption keeps the
  // name as stored.
  EXPECT_NE(sink.text().find("Party Zed [alt ****************) \r\n"), std::string::npos);
  EXPECT_EQ(sink.image(), bytes);
}

TEST(TPartyList, HoldsOnePartyAndTheExperienceValue) {
  TestDocument doc;
  fixture::PartyList list;
  list.parties = {fixture::party(2, {fixture::hero("Ida")})};
  list.newUnitExperience = 0x4711;
  fixture::Bytes bytes;
  fixture::appendPartyList(bytes, list, 93);

  TPartyList parties(nullptr, doc.document);
  foundation::MemoryStream in = test::streamOf(bytes);
  ASSERT_EQ(parties.ReadFromStream(in), StatusOk);
  EXPECT_EQ(in.position(), static_cast<std::int64_t>(bytes.size()));
  ASSERT_EQ(parties.Count(), 1);
  EXPECT_EQ(parties.Item(0)->Owner(), &parties);
  EXPECT_EQ(parties.NewUnitExperience(), 0x4711);
  foundation::MemoryStream out;
  ASSERT_EQ(parties.WriteToStream(out), StatusOk);
  EXPECT_EQ(out.bytes(), bytes);

  test::HexSink sink;
  ASSERT_EQ(parties.WriteHex(2, sink.hex()), StatusOk);
  const std::string text = sink.text();
  EXPECT_EQ(text.substr(0, 14), "\t\t01000000\r\n\r\n");
  const std::string tail = "\t\t(Erfahrung für neue Einheiten:) 11470000\r\n"_ansi;
  // Checked first because the sizes are unsigned: with a text shorter than the tail, the
  // subtraction below would wrap around.
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(sink.image(), bytes);
}

TEST(TPartyList, RefusesMoreThanOneParty) {
  TestDocument doc;
  fixture::PartyList list;
  // Both parties are complete, so it is the count of 2 that is refused. The list then stays empty
  // instead of keeping the first party.
  list.parties = {fixture::party(1), fixture::party(1)};
  fixture::Bytes bytes;
  fixture::appendPartyList(bytes, list, 93);
  TPartyList parties(nullptr, doc.document);
  foundation::MemoryStream in = test::streamOf(bytes);
  EXPECT_EQ(parties.ReadFromStream(in), StatusError);
  EXPECT_EQ(parties.Count(), 0);
  EXPECT_EQ(
      doc.recorder.messages,
      std::vector<std::string>{"2 Einträge sollen gelesen werden, erlaubt sind aber nur 1!"_ansi});
}

}  // namespace
}  // namespace kestrion::savegame
