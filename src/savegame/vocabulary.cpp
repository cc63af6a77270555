/*
 * Serves the constant German name tables and classifies actor type codes. The four type sets are
 * constexpr bitmap-like arrays fixed at compile time, so the predicates at the end answer without
 * building any string. The tables are function-local statics: the first call builds one, later
 * calls return the same object by const reference, and the language makes that first build safe
 * between threads. Texts with umlauts start as UTF-8 source text and pass through utf8ToCp1252
 * while their table is built; plain ASCII texts need no conversion. The actor type table takes its
 * flag from the same set that HasExtraRecord asks, so the two cannot disagree.
 */
#include "savegame/vocabulary.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "foundation/cp1252.h"

namespace kestrion::savegame {

using foundation::utf8ToCp1252;

namespace {

// A set of type codes 0 to 119 given as inclusive ranges.
class TypeSet {
 public:
  // Both ends of a range belong to the set, so {7, 7} adds the single code 7. The sets below are
  // constexpr, so a range reaching past 119 or below 0 stops the build instead of writing outside
  // the array.
  constexpr TypeSet(std::initializer_list<std::pair<int, int>> ranges) {
    for (const auto& [first, last] : ranges) {
      for (int code = first; code <= last; ++code) {
        members_[static_cast<std::size_t>(code)] = true;
      }
    }
  }
  // The bounds are tested before the cast: -1 would otherwise turn into a huge index. Any code
  // from a file may therefore be passed in, and one outside 0 to 119 is simply no member.
  constexpr bool contains(std::int32_t code) const {
    return code >= 0 && code < ActorTypeCount && members_[static_cast<std::size_t>(code)];
  }

 private:
  // The empty braces set every flag to false, so a code that no range names is outside the set.
  std::array<bool, ActorTypeCount> members_{};
};

// Holds every code of FighterTypes and HeroTypes, plus 12, 13, 25 and 112 to 114, whose captions
// are "(Unbekannt: ..)". A code added to either of those sets needs a look here too.
constexpr TypeSet ExtraRecordTypes = {
    {0, 5},   {7, 7},   {11, 19}, {25, 33},  {39, 47},   {49, 49},
    {53, 60}, {67, 75}, {81, 89}, {95, 103}, {109, 116},
};
// Shares no code with HeroTypes, so no type is both troop and hero.
constexpr TypeSet FighterTypes = {
    {3, 5},   {7, 7},   {17, 19}, {31, 33}, {45, 47},
    {49, 49}, {59, 60}, {73, 75}, {87, 89}, {101, 103},
};
// Code 11 is a member although its caption is "(Unbekannt: 0Bh)"; the captions alone do not tell
// membership.
constexpr TypeSet HeroTypes = {
    {0, 2},   {11, 11}, {14, 16},  {26, 30},   {39, 44},   {53, 58},
    {67, 72}, {81, 86}, {95, 100}, {109, 111}, {115, 115}, {116, 116},
};
// A subset of HeroTypes: code 115, for example, is in both, and in ExtraRecordTypes as well.
constexpr TypeSet MagicianTypes = {
    {0, 0},   {11, 11}, {14, 14}, {27, 27}, {28, 28}, {41, 41}, {42, 42},   {53, 53},   {56, 56},
    {67, 67}, {70, 70}, {81, 81}, {84, 84}, {95, 95}, {98, 98}, {109, 109}, {115, 115},
};

// The captions in type-code order, as UTF-8 source text.
constexpr std::array<const char*, ActorTypeCount> ActorTypeNames = {
    // 0 to 13: Tod
    "Tod: Magier",
    "Tod: Krieger",
    "Tod: Dieb",
    "Tod: Dunkle Hellebarde",
    "Tod: Dunkle Reiter",
    "Tod: Dunkle Speerjäger",
    "Tod: Schiff",
    "Tod: Skelett",
    "Tod: Todesschatten",
    "Tod: Vampir",
    "Tod: Fledermaus",
    "(Unbekannt: 0Bh)",
    "(Unbekannt: 0Ch)",
    "(Unbekannt: 0Dh)",
    // 14 to 27: Leben
    "Leben: Magier",
    "Leben: Krieger",
    "Leben: Dieb",
    "Leben: Elfen-Stabträger",
    "Leben: Elfen-Reiter",
    "Leben: Elfen-Schützen",
    "Leben: leichte Galeone",
    "Leben: Dryade",
    "Leben: Einhorn",
    "Leben: Pegasus",
    "Leben: Bräunling",
    "(Unbekannt: 19h)",
    "Leben: Lord Dieb",
    "Leben: Lord Magier",
    // 28 to 41: Ordnung
    "Ordnung: Magier",
    "Ordnung: Krieger",
    "Ordnung: Dieb",
    "Ordnung: Soldaten",
    "Ordnung: Ritter",
    "Ordnung: Armbrust-Schützen",
    "Ordnung: Kriegsschiff",
    "Ordnung: Weißer Hirsch",
    "Ordnung: Gargole",
    "Ordnung: Kriegsgeist",
    "Ordnung: Spürhund",
    "Ordnung: Lord Krieger",
    "Ordnung: Lord Dieb",
    "Ordnung: Lord Magier",
    // 42 to 55: Chaos
    "Chaos: Magier",
    "Chaos: Krieger",
    "Chaos: Dieb",
    "Chaos: Berserker",
    "Chaos: Banditen",
    "Chaos: Stockwerfer",
    "Chaos: Langboot",
    "Chaos: Kampfzwerg",
    "Chaos: Oger",
    "Chaos: Zyklop",
    "Chaos: Wildkatze",
    "Chaos: Lord Magier",
    "Chaos: Lord Krieger",
    "Chaos: Lord Dieb",
    // 56 to 69: Feuer
    "Feuer: Magierin",
    "Feuer: Krieger",
    "Feuer: Dieb",
    "Feuer: Flammerberserker",
    "Feuer: Flammenräuber",
    "Feuer: Felswerfer",
    "Feuer: Fähre",
    "Feuer: Elementargeist",
    "Feuer: Dämon",
    "Feuer: Drache",
    "Feuer: Kobold",
    "Feuer: Lord Magier",
    "Feuer: Lord Krieger",
    "Feuer: Lord Dieb",
    // 70 to 83: Wasser
    "Wasser: Magierin",
    "Wasser: Kriegerin",
    "Wasser: Diebin",
    "Wasser: Echsenmänner",
    "Wasser: schwere Kavallerie",
    "Wasser: Schleuderkämpfer",
    "Wasser: Piratenschiff",
    "Wasser: Krake",
    "Wasser: Wassergeist",
    "Wasser: Seeschlange",
    "Wasser: Möve",
    "Wasser: Lord Magier",
    "Wasser: Lord Krieger",
    "Wasser: Lord Dieb",
    // 84 to 97: Erde
    "Erde: Magier",
    "Erde: Krieger",
    "Erde: Dieb",
    "Erde: Zwergen-Infantrie",
    "Erde: Reiter",
    "Erde: Axtwerfer",
    "Erde: Barkasse",
    "Erde: Schlurfer",
    "Erde: Golem",
    "Erde: Steinriese",
    "Erde: Gnom",
    "Erde: Lord Magier",
    "Erde: Lord Krieger",
    "Erde: Lord Dieb",
    // 98 to 111: Luft
    "Luft: Magier",
    "Luft: Krieger",
    "Luft: Dieb",
    "Luft: Adler",
    "Luft: Windreiter",
    "Luft: Fee-Schleuderer",
    "Luft: Segelschiff",
    "Luft: Irrlicht",
    "Luft: Elementargeist",
    "Luft: Donnerdrache",
    "Luft: Drachenvogel",
    "Luft: Lord Magier",
    "Luft: Lord Krieger",
    "Luft: Lord Dieb",
    // 112 to 119
    "(Unbekannt: 70h)",
    "(Unbekannt: 71h)",
    "(Unbekannt: 72h)",
    "Tod: Lord Magier",
    "Leben: Lord Krieger",
    "(Unbekannt: 75h)",
    "(Unbekannt: 76h)",
    "(Unbekannt: 77h)",
};

}  // namespace

// Row and code agree only for 0 to 7; row 8 already holds code 15, so look up by Code rather than
// by index. These codes are also not the order of the actor type groups: faith 0 is Leben, while
// actor types 0 to 13 are Tod.
const std::array<KultEntry, KultCount>& KultTable() {
  static const std::array<KultEntry, KultCount> table = {{
      {0, "Leben"},
      {1, "Tod"},
      {2, "Ordnung"},
      {3, "Chaos"},
      {4, "Feuer"},
      {5, "Wasser"},
      {6, "Erde"},
      {7, "Luft"},
      {15, "Kult 15??"},
      {16, "(GetOwnerKult noch nicht implementiert)"},
      {17, "(GetOriginKult noch nicht implementiert)"},
      {-1, "(ohne Kult)"},
      {-2, "(ohne Besitzer)"},
  }};
  return table;
}

// The result refers to static storage, also for an unknown code, so callers may keep the
// reference. Code -1 gives "(ohne Kult)", while 8 has no row and gives the empty text.
const std::string& KultName(std::int32_t code) {
  static const std::string none;
  const auto& table = KultTable();
  const auto row = std::find_if(table.begin(), table.end(),
                                [code](const KultEntry& entry) { return entry.Code == code; });
  return row == table.end() ? none : row->Name;
}

const std::array<std::string, ResourceCount>& ResourceTable() {
  static const std::array<std::string, ResourceCount> table = {"Bier", "Ruhm", "Gold", "Kristalle",
                                                               "Unknown"};
  return table;
}

const std::array<std::string, RoundCount>& RoundTable() {
  // Only the third text needs converting: its "ä" is two bytes in UTF-8 but one in Windows-1252.
  static const std::array<std::string, RoundCount> table = {" Vorrunde", " diese Runde",
                                                            utf8ToCp1252(" nächste Runde")};
  return table;
}

const std::array<ActorTypeEntry, ActorTypeCount>& ActorTypeTable() {
  // The lambda runs once, on the first call, which lets a loop fill a table that is const
  // afterwards.
  static const std::array<ActorTypeEntry, ActorTypeCount> table = [] {
    std::array<ActorTypeEntry, ActorTypeCount> rows;
    for (int code = 0; code < ActorTypeCount; ++code) {
      const auto i = static_cast<std::size_t>(code);
      // Caption and flag are joined by type code, so the position of a caption in ActorTypeNames
      // is its code; inserting or removing one would shift all that follow.
      rows[i] = {utf8ToCp1252(ActorTypeNames[i]), ExtraRecordTypes.contains(code)};
    }
    return rows;
  }();
  return table;
}

bool HasExtraRecord(std::int32_t type) {
  return ExtraRecordTypes.contains(type);
}
bool HasFighters(std::int32_t type) {
  return FighterTypes.contains(type);
}
bool IsHero(std::int32_t type) {
  return HeroTypes.contains(type);
}
bool IsMagician(std::int32_t type) {
  return MagicianTypes.contains(type);
}

}  // namespace kestrion::savegame
