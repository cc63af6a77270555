// Every refusal of a whole saved game: the message boxes shown, in order, and
// then the document's reading error for the chunk that holds the bad data.
//
// The files are composed with the fixture builder (tools/fixture); positions
// in messages are computed from the places' offsets it reports.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "fixture/games.h"
#include "fixture/saved_game.h"
#include "fixture/writer.h"
#include "foundation/cp1252.h"

namespace kestrion::savegame {
namespace {

using namespace foundation::literals;
using test::CoreDocument;

// Builds the message for a stored count above its list's limit: tooMany(13, 12) gives "13 Einträge
// sollen gelesen werden, erlaubt sind aber nur 12!". The _ansi suffix is needed because the
// messages are compared byte by byte and hold the ä as one Windows-1252 byte.
std::string tooMany(std::int32_t count, std::int32_t maximum) {
  return std::to_string(count) + " Einträge sollen gelesen werden, erlaubt sind aber nur "_ansi +
         std::to_string(maximum) + "!";
}

// The exception names the chunk and not the cause. Bad places, parties and actors all end in the
// first text, bad player data in the second, so the message boxes are what tells the cases apart.
const std::string SprError = "Beim Lesen von LS_SPR_ ist ein Fehler aufgetreten";
const std::string PlrError = "Beim Lesen von LS_PLR_ ist ein Fehler aufgetreten";

/// A game of one open-air party (a place at index 1, behind a type 7 place)
/// whose party the case may change.
fixture::SavedGame withParty(const std::function<void(fixture::Party&)>& change) {
  // The change has to run before openAir builds the place from the party. minimal already brings
  // the place at index 0, so the party's place is the one at placeOffsets[1].
  fixture::SavedGame game = fixture::minimal(93);
  fixture::Party party = fixture::party(1, {fixture::hero("Held")});
  change(party);
  game.places.push_back(fixture::openAir(party));
  return game;
}

// One refusal. Both make and messages are functions because an expected position is known only
// once the file has been composed: the test runs make, writes the game, and hands the resulting
// image to messages.
struct ValidationCase {
  const char* name;
  std::function<fixture::SavedGame()> make;
  // The messages, given the composed file (for positions).
  std::function<std::vector<std::string>(const fixture::FileImage&)> messages;
  // Compared with the whole text of the exception, not with a part of it.
  std::string error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValidationCase. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const ValidationCase& c, std::ostream* out) {
  *out << c.name;
}

class Validation : public ::testing::TestWithParam<ValidationCase> {};

// Composes the file, loads it into a fresh document, and checks first the exception and then the
// recorded messages. The lists are compared whole, so a missing, extra or reordered message box
// fails the case as well.
TEST_P(Validation, ShowsTheMessagesThenRaisesTheReadingError) {
  const ValidationCase& c = GetParam();
  const fixture::FileImage image = fixture::write(c.make());
  CoreDocument doc;
  try {
    test::loadImage(doc.document, image.bytes);
    // FAIL returns from the test, so after a load that wrongly succeeds the messages are not
    // compared. An exception of a type not derived from foundation::Exception passes the catch and
    // is reported by GoogleTest itself.
    FAIL() << "no error";
  } catch (const foundation::Exception& error) {
    EXPECT_EQ(error.Message(), c.error);
  }
  EXPECT_EQ(doc.services.messages, c.messages(image));
}

// For messages that hold no computed position. The lambda keeps its own copy of the list, since
// the parameter is gone by the time the test calls it.
std::function<std::vector<std::string>(const fixture::FileImage&)> just(
    std::vector<std::string> messages) {
  return [messages](const fixture::FileImage&) { return messages; };
}

// Stored form of an open-air place: type code (4), party data record (32),
// actor count (4), HeadValue (4), then the actors.
constexpr std::size_t FirstActorInOpenAir = 4 + 32 + 4 + 4;

// Keep this table below SprError and PlrError. Objects at namespace scope in one source file are
// initialized in the order of their definition, and the rows copy those strings.
const ValidationCase Cases[] = {
    {"ObjectCountZero",
     [] {
       fixture::SavedGame game = fixture::minimal(93);
       game.places.clear();
       return game;
     },
     just({}), SprError},
    {"ObjectCountNegative",
     [] {
       fixture::SavedGame game = fixture::minimal(93);
       // The count is changed while the list keeps its place, so the file contradicts itself. A
       // negative place count is refused without a message box, unlike a negative actor count,
       // which shows "Negative Listenanzahl gelesen!".
       game.placeCount = -1;
       return game;
     },
     just({}), SprError},
    {"ObjectCountAboveMaximum",
     [] {
       fixture::SavedGame game = fixture::minimal(93);
       // One above the limit of 10000, so a limit that slipped by one would show here.
       game.placeCount = 10001;
       return game;
     },
     just({tooMany(10001, 10000)}), SprError},
    {"UnknownObjectTypeFirst",
     [] {
       fixture::SavedGame game = fixture::minimal(93);
       // The position is written out as a number here, so this case does not depend on the offsets
       // the builder reports.
       game.places[0].typeCode = 4;
       return game;
     },
     just({"Unbekannter Objekttyp in LS_SPR_ an Position 196656"}), SprError},
    {"UnknownObjectTypeSecond",
     [] {
       fixture::SavedGame game = fixture::minimal(93);
       fixture::Place place = fixture::seven();
       place.typeCode = 8;
       game.places.push_back(place);
       return game;
     },
     [](const fixture::FileImage& image) {
       // The position named is the start of the refused place, not the point reached after its
       // type code was read.
       return std::vector<std::string>{"Unbekannter Objekttyp in LS_SPR_ an Position " +
                                       std::to_string(image.placeOffsets[1])};
     },
     SprError},
    {"ActorType120",
     [] {
       return withParty([](fixture::Party& party) {
         party.actors[0] = fixture::troop(2);
         // The valid codes run from 0 to 119, so 120 is the first one past the end. The next case
         // takes -1, the nearest one below.
         party.actors[0].actorType = 120;
         party.actors[0].layoutType = 3;
       });
     },
     just({"TActor: ungültiger Actortyp 120"_ansi}), SprError},
    {"ActorTypeMinusOne",
     [] { return withParty([](fixture::Party& party) { party.actors[0].actorType = -1; }); },
     just({"TActor: ungültiger Actortyp -1"_ansi}), SprError},
    {"NegativeHitPoints",
     [] { return withParty([](fixture::Party& party) { party.actors[0].hits = -1; }); },
     just({"TActor: Trefferzahl < 0"}), SprError},
    {"NegativeFighterHitPoints",
     [] {
       return withParty([](fixture::Party& party) {
         party.actors[0] = fixture::troop(3);
         party.actors[0].fighters[1].hits = -2;
       });
     },
     [](const fixture::FileImage& image) {
       // Actor data (40), extra record (47), fighter count (4), first fighter
       // (hits 4, property count 4), second fighter's hits (4).
       const std::size_t after = image.placeOffsets[1] + FirstActorInOpenAir + 40 + 47 + 4 + 8 + 4;
       // The offset lies behind the refused hit points, not before them: 44 + 40 + 47 + 4 + 8 + 4
       // = 147 bytes after the start of the place, the last 4 being the value itself.
       return std::vector<std::string>{"TSingleActor: Trefferzahl < 0 bei Offset " +
                                       std::to_string(after)};
     },
     SprError},
    {"AddDataSizeAboveMaximum",
     [] {
       return withParty([](fixture::Party& party) {
         party.actors.clear();
         party.addDataSize = 10001;
       });
     },
     [](const fixture::FileImage& image) {
       // With the actors cleared, the rest of the party starts right at FirstActorInOpenAir, so
       // the position does not depend on the size of an actor: 44 + 16 + 4 = 64 bytes after the
       // start of the place.
       const std::size_t after = image.placeOffsets[1] + FirstActorInOpenAir + 16 + 4;
       return std::vector<std::string>{"10001 ist kein gültiger Wert für TParty.AddDataSize "_ansi +
                                       "(Offset " + std::to_string(after) + ")"};
     },
     SprError},
    {"AddDataSizeNegative",
     [] {
       return withParty([](fixture::Party& party) {
         party.actors.clear();
         // Too small and too large share one message here, while the list counts have a text for
         // each.
         party.addDataSize = -1;
       });
     },
     [](const fixture::FileImage& image) {
       const std::size_t after = image.placeOffsets[1] + FirstActorInOpenAir + 16 + 4;
       return std::vector<std::string>{"-1 ist kein gültiger Wert für TParty.AddDataSize "_ansi +
                                       "(Offset " + std::to_string(after) + ")"};
     },
     SprError},
    {"ActorCountAboveMaximum",
     [] { return withParty([](fixture::Party& party) { party.actorCount = 13; }); },
     just({tooMany(13, 12)}), SprError},
    {"ActorCountNegative",
     [] { return withParty([](fixture::Party& party) { party.actorCount = -1; }); },
     just({"Negative Listenanzahl gelesen!"}), SprError},
    {"FighterCountAboveMaximum",
     [] {
       return withParty([](fixture::Party& party) {
         party.actors[0] = fixture::troop(3);
         // Only the count is raised; the fighters stay as troop(3) made them. 4 is one above the
         // limit of 3.
         party.actors[0].fighterCount = 4;
       });
     },
     just({tooMany(4, 3)}), SprError},
    {"PropertyCountAboveMaximum",
     [] { return withParty([](fixture::Party& party) { party.actors[0].propertyCount = 51; }); },
     just({tooMany(51, 50)}), SprError},
    {"FighterPropertyCountNegative",
     [] {
       return withParty([](fixture::Party& party) {
         party.actors[0] = fixture::troop(1);
         party.actors[0].fighters[0].propertyCount = -3;
       });
     },
     just({"Negative Listenanzahl gelesen!"}), SprError},
    {"ArtifactCountAboveMaximum",
     [] { return withParty([](fixture::Party& party) { party.actors[0].artifactCount = 16; }); },
     just({tooMany(16, 15)}), SprError},
    {"PartyListCountAboveOne",
     [] {
       fixture::SavedGame game = fixture::minimal(93);
       fixture::Place place = fixture::hut(1, 2, fixture::party(1));
       // The list of parties in a place has a limit of 1, so a second party is already too many.
       place.partyList.count = 2;
       game.places.push_back(place);
       return game;
     },
     just({tooMany(2, 1)}), SprError},
    {"TenPlayersWithoutEndMarker",
     [] {
       fixture::SavedGame game = fixture::minimal(93);
       for (std::int32_t i = 0; i < 10; ++i) {
         game.players.push_back(fixture::player(i, 0, "P"));
       }
       // Nine players are the limit. Without the end marker nothing stops the list before the
       // tenth, which is what the message reports.
       game.playerEndMarker = false;
       return game;
     },
     just({"Fehler: Mehr als 9 Spieler gelesen!"}), PlrError},
    {"SixListAboveMaximum",
     [] {
       fixture::SavedGame game = fixture::minimal(93);
       game.players.push_back(fixture::player(1, 0, "P"));
       game.players[0].sixCount = 101;
       return game;
     },
     just({tooMany(101, 100)}), PlrError},
};

// The name of a case becomes the last part of its test name, so it must be unique in the table and
// consist of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Refusals, Validation, ::testing::ValuesIn(Cases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Validation, TolerableOdditiesAreShownAndReadOn) {
  // Hit points 0 beep; a marker other than 100 is shown; both read on.
  const fixture::FileImage image = fixture::write(withParty([](fixture::Party& party) {
    // Zero is the border: -1 is refused in the NegativeHitPoints case, while 0 causes one beep and
    // no message.
    party.actors[0].hits = 0;
    // 0x65 is 101, one more than the expected 100, which is 64h in the message. The value read is
    // shown there with eight hex digits.
    party.actors[0].marker = 0x65;
  }));
  CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, image.bytes), StatusOk);
  EXPECT_EQ(doc.services.beeps, 1);
  EXPECT_EQ(doc.services.messages,
            std::vector<std::string>{"TActor: Achtung: 64h erwartet, aber 00000065 gelesen"});
  // The odd values are written back as they were read. Putting them right on loading or saving
  // would change the file and fail here.
  EXPECT_EQ(test::saveImage(doc.document), image.bytes);
}

}  // namespace
}  // namespace kestrion::savegame
