// Places: stored forms of the five kinds, names and faiths in their banners,
// city names and facilities, and the exact hex export. Places are composed
// with the fixture builder (tools/fixture); the type code in front of a place
// is read here the way the object list reads it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/cp1252.h"
#include "objects_test_support.h"
#include "savegame/object_list.h"
#include "savegame/parties.h"
#include "savegame/places.h"

namespace kestrion::savegame {
namespace {

using namespace foundation::literals;
using test::TestDocument;

/// Reads the place of the composed bytes (type code in front) into a new
/// place object.
std::unique_ptr<TPartyContainer> readPlace(TestDocument& doc, const fixture::Place& composed,
                                           std::int32_t layout = 93) {
  // The code in front decides which class is created, and it must be taken off the stream first,
  // because ReadFromStream of the place starts behind it. The final position check then shows that
  // the place used up exactly its own bytes.
  const fixture::Bytes bytes = fixture::placeBytes(composed, layout);
  foundation::MemoryStream stream = test::streamOf(bytes);
  std::int32_t code = 0;
  stream.readInt32LE(code);
  std::unique_ptr<TPartyContainer> place = TLS_SPR::CreatePlace(code, doc.document);
  EXPECT_NE(place, nullptr);
  // The null check repeats the expectation above because EXPECT does not stop the function;
  // without it the read below would go through a null pointer. Callers get the null pointer back
  // and have to stop themselves.
  if (place == nullptr) {
    return nullptr;
  }
  EXPECT_EQ(place->ReadFromStream(stream), StatusOk);
  EXPECT_EQ(stream.position(), static_cast<std::int64_t>(bytes.size()));
  return place;
}

// The place writes its type code as well, so the result compares directly with the composed bytes,
// code included.
foundation::Bytes written(TPartyContainer& place) {
  foundation::MemoryStream out;
  EXPECT_EQ(place.WriteToStream(out), StatusOk);
  return out.bytes();
}

/// The first line of the hex export that holds a banner.
std::string bannerOf(TPartyContainer& place) {
  test::HexSink sink;
  EXPECT_EQ(place.WriteHex(1, sink.hex()), StatusOk);
  const std::string text = sink.text();
  const std::size_t start = text.find("(*");
  // Cuts from the opening parenthesis up to the line end. The carriage return is left out, but the
  // blank behind the closing parenthesis stays, which is why the expected banners end in one.
  // Banners of parties inside the place come later in the text and are not reached.
  return text.substr(start, text.find('\r', start) - start);
}

fixture::Party someParty() {
  return fixture::party(3, {fixture::hero("Held"), fixture::troop(2)});
}

TEST(Places, EveryKindIsWrittenBackAsRead) {
  struct Case {
    const char* what;
    fixture::Place place;
  };
  // The header starts with 1 because its first value repeats the type code of a hut. The values
  // behind it differ from each other, so a mixed-up order would show in the bytes.
  fixture::Place hut = fixture::hut(29, 5, someParty());
  hut.header = {1, 11, 12, 13, 14};
  hut.partyList.newUnitExperience = 77;
  fixture::Place city = fixture::city("Burg", 4, 2, 6, someParty());
  // Each of the ten facilities gets its own pair of values, for example 9 and 103 for the one at
  // index 3. A facility read from the wrong position, or two of them exchanged, would change the
  // written bytes.
  for (int i = 0; i < 10; ++i) {
    city.facilities[static_cast<std::size_t>(i)].novizen = i * 3;
    city.facilities[static_cast<std::size_t>(i)].after[8] = 100 + i;
  }
  city.cityExtra28 = {1, 2, 3, 4, 5, 6, 7};
  fixture::Place seven = fixture::seven();
  // Starts at 1 because value 0 repeats the type code 7, which the builder has already set.
  for (std::size_t i = 1; i < seven.seven.size(); ++i) {
    seven.seven[i] = static_cast<std::int32_t>(i * 1000);
  }
  const std::vector<Case> cases = {
      {"open terrain", fixture::openAir(someParty())},
      {"hut", hut},
      {"empty building", fixture::building(9, 3)},
      {"city", city},
      {"type 7", seven},
  };
  // The layout goes both to the document and to the builder. They have to agree, since the party
  // inside a place is three bytes longer in 93 than in 92.
  for (std::int32_t layout : {92, 93}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(layout));
      TestDocument doc(layout);
      std::unique_ptr<TPartyContainer> place = readPlace(doc, c.place, layout);
      ASSERT_NE(place, nullptr);
      EXPECT_EQ(written(*place), fixture::placeBytes(c.place, layout));
      EXPECT_TRUE(doc.recorder.messages.empty());
    }
  }
}

TEST(Places, TheTypeCodeInFrontIsKeptAsRead) {
  // The copies of the type code inside a place may disagree with the code in
  // front of it; the file is still written back unchanged, and exported so.
  fixture::Place hut = fixture::hut(1, 2);
  hut.header[0] = 3;
  fixture::Place seven = fixture::seven();
  seven.seven[0] = 9;
  fixture::Place open = fixture::openAir(someParty());
  // Open terrain has no header of its own; here the copy of the type code lies in the record of
  // its party.
  open.partyList.parties[0].objectType = 5;
  for (const fixture::Place& composed : {hut, seven, open}) {
    TestDocument doc;
    std::unique_ptr<TPartyContainer> place = readPlace(doc, composed);
    ASSERT_NE(place, nullptr);
    const fixture::Bytes bytes = fixture::placeBytes(composed, 93);
    EXPECT_EQ(written(*place), bytes);
    test::HexSink sink;
    ASSERT_EQ(place->WriteHex(1, sink.hex()), StatusOk);
    EXPECT_EQ(sink.image(), bytes);
  }
  TestDocument doc;
  std::unique_ptr<TPartyContainer> place = readPlace(doc, open);
  // The two accessors answer different questions: TypeCode gives 0, the code that chose the class,
  // and StoredType gives the 5 found in the party record. Merging them would break writing back a
  // place whose codes disagree.
  EXPECT_EQ(static_cast<TOpenAir&>(*place).StoredType(), 5);
  EXPECT_EQ(place->TypeCode(), 0);
}

TEST(Places, NamesAndFaithsInTheBanner) {
  struct Case {
    const char* what;
    fixture::Place place;
    std::string banner;
  };
  // A banner holds the owner's faith, the kind or name, and the origin faith. A hut answers the
  // first and the last from its one stored faith, -1 meaning none and 15 giving a marked number.
  // The other kinds print a placeholder where they have no answer. The city looks up its owning
  // player instead, and with none present shows "(ohne Besitzer)". Two blanks follow the colon for
  // each kind except the city.
  const std::vector<Case> cases = {
      {"great temple", fixture::hut(30, 5),
       "(******************** Wasser:  großer Tempel, Wasser ******************) "_ansi},
      {"hut without faith", fixture::hut(29, -1),
       "(******************** (ohne Kult):  Hütte, (ohne Kult) ******************) "_ansi},
      {"hut of faith 15", fixture::hut(29, 15),
       "(******************** Kult 15??:  Hütte, Kult 15?? ******************) "_ansi},
      {"mage tower", fixture::building(9, 2),
       "(******************** (GetOwnerKult noch nicht implementiert):  Magierturm, Ordnung "
       "******************) "},
      {"barracks", fixture::building(10, 4),
       "(******************** (GetOwnerKult noch nicht implementiert):  Kaserne, Feuer "
       "******************) "},
      {"thieves' guild", fixture::building(12, 0),
       "(******************** (GetOwnerKult noch nicht implementiert):  Diebesgilde, Leben "
       "******************) "},
      {"library", fixture::building(14, 7),
       "(******************** (GetOwnerKult noch nicht implementiert):  Bibliothek, Luft "
       "******************) "},
      {"unknown building", fixture::building(11, 1),
       "(******************** (GetOwnerKult noch nicht implementiert):  unbekanntes Gebäude, Tod "
       "******************) "_ansi},
      {"open terrain", fixture::openAir(someParty()),
       "(******************** (GetOwnerKult noch nicht implementiert):  offenes Gelände, "
       "(GetOriginKult noch nicht implementiert) ******************) "_ansi},
      {"type 7", fixture::seven(),
       "(******************** (GetOwnerKult noch nicht implementiert):  unbekannt (TSeven), "
       "(GetOriginKult noch nicht implementiert) ******************) "},
      {"city of nobody", fixture::city("Rom", 1, 6, 3),
       "(******************** (ohne Besitzer): Hauptstadt Rom, Chaos ******************) "},
      {"city name with parentheses", fixture::city("Alt (Neu)", 1, 6, 3),
       "(******************** (ohne Besitzer): Hauptstadt Alt [Neu], Chaos ******************) "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDocument doc;
    std::unique_ptr<TPartyContainer> place = readPlace(doc, c.place);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(bannerOf(*place), c.banner);
  }
}

TEST(TCity, NameIsCutToItsField) {
  TestDocument doc;
  // 28 characters fill the name field completely, leaving no room for a terminating zero. GetName
  // must stop at the end of the field, or it would run on into the level stored right behind.
  const std::string full(28, 'S');
  std::unique_ptr<TPartyContainer> place = readPlace(doc, fixture::city(full, 1, 1, 1));
  TCity& city = static_cast<TCity&>(*place);
  EXPECT_EQ(city.GetName(), full);
  // Setting the name it already has must not mark the document as changed.
  city.SetName(full);
  EXPECT_FALSE(doc.document.Modified());

  // 30 characters are two more than the field holds. Writing them all would put the last two into
  // the level at offset 36, which the check at the end of the test would notice.
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  city.SetName(thirty);
  EXPECT_EQ(city.GetName(), thirty.substr(0, 28));
  EXPECT_TRUE(doc.document.Modified());
  city.SetName("Ulm");
  EXPECT_EQ(city.GetName(), "Ulm");
  EXPECT_EQ(city.Int32At(36), 1) << "the level behind the name is untouched";
}

TEST(TCity, ValuesAndFacilities) {
  TestDocument doc;
  fixture::Place composed = fixture::city("Ulm", 7, 2, 4);
  composed.facilities[3].novizen = 12;
  std::unique_ptr<TPartyContainer> place = readPlace(doc, composed);
  TCity& city = static_cast<TCity&>(*place);
  EXPECT_EQ(city.GetLevel(), 7);
  EXPECT_EQ(city.OwnerPlayer(), 2);
  EXPECT_EQ(city.GetOriginKult(), 4);
  // Player 2 is named as owner, but no player entry has been read, so the owner's faith is the -2
  // for a missing owner. The origin faith is stored in the city itself and needs no player.
  EXPECT_EQ(city.GetOwnerKult(), -2);
  EXPECT_EQ(city.GetTypeName(), "Hauptstadt");

  // Only the indexes 1 to 5 have names of their own. The others within the ten share one text,
  // which differs from the text for an index out of range tested below.
  const std::vector<std::string> captions = {"Unbekannt", "Festung",  "Magistrat", "Tempel",
                                             "Taverne",   "Markt",    "Unbekannt", "Unbekannt",
                                             "Unbekannt", "Unbekannt"};
  for (int i = 0; i < TCity::FacilityCount; ++i) {
    EXPECT_EQ(city.Facility(i).GetTypeName(), captions[static_cast<std::size_t>(i)]);
    EXPECT_EQ(city.Facility(i).Owner(), &city);
  }
  TCityEinrichtung tenth(&city, 10, doc.document);
  EXPECT_EQ(tenth.GetTypeName(), "unbekannter Einrichtungsindex");

  TCityEinrichtung& temple = city.Facility(3);
  EXPECT_EQ(temple.GetNovizen(), 12);
  // A negative number is ignored and an equal one changes nothing, so neither may mark the
  // document. Only 13, a new and valid value, does.
  temple.SetNovizen(-1);
  temple.SetNovizen(12);
  EXPECT_EQ(temple.GetNovizen(), 12);
  EXPECT_FALSE(doc.document.Modified());
  temple.SetNovizen(13);
  EXPECT_EQ(temple.GetNovizen(), 13);
  EXPECT_TRUE(doc.document.Modified());
}

TEST(Places, HexExportOfAHut) {
  // Version 92 is used here, so the party ends with the word 0000 and has no extra bytes behind
  // it.
  TestDocument doc(92);
  fixture::Place composed = fixture::hut(29, 5, fixture::party(3));
  composed.header = {1, 11, 12, 13, 14};
  composed.hut.more = {1, 2, 3};
  composed.partyList.newUnitExperience = 9;
  std::unique_ptr<TPartyContainer> place = readPlace(doc, composed, 92);

  test::HexSink sink;
  ASSERT_EQ(place->WriteHex(1, sink.hex()), StatusOk);
  std::string extra120 = "\t\t\t00000000";
  for (int i = 1; i < 30; ++i) {
    extra120 += "\t00000000";
  }
  // The _ansi suffix on one literal applies to the whole run of adjacent literals it is joined
  // with, so the umlauts are converted wherever they stand in it. The indent grows by one level
  // each time: hut at one tab, its contents at two, the party at three.
  const std::string expected =
      "\r\n"
      "\t01000000\t(******************** Wasser:  Hütte, Wasser ******************) \r\n"_ansi
      "\t\t01000000\t0B000000\t0C000000\t0D000000\t0E000000\r\n"
      "\t\t1D000000\t01000000\t02000000\t03000000\t05000000\t\r\n"
      "\t\t01000000\r\n"
      "\r\n"
      "\t\t\t(*************** (ohne Besitzer): Party Leere Party ****************) \r\n"
      "\t\t\t00000000\t00000000\t00000000\t00000000\t00000000\t00000000\t00000000\t03000000\t\r\n"
      "\t\t\t\r\n"
      "\t\t\t00000000\t00000000\r\n"
      "\t\t\t00000000\t00000000\t00000000\t00000000\r\n"
      "\t\t\t(Count:) 00000000\t\r\n" +
      extra120 +
      "\r\n"
      "\t\t\t00000000\t00000000\t00000000\t0000\r\n"
      "\t\t(Erfahrung für neue Einheiten:) 09000000\r\n"_ansi
      "\r\n";
  EXPECT_EQ(sink.text(), expected);
  EXPECT_EQ(sink.image(), fixture::placeBytes(composed, 92));
}

TEST(Places, HexExportOfACityListsItsFacilities) {
  TestDocument doc;
  fixture::Place composed = fixture::city("Ulm", 7, 2, 4);
  composed.cityExtra28 = {1, 2, 3, 4, 5, 6, 7};
  for (std::size_t i = 0; i < 10; ++i) {
    // Numbers the facilities in their first value, so that the rows below prove their order as
    // well as their content.
    composed.facilities[i].before[0] = static_cast<std::int32_t>(i);
  }
  std::unique_ptr<TPartyContainer> place = readPlace(doc, composed);
  test::HexSink sink;
  ASSERT_EQ(place->WriteHex(1, sink.hex()), StatusOk);
  const std::string text = sink.text();

  // The captions are padded to nine characters, the length of the longest ones, which keeps the
  // columns aligned.
  const std::vector<std::string> captions = {
      "(Unbekannt) ", "(Festung  ) ", "(Magistrat) ", "(Tempel   ) ", "(Taverne  ) ",
      "(Markt    ) ", "(Unbekannt) ", "(Unbekannt) ", "(Unbekannt) ", "(Unbekannt) "};
  std::string zeros16;
  for (int i = 0; i < 16; ++i) {
    zeros16 += "\t00000000";
  }
  std::string expected;
  for (std::size_t i = 0; i < 10; ++i) {
    // A facility row has 17 values: the index and 16 zeros. Putting a "0" before the index gives a
    // correct hex byte because the indexes have a single digit.
    expected += "\t\t" + captions[i] + "\t0" + std::to_string(i) + "000000" + zeros16 + "\r\n";
  }
  expected +=
      "\t\t01000000\t02000000\t03000000\t04000000\t05000000\t06000000\r\n"
      "\t\t07000000\r\n"
      "\t\t00000000\r\n"
      "\t\t(Erfahrung für neue Einheiten:) 00000000\r\n"_ansi
      "\r\n";
  ASSERT_GE(text.size(), expected.size());
  // Compares the end of the text only, from the first facility row on: the ten rows, the seven
  // extra values split six and one, the party count 0 and the experience. The image check covers
  // the bytes of the front part too.
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
  EXPECT_EQ(sink.image(), fixture::placeBytes(composed, 93));
}

TEST(Places, HexExportOfOpenTerrainAndTypeSeven) {
  TestDocument doc;
  std::unique_ptr<TPartyContainer> open = readPlace(doc, fixture::openAir(fixture::party(1)));
  test::HexSink openSink;
  ASSERT_EQ(open->WriteHex(1, openSink.hex()), StatusOk);
  EXPECT_EQ(openSink.text().substr(0, 12), "\r\n\t00000000\t");
  // The party banner follows the place banner directly and at two tabs. There is no count line
  // between them as in a hut, because open terrain holds its party without a party list.
  EXPECT_NE(openSink.text().find("******************) \r\n\r\n\t\t(*************** "),
            std::string::npos);

  fixture::Place composed = fixture::seven();
  for (std::size_t i = 1; i < composed.seven.size(); ++i) {
    composed.seven[i] = static_cast<std::int32_t>(i);
  }
  std::unique_ptr<TPartyContainer> seven = readPlace(doc, composed);
  EXPECT_EQ(seven->Parties().Count(), 0);
  EXPECT_EQ(seven->GetTypeIndex(), 0);
  test::HexSink sink;
  ASSERT_EQ(seven->WriteHex(2, sink.hex()), StatusOk);
  // The 7 appears twice: once as the code in front, once as value 0 of the place. The 17 values
  // are split into rows of nine and eight.
  const std::string expected =
      "\r\n"
      "\t\t07000000\t(******************** (GetOwnerKult noch nicht implementiert):  unbekannt "
      "(TSeven), (GetOriginKult noch nicht implementiert) ******************) \r\n"
      "\t\t\t07000000\t01000000\t02000000\t03000000\t04000000\t05000000\t06000000\t07000000"
      "\t08000000\r\n"
      "\t\t\t09000000\t0A000000\t0B000000\t0C000000\t0D000000\t0E000000\t0F000000\t10000000\r\n"
      "\r\n";
  EXPECT_EQ(sink.text(), expected);
  EXPECT_EQ(sink.image(), fixture::placeBytes(composed, 93));
}

TEST(Places, HexExportReportsAFailedWrite) {
  // The single writes of an export do not stop it, but a failure among them
  // must not be reported as success.
  const std::vector<fixture::Place> places = {fixture::hut(29, 5, someParty()),
                                              fixture::city("Ulm", 1, 1, 1, someParty()),
                                              fixture::openAir(someParty()), fixture::seven()};
  for (const fixture::Place& composed : places) {
    TestDocument doc;
    std::unique_ptr<TPartyContainer> place = readPlace(doc, composed);
    for (std::size_t capacity : {0u, 20u, 300u}) {
      SCOPED_TRACE(capacity);
      // The stream takes over the sink, so each capacity gets a new pair. The three capacities let
      // the failure strike at different depths of the export, and the status has to report it in
      // each case.
      hexfile::THexFileStream hex(nullptr, std::make_unique<test::FullSink>(capacity));
      EXPECT_EQ(place->WriteHex(1, hex), StatusError);
    }
  }
}

}  // namespace
}  // namespace kestrion::savegame
