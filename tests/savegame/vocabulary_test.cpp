/*
 * Pins the fixed name tables of the saved game and the questions asked about actor type codes. The
 * texts are compared as Windows-1252 bytes, so expected strings with umlauts or ß go through _ansi
 * and a size counts characters as well as bytes. The predicates are run over every valid code and
 * checked against the table and against each other, then counted, so a single changed row shows
 * up. Codes outside the table must give a plain answer, not an error.
 */
#include "savegame/vocabulary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "foundation/cp1252.h"

namespace kestrion::savegame {
namespace {

using namespace foundation::literals;
using ::testing::ElementsAre;

TEST(Vocabulary, KultNameLooksUpTheCode) {
  struct Case {
    std::int32_t code;
    const char* name;
  };
  // 8 and 14 are the two ends of the gap between the named codes. Like 100 and -3 they give an
  // empty text, while -1 and -2 have texts of their own.
  const Case cases[] = {
      {0, "Leben"},
      {1, "Tod"},
      {7, "Luft"},
      {8, ""},
      {14, ""},
      {100, ""},
      {15, "Kult 15??"},
      {16, "(GetOwnerKult noch nicht implementiert)"},
      {17, "(GetOriginKult noch nicht implementiert)"},
      {-1, "(ohne Kult)"},
      {-2, "(ohne Besitzer)"},
      {-3, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KultName(c.code), c.name) << c.code;
  }
  EXPECT_EQ(KultTable().size(), 13u);
  for (const KultEntry& row : KultTable()) {
    EXPECT_LE(row.Name.size(), 43u);
  }
}

TEST(Vocabulary, ResourceAndRoundTexts) {
  EXPECT_THAT(ResourceTable(), ElementsAre("Bier", "Ruhm", "Gold", "Kristalle", "Unknown"));
  EXPECT_THAT(RoundTable(), ElementsAre(" Vorrunde", " diese Runde", " nächste Runde"_ansi));
  // Space, 7 letters, space and 5 letters make 14; in UTF-8 the ä would take two bytes and the
  // size would be 15.
  EXPECT_EQ(RoundTable()[2].size(), 14u);  // one byte for the ä
}

TEST(Vocabulary, ActorTypeNamesAreWindows1252AndFit) {
  const auto& table = ActorTypeTable();
  EXPECT_EQ(table[0].Name, "Tod: Magier");
  EXPECT_EQ(table[5].Name, "Tod: Dunkle Speerjäger"_ansi);
  EXPECT_EQ(table[11].Name, "(Unbekannt: 0Bh)");
  EXPECT_EQ(table[33].Name, "Ordnung: Armbrust-Schützen"_ansi);
  EXPECT_EQ(table[35].Name, "Ordnung: Weißer Hirsch"_ansi);
  EXPECT_EQ(table[59].Name, "Feuer: Flammerberserker");
  EXPECT_EQ(table[80].Name, "Wasser: Möve"_ansi);
  EXPECT_EQ(table[87].Name, "Erde: Zwergen-Infantrie");
  EXPECT_EQ(table[115].Name, "Tod: Lord Magier");
  EXPECT_EQ(table[119].Name, "(Unbekannt: 77h)");

  std::size_t longest = 0;
  std::set<std::string> distinct;
  for (const ActorTypeEntry& row : table) {
    longest = std::max(longest, row.Name.size());
    distinct.insert(row.Name);
  }
  EXPECT_EQ(longest, 26u);
  EXPECT_EQ(table[33].Name.size(), 26u);
  EXPECT_LE(longest, 35u);
  // As many distinct names as codes: no two rows share a name, not even the unknown ones, since
  // their code is part of the text.
  EXPECT_EQ(distinct.size(), 120u);

  // The unknown types spell their code in two hex digits.
  for (std::int32_t code = 0; code < ActorTypeCount; ++code) {
    const std::string& name = table[static_cast<std::size_t>(code)].Name;
    if (name.starts_with("(Unbekannt")) {
      char expected[32];
      // Code 11 gives "(Unbekannt: 0Bh)" and code 119 gives "(Unbekannt: 77h)".
      std::snprintf(expected, sizeof expected, "(Unbekannt: %02Xh)", code);
      EXPECT_EQ(name, expected);
    }
  }
}

TEST(Vocabulary, TypePredicates) {
  EXPECT_FALSE(HasExtraRecord(6));  // Tod: Schiff
  EXPECT_TRUE(HasExtraRecord(7));   // Tod: Skelett
  EXPECT_TRUE(HasExtraRecord(115));
  // -1 and 120 lie just outside the table; a predicate that indexed it without a range check would
  // read past its ends. The last value is the smallest 32-bit integer, written as a subtraction
  // because 2147483648 does not fit an int.
  for (const std::int32_t code : {-1, 120, 1000, -2147483647 - 1}) {
    EXPECT_FALSE(HasExtraRecord(code)) << code;
    EXPECT_FALSE(HasFighters(code)) << code;
    EXPECT_FALSE(IsHero(code)) << code;
    EXPECT_FALSE(IsMagician(code)) << code;
  }

  // Collects the codes that have an extra record though they are neither hero nor troop.
  std::vector<std::int32_t> extraOnly;
  int heroes = 0;
  int troops = 0;
  int magicians = 0;
  for (std::int32_t code = 0; code < ActorTypeCount; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(HasExtraRecord(code),
              ActorTypeTable()[static_cast<std::size_t>(code)].HasExtraRecord);
    if (IsHero(code) || HasFighters(code)) {
      EXPECT_TRUE(HasExtraRecord(code));
    } else if (HasExtraRecord(code)) {
      extraOnly.push_back(code);
    }
    // Hero and troop exclude each other, so the counts below add up without overlap: 47 + 25 + 6 =
    // 78 codes with an extra record.
    EXPECT_FALSE(IsHero(code) && HasFighters(code));
    if (IsMagician(code)) {
      EXPECT_TRUE(IsHero(code));
    }
    heroes += IsHero(code);
    troops += HasFighters(code);
    magicians += IsMagician(code);
  }
  EXPECT_THAT(extraOnly, ElementsAre(12, 13, 25, 112, 113, 114));
  EXPECT_EQ(heroes, 47);
  EXPECT_EQ(troops, 25);
  EXPECT_EQ(magicians, 17);
  // 103 and 104 are neighbours on either side of a border between troops and other types.
  EXPECT_FALSE(HasFighters(104));
  EXPECT_TRUE(HasFighters(103));
}

}  // namespace
}  // namespace kestrion::savegame
