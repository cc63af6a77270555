// Actors, fighters and artifacts: stored layout by type, refusals and
// warnings while reading, the value accessors with their sums and averages,
// and the exact hex export. Actors are composed with the fixture builder
// (tools/fixture), which keeps its own copy of the type sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "foundation/cp1252.h"
#include "objects_test_support.h"
#include "savegame/actors.h"

namespace kestrion::savegame {
namespace {

using namespace foundation::literals;
using test::TestDocument;

fixture::Bytes bytesOf(const fixture::Actor& actor) {
  return fixture::actorBytes(actor);
}

/// Reads one actor from its composed bytes; the stream position after the
/// read is stored in consumed.
Status readActor(TActor& actor, const fixture::Bytes& bytes, std::int64_t* consumed = nullptr) {
  // A fresh memory stream starts at the front of the bytes, so the position after the read equals
  // the number of bytes taken.
  foundation::MemoryStream stream = test::streamOf(bytes);
  const Status status = actor.ReadFromStream(stream);
  // The position is stored whatever the status says, so a caller that asks for it must check the
  // status as well.
  if (consumed != nullptr) {
    *consumed = stream.position();
  }
  return status;
}

// The check inside is an EXPECT because gtest's ASSERT macros return without a value and would not
// compile in a function that returns bytes. After a failed write the caller still gets whatever
// reached the stream.
foundation::Bytes written(TActor& actor) {
  foundation::MemoryStream out;
  EXPECT_EQ(actor.WriteToStream(out), StatusOk);
  return out.bytes();
}

// Each byte equals its own index, 0 to 27, so a lost, shifted or swapped byte shows up in a
// comparison. In the hex export the record reads as seven groups, from 00010203 to 18191A1B.
fixture::PropertyRecord counting28() {
  fixture::PropertyRecord record{};
  for (std::size_t i = 0; i < record.size(); ++i) {
    record[i] = static_cast<std::uint8_t>(i);
  }
  return record;
}

// Same pattern as counting28, but 20 bytes long: five groups in the hex export, the last one
// 10111213.
fixture::ArtifactRecord counting20() {
  fixture::ArtifactRecord record{};
  for (std::size_t i = 0; i < record.size(); ++i) {
    record[i] = static_cast<std::uint8_t>(i);
  }
  return record;
}

// The sizes are summed by hand from the parts: 40 for the record, 47 for the extra record, 20 for
// mana, 4 for a list count, 28 per property, 20 per artifact, and 8 for a fighter's hits and
// property count. The full hero comes to 40 + 47 + 4 + 1400 + 4 + 300 = 1795 bytes.
TEST(TActor, StoredLayoutFollowsTheTypeAndIsWrittenBackUnchanged) {
  struct Case {
    const char* what;
    fixture::Actor actor;
    std::size_t size;
  };
  fixture::Actor full = fixture::hero("Voll", 1);
  // 50 properties and 15 artifacts are the largest lists a read accepts;
  // RefusesBadTypesAndHitPoints shows 51 and 16 being refused.
  full.properties.assign(50, counting28());
  full.artifacts.assign(15, counting20());
  fixture::Actor troop = fixture::troop(3, 7);
  // The middle fighter alone has properties, so the third fighter and the tail value are found
  // only if the 56 bytes of that inner list are read in full.
  troop.fighters[1].properties.assign(2, counting28());
  // Four different bytes, so a tail value written back in another byte order would not match.
  troop.tailValue = 0x11223344;
  const std::vector<Case> cases = {
      {"ship: record, properties, artifacts", fixture::ship(6), 40 + 4 + 4},
      {"magician: record, extra, mana", fixture::magician("Mora", 9, 0), 40 + 47 + 20 + 4 + 4},
      {"empty troop: record, extra, fighters", fixture::troop(0, 0, 3), 40 + 47 + 4 + 4 + 4},
      {"type 12: record, extra, properties", fixture::extraNoHero(12, "Nix"), 40 + 47 + 4 + 4},
      {"hero with full lists", full, 40 + 47 + 4 + 50 * 28 + 4 + 15 * 20},
      {"troop of three", troop, 40 + 47 + 4 + 3 * 8 + 2 * 28 + 4 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new document for each case keeps the recorder empty at the start; a message from one case
    // cannot count against the next.
    TestDocument doc;
    TActor actor(nullptr, doc.document);
    const fixture::Bytes bytes = bytesOf(c.actor);
    // Checks the fixture against the hand-made sum before TActor is involved, so a wrong layout in
    // the builder is not mistaken for a reading error.
    ASSERT_EQ(bytes.size(), c.size);
    std::int64_t consumed = 0;
    ASSERT_EQ(readActor(actor, bytes, &consumed), StatusOk);
    EXPECT_EQ(consumed, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(written(actor), bytes);
    EXPECT_TRUE(doc.recorder.messages.empty());
  }
}

// The three actors share one document, so the checks for an unmodified document hold only while no
// accepted edit comes before them. The first accepted one is the cut name; reading alone does not
// mark the document.
TEST(TActor, NamesOnlyHeroesAndCutsEditedNames) {
  TestDocument doc;
  TActor type12(nullptr, doc.document);
  // Type 12 stores an extra record with name bytes in it, yet it is no hero: GetName hides them
  // and SetName does nothing.
  ASSERT_EQ(readActor(type12, bytesOf(fixture::extraNoHero(12, "Versteckt"))), StatusOk);
  EXPECT_EQ(type12.GetName(), "");
  type12.SetName("Neu");
  EXPECT_FALSE(doc.document.Modified());

  TActor troop(nullptr, doc.document);
  ASSERT_EQ(readActor(troop, bytesOf(fixture::troop(1))), StatusOk);
  troop.SetName("Truppe");
  EXPECT_EQ(troop.GetName(), "");
  EXPECT_FALSE(doc.document.Modified());

  TActor hero(nullptr, doc.document);
  ASSERT_EQ(readActor(hero, bytesOf(fixture::hero(std::string(35, 'x')))), StatusOk);
  EXPECT_EQ(hero.GetName(), std::string(35, 'x')) << "a full field has no NUL";
  // Setting the name it already has is no edit, even when the name fills the whole field.
  hero.SetName(std::string(35, 'x'));
  EXPECT_FALSE(doc.document.Modified());

  // 40 characters, 5 more than the field holds; the stored name ends with the digit 8.
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  hero.SetName(forty);
  EXPECT_EQ(hero.GetName(), forty.substr(0, 35));
  EXPECT_TRUE(doc.document.Modified());
  hero.SetName("Kurz");
  EXPECT_EQ(hero.GetName(), "Kurz");
  const auto& extra = hero.ExtraRecord();
  // The name starts at byte 12 of the extra record, behind three 4-byte values, and "Kurz" takes 4
  // bytes. From byte 16 on nothing may be left of the 35 characters stored before.
  for (std::size_t i = 12 + 4; i < extra.size(); ++i) {
    EXPECT_EQ(extra[i], 0) << "the rest of the field is NUL at " << i;
  }
}

// Each actor has a single fault, because the whole message list is compared: a second message for
// the same fault would fail the case too.
TEST(TActor, RefusesBadTypesAndHitPoints) {
  struct Case {
    const char* what;
    fixture::Actor actor;
    std::string message;
  };
  fixture::Actor type120 = fixture::ship(6);
  type120.actorType = 120;
  fixture::Actor typeMinus1 = fixture::ship(6);
  typeMinus1.actorType = -1;
  fixture::Actor negative = fixture::hero("Minus");
  negative.hits = -1;
  fixture::Actor fourFighters = fixture::troop(4);
  fixture::Actor manyProperties = fixture::ship(6);
  manyProperties.properties.assign(51, fixture::PropertyRecord{});
  fixture::Actor manyArtifacts = fixture::ship(6);
  manyArtifacts.artifacts.assign(16, fixture::ArtifactRecord{});
  fixture::Actor negativeCount = fixture::ship(6);
  // The count is set apart from the list, so the stored number can be one that no real list could
  // have.
  negativeCount.propertyCount = -1;
  fixture::Actor badFighter = fixture::troop(2);
  // The fault sits in the second fighter, so the offset in the message depends on the first having
  // been read. The faulty hits start at 99, and the message names 103, the position behind them.
  badFighter.fighters[1].hits = -5;
  const std::vector<Case> cases = {
      {"type 120", type120, "TActor: ungültiger Actortyp 120"_ansi},
      {"type -1", typeMinus1, "TActor: ungültiger Actortyp -1"_ansi},
      {"negative hits", negative, "TActor: Trefferzahl < 0"},
      {"four fighters", fourFighters,
       "4 Einträge sollen gelesen werden, erlaubt sind aber nur 3!"_ansi},
      {"51 properties", manyProperties,
       "51 Einträge sollen gelesen werden, erlaubt sind aber nur 50!"_ansi},
      {"16 artifacts", manyArtifacts,
       "16 Einträge sollen gelesen werden, erlaubt sind aber nur 15!"_ansi},
      {"negative count", negativeCount, "Negative Listenanzahl gelesen!"},
      // record 40, extra 47, count 4, first fighter 4 + 4, second hits 4
      {"negative fighter", badFighter, "TSingleActor: Trefferzahl < 0 bei Offset 103"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDocument doc;
    TActor actor(nullptr, doc.document);
    EXPECT_EQ(readActor(actor, bytesOf(c.actor)), StatusError);
    EXPECT_EQ(doc.recorder.messages, std::vector<std::string>{c.message});
  }

  // The other side of the limit: three fighters are still accepted where four are refused.
  TestDocument doc;
  TActor three(nullptr, doc.document);
  EXPECT_EQ(readActor(three, bytesOf(fixture::troop(3))), StatusOk);
  EXPECT_EQ(three.Fighters()->Count(), 3);
}

// A wrong marker is reported once, with one beep, and zero hits are not reported at all; neither
// stops the read. The mana value lies behind the record and the extra record, so getting 5 back
// shows that reading went on in the right place.
TEST(TActor, WarnsAboutMarkerAndZeroHitsAndReadsOn) {
  TestDocument doc;
  fixture::Actor odd = fixture::magician("Odd", 5);
  odd.marker = 0x65;
  odd.hits = 0;
  TActor actor(nullptr, doc.document);
  const fixture::Bytes bytes = bytesOf(odd);
  std::int64_t consumed = 0;
  EXPECT_EQ(readActor(actor, bytes, &consumed), StatusOk);
  EXPECT_EQ(consumed, static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(doc.recorder.messages,
            std::vector<std::string>{"TActor: Achtung: 64h erwartet, aber 00000065 gelesen"});
  EXPECT_EQ(doc.recorder.beeps, 1);
  EXPECT_EQ(actor.GetMana(), 5);
}

// Halves go to the even neighbour: 5 / 2 = 2.5 gives 2, 7 / 2 = 3.5 gives 4, and -5 / 2 gives -2.
// A count of zero gives 0 whatever the sum. The last row has a sum beyond 32 bits, though its
// average still fits.
TEST(RoundedAverage, RoundsHalvesToEvenAndNeverFails) {
  struct Case {
    std::int64_t sum, count;
    std::int32_t average;
  };
  const std::vector<Case> cases = {
      {18, 3, 6},
      {5, 2, 2},
      {7, 2, 4},
      {21, 2, 10},
      {33, 3, 11},
      {10, 4, 2},
      {11, 4, 3},
      {-5, 2, -2},
      {-7, 2, -4},
      {-4, 3, -1},
      {0, 0, 0},
      {7, 0, 0},
      {3 * std::int64_t{std::numeric_limits<std::int32_t>::max()}, 3,
       std::numeric_limits<std::int32_t>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::RoundedAverage(c.sum, c.count), c.average) << c.sum << " / " << c.count;
  }
}

// A troop keeps a stored total next to its fighters' hits. GetHits returns the stored total, while
// GetHitValue returns the fighters' average, so the two can disagree after a read, here 99 against
// 18 / 3 = 6.
TEST(TActor, TroopHitPointsFollowTheFighters) {
  TestDocument doc;
  fixture::Actor composed = fixture::troop(3);
  composed.fighters[0].hits = 5;
  composed.fighters[1].hits = 6;
  composed.fighters[2].hits = 7;
  composed.hits = 99;  // disagrees with the fighters until the first edit
  TActor troop(nullptr, doc.document);
  ASSERT_EQ(readActor(troop, bytesOf(composed)), StatusOk);
  TSingleActorList& fighters = *troop.Fighters();
  EXPECT_EQ(troop.GetHits(), 99);
  EXPECT_EQ(fighters.GetHitSum(), 18);
  EXPECT_EQ(fighters.GetHitAverage(), 6);
  EXPECT_EQ(troop.GetHitValue(), 6);
  EXPECT_EQ(fighters.Item(0)->GetTypeName(), "Einzelkämpfer"_ansi);

  // Editing a fighter also renews the troop's stored total: 5 + 9 + 7 = 21 replaces the 99.
  fighters.Item(1)->SetHits(9);
  EXPECT_EQ(troop.GetHits(), 21);
  EXPECT_TRUE(doc.document.Modified());

  // For a troop the value goes to each fighter, not into the total, which then follows as 3 * 4 =
  // 12.
  troop.SetHitValue(4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(fighters.Item(i)->GetHits(), 4);
  }
  EXPECT_EQ(troop.GetHits(), 12);

  fighters.Item(0)->SetHits(5);  // 5, 4, 4: 13 / 3 = 4.33
  EXPECT_EQ(troop.GetHitValue(), 4);
}

// The hits add up to 3 max - 2, which does not fit 32 bits. The sum is clamped to max, but the
// average must come from the unclamped sum: dividing the clamped one by 3 would give 715827882
// instead of max - 1.
TEST(TActor, TroopHitSumIsClampedAndNeverTurnsNegative) {
  TestDocument doc;
  constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
  fixture::Actor composed = fixture::troop(3, 1);
  for (fixture::Fighter& fighter : composed.fighters) {
    fighter.hits = max - 1;
  }
  TActor troop(nullptr, doc.document);
  ASSERT_EQ(readActor(troop, bytesOf(composed)), StatusOk);
  // The edit is needed to renew the troop's total; reading alone leaves the stored one in place.
  troop.Fighters()->Item(2)->SetHits(max);
  EXPECT_EQ(troop.GetHits(), max);
  EXPECT_EQ(troop.Fighters()->GetHitSum(), max);
  EXPECT_EQ(troop.GetHitValue(), max - 1);  // (3 max - 2) / 3, rounded
}

// With no fighters the average is 0 rather than a division by zero, and SetHitValue finds nobody
// to change, so the total stays 0 too.
TEST(TActor, TroopWithoutFightersAveragesToZero) {
  TestDocument doc;
  TActor troop(nullptr, doc.document);
  ASSERT_EQ(readActor(troop, bytesOf(fixture::troop(0))), StatusOk);
  EXPECT_EQ(troop.GetHitValue(), 0);
  troop.SetHitValue(5);
  EXPECT_EQ(troop.GetHits(), 0);
}

TEST(TActor, SettersRefuseNegativesAndUnchangedValues) {
  TestDocument doc;
  TActor hero(nullptr, doc.document);
  ASSERT_EQ(readActor(hero, bytesOf(fixture::hero("Kor"))), StatusOk);  // 40 hits, 12 moves

  // None of the five calls up to SetLevel(3) may count as an edit: negative hits and movement are
  // refused, and the others repeat the value already there. One look at Modified covers them all.
  hero.SetHits(-1);
  hero.SetHits(40);
  hero.SetMovement(-1);
  hero.SetMovement(12);
  hero.SetLevel(3);
  EXPECT_EQ(hero.GetHits(), 40);
  EXPECT_EQ(hero.GetMovement(), 12);
  EXPECT_FALSE(doc.document.Modified());

  // Level differs from hits and movement: a negative value is accepted and stored.
  hero.SetLevel(-1);
  EXPECT_EQ(hero.GetLevel(), -1);
  EXPECT_TRUE(doc.document.Modified());

  hero.SetMovement(20);
  // Without fighters, the hit value is the actor's own hits.
  hero.SetHitValue(41);
  EXPECT_EQ(hero.GetMovement(), 20);
  EXPECT_EQ(hero.GetHitValue(), 41);
}

// Unlike SetHits(40), which leaves the document unmodified, SetHitValue marks it even when the
// hits stay at 40.
TEST(TActor, SetHitValueMarksModifiedEvenWhenUnchanged) {
  TestDocument doc;
  TActor hero(nullptr, doc.document);
  ASSERT_EQ(readActor(hero, bytesOf(fixture::hero("Kor"))), StatusOk);
  hero.SetHitValue(40);
  EXPECT_TRUE(doc.document.Modified());
}

// Both the getter and the setter report a hero who is no magician, hence the same message twice.
// The getter then returns 0 and the setter changes nothing.
TEST(TActor, ManaBelongsToMagiciansOnly) {
  TestDocument doc;
  TActor warrior(nullptr, doc.document);
  ASSERT_EQ(readActor(warrior, bytesOf(fixture::hero("Kor", 1))), StatusOk);
  EXPECT_EQ(warrior.GetMana(), 0);
  warrior.SetMana(10);
  EXPECT_EQ(doc.recorder.messages,
            (std::vector<std::string>{"Kor ist kein Magier!", "Kor ist kein Magier!"}));
  EXPECT_FALSE(doc.document.Modified());

  TActor mage(nullptr, doc.document);
  ASSERT_EQ(readActor(mage, bytesOf(fixture::magician("Mora", 30))), StatusOk);
  mage.SetMana(30);
  EXPECT_FALSE(doc.document.Modified());
  mage.SetMana(31);
  EXPECT_EQ(mage.GetMana(), 31);
  EXPECT_TRUE(doc.document.Modified());
}

TEST(TActor, HexExportOfAMagician) {
  TestDocument doc;
  fixture::Actor composed = fixture::magician("Merlin", 50);
  composed.hits = 30;
  // The plain values run from 1 to 12 through the three groups, so each shows its own place in the
  // text.
  composed.more = {1, 2, 3, 4, 5};
  composed.extraValues = {6, 7, 8};
  composed.manaMore = {9, 10, 11, 12};
  composed.properties = {counting28()};
  composed.artifacts = {counting20()};
  TActor actor(nullptr, doc.document);
  const fixture::Bytes bytes = bytesOf(composed);
  ASSERT_EQ(readActor(actor, bytes), StatusOk);

  test::HexSink sink;
  // The first argument is the indent: 1 puts one more tab before each line than the 0 used for the
  // troop.
  EXPECT_EQ(actor.WriteHex(1, sink.hex()), StatusOk);
  // Numbers appear low byte first, so 30 hits read 1E000000. The name field is 35 bytes, or 70
  // digits: "Merlin" takes 12 and 58 zeros follow.
  const std::string expected =
      "\t(Tod: Magier, Merlin) \r\n"
      "\t(Typ:) 00000000\t1E000000\t64000000\t(Bewegung:) 0C000000\t(Level:) 03000000"
      "\t01000000\t02000000\t03000000\t04000000\t05000000\r\n"
      "\t06000000\t07000000\t08000000\t4D65726C696E" +
      std::string(58, '0') +
      "\r\n"
      "\t(Mana:) 32000000\t09000000\t0A000000\t0B000000\t0C000000\r\n"
      "\t\t01000000\r\n"
      "\t\t\t00010203\t04050607\t08090A0B\t0C0D0E0F\t10111213\t14151617\t18191A1B\r\n"
      "\t\t01000000\r\n"
      "\t\t\t00010203\t04050607\t08090A0B\t0C0D0E0F\t10111213\r\n"
      "\r\n";
  EXPECT_EQ(sink.text(), expected);
  // The captions in parentheses must add nothing to the data: the image taken from the export
  // equals the composed bytes.
  EXPECT_EQ(sink.image(), bytes);
}

TEST(TActor, HexExportOfATroop) {
  TestDocument doc;
  // Two fighters with 10 hits each; the record holds their total, 20, shown as 14000000.
  fixture::Actor composed = fixture::troop(2, 10);
  composed.tailValue = 0x0A0B0C0D;
  TActor actor(nullptr, doc.document);
  const fixture::Bytes bytes = bytesOf(composed);
  ASSERT_EQ(readActor(actor, bytes), StatusOk);

  test::HexSink sink;
  EXPECT_EQ(actor.WriteHex(0, sink.hex()), StatusOk);
  const std::string expected =
      "(Tod: Dunkle Hellebarde) \r\n"
      "(Typ:) 03000000\t14000000\t64000000\t(Bewegung:) 0A000000\t(Level:) 01000000"
      "\t00000000\t00000000\t00000000\t00000000\t00000000\r\n"
      "00000000\t00000000\t00000000\t" +
      std::string(70, '0') +
      "\r\n"
      "\t02000000\r\n"
      "\t\t(Treffer:) 0A000000\r\n"
      "\t\t00000000\r\n"
      "\t\t(Treffer:) 0A000000\r\n"
      "\t\t00000000\r\n"
      "\t0D0C0B0A\r\n"
      "\t00000000\r\n"
      "\r\n";
  EXPECT_EQ(sink.text(), expected);
  EXPECT_EQ(sink.image(), bytes);
}

// An actor made without reading has no list of fighters or properties yet:
// its hex text shows the empty list its binary form stores.
TEST(TActor, AnActorMadeWithoutReadingShowsAnEmptyList) {
  TestDocument doc;
  // The two types take different paths: the hero writes a property list, the troop a fighter list
  // in its place.
  for (const std::int32_t type : {1, 3}) {  // a hero; a troop with fighters
    SCOPED_TRACE(type);
    TActor actor(nullptr, doc.document);
    // The type is the number at offset 0 of the record; it decides which further parts are
    // written, so it must be set first.
    actor.SetInt32At(0, type);
    test::HexSink sink;
    ASSERT_EQ(actor.WriteHex(0, sink.hex()), StatusOk);
    EXPECT_EQ(sink.image(), written(actor));
  }
}

// A magician made without reading has its hero and mana records only once
// they are written to: before, it stores them as zeros; an undone edit puts
// the zeros back.
TEST(TActor, HeroAndManaRecordsAreZerosUntilWrittenAndComeBackOnUndo) {
  TestDocument doc;
  TActor actor(nullptr, doc.document);
  actor.SetInt32At(0, 0);  // a magician: record, extra record, mana record
  ASSERT_TRUE(actor.IsMagician() && actor.IsHero() && actor.HasExtraRecord());
  const foundation::Bytes zeros = written(actor);
  ASSERT_EQ(zeros.size(), std::size_t{40 + 47 + 20 + 4 + 4});
  // Checks the 67 bytes of extra record and mana record, which lie between the 40-byte record and
  // the two list counts.
  EXPECT_TRUE(std::all_of(zeros.begin() + 40, zeros.begin() + 40 + 47 + 20,
                          [](std::uint8_t byte) { return byte == 0; }));
  EXPECT_EQ(actor.GetName(), "");
  EXPECT_EQ(actor.GetMana(), 0);

  // The bracket joins both setters into one step, so the single Undo below takes back name and
  // mana together.
  doc.document.BeginEdit();
  actor.SetName("Mora");
  actor.SetMana(7);
  ASSERT_TRUE(doc.document.EndEdit());
  foundation::Bytes edited = zeros;
  // In the written image the name starts at 40 + 12 = 52 and the mana at 40 + 47 = 87. Mana is
  // stored low byte first, so a 7 changes just that one byte.
  std::copy_n("Mora", 4, edited.begin() + 40 + 12);
  edited[40 + 47] = 7;
  EXPECT_EQ(written(actor), edited);

  ASSERT_TRUE(doc.document.Undo());
  EXPECT_EQ(written(actor), zeros);
  ASSERT_TRUE(doc.document.Redo());
  EXPECT_EQ(written(actor), edited);
}

// A closing parenthesis in the name would end the caption early and let the rest be taken for
// data. The caption therefore shows square brackets instead, while the stored name and the
// exported bytes keep the round ones.
TEST(TActor, HexCaptionKeepsParenthesesOfANameOutOfTheComment) {
  TestDocument doc;
  const std::string name = "Bob (der Große))"_ansi;
  TActor actor(nullptr, doc.document);
  const fixture::Bytes bytes = bytesOf(fixture::hero(name, 1));
  ASSERT_EQ(readActor(actor, bytes), StatusOk);
  test::HexSink sink;
  ASSERT_EQ(actor.WriteHex(0, sink.hex()), StatusOk);
  const std::string text = sink.text();
  // Compares the first line alone, up to its line break; the caption is all it holds.
  EXPECT_EQ(text.substr(0, text.find('\r')), "(Tod: Krieger, Bob [der Große]]) "_ansi);
  EXPECT_EQ(actor.GetName(), name);
  EXPECT_EQ(sink.image(), bytes);
}

}  // namespace
}  // namespace kestrion::savegame
