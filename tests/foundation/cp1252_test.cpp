// Windows-1252 conversion and upper-casing.

#include "foundation/cp1252.h"

#include <gtest/gtest.h>

namespace kestrion::foundation {
namespace {

using namespace literals;

TEST(Cp1252, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) {
    all += static_cast<char>(byte);
  }
  const std::string utf8 = cp1252ToUtf8(all);
  EXPECT_TRUE(isCp1252Representable(utf8));
  EXPECT_EQ(utf8ToCp1252(utf8), all);
}

TEST(Cp1252, KnownCharacters) {
  struct Case {
    std::string cp1252;
    std::string utf8;
  };
  const Case cases[] = {
      {"\x80", "€"},
      {"\x8A", "Š"},
      {"\x9F", "Ÿ"},
      {"\xE4", "ä"},
      {"\xDF", "ß"},
      {"\xA0", "\u00A0"},
      {"\x81", "\u0081"},
      {"\x99", "™"},
      {"H\xFC"
       "tte",
       "Hütte"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252);
  }
  EXPECT_EQ("Öffnen mißlungen"_ansi,
            "\xD6"
            "ffnen mi\xDFlungen");
}

TEST(Cp1252, UnmappableCharactersAndInvalidUtf8BecomeQuestionMarks) {
  const struct {
    std::string utf8;
    std::string cp1252;
  } cases[] = {
      {"a\u0100b", "a?b"},  // Ā has no byte
      {"\u0080", "?"},      // a C1 control whose byte holds the euro sign
      {"\U0001F600", "?"},  // outside the basic plane
      {"\xC3", "?"},        // truncated at the end
      {"\xC3"
       "A",
       "?A"},  // truncated before an ASCII letter
      {"\x80"
       "x",
       "?x"},                             // stray continuation byte
      {"\xC0\xAF", "?"},                  // overlong form of '/'
      {"\xED\xA0\x80", "?"},              // a UTF-16 surrogate
      {"\xF8\x88\x80\x80\x80", "?????"},  // five-byte form
      {"\xFF", "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252) << "for " << testing::PrintToString(c.utf8);
    EXPECT_FALSE(isCp1252Representable(c.utf8)) << testing::PrintToString(c.utf8);
  }
  EXPECT_TRUE(isCp1252Representable(""));
  EXPECT_TRUE(isCp1252Representable("Grüße €"));
}

TEST(Cp1252, UpperCase) {
  EXPECT_EQ(upperCaseCp1252("abc xyz 09"_ansi), "ABC XYZ 09");
  EXPECT_EQ(upperCaseCp1252("äöüàéþ"_ansi), "ÄÖÜÀÉÞ"_ansi);
  EXPECT_EQ(upperCaseCp1252("ß µ ÷ ÿ š œ ž"_ansi), "ß µ ÷ Ÿ Š Œ Ž"_ansi);
  EXPECT_EQ(upperCaseCp1252('\xFF'), '\x9F');
  EXPECT_EQ(upperCaseCp1252('\x9A'), '\x8A');
  // Nothing else changes: every byte that is no lower-case letter stays.
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool lower = (byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte != 0xF7) ||
                       byte == 0x9A || byte == 0x9C || byte == 0x9E;
    if (!lower) {
      EXPECT_EQ(upperCaseCp1252(c), c) << "byte " << byte;
    } else {
      EXPECT_NE(upperCaseCp1252(c), c) << "byte " << byte;
    }
  }
}

}  // namespace
}  // namespace kestrion::foundation
