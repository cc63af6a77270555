// The tokens of the registry text format that the settings store and the
// Wine registry file share.

#include "settings/reg_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrion::settings {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The limit counts digits, not size: 000000001 is just 1 but has nine digits and fails. The text
// must be digits from end to end, so blanks, signs and a 0x prefix fail as well.
TEST(RegText, HexNumbers) {
  struct Case {
    const char* digits;
    std::size_t maxDigits;
    std::optional<std::uint32_t> value;
  };
  const Case cases[] = {
      {"0", 8, 0u},
      {"2a", 8, 0x2Au},
      {"2A", 8, 0x2Au},
      {"ffffffff", 8, 0xFFFFFFFFu},
      {"000000001", 8, std::nullopt},  // nine digits
      {"fff", 2, std::nullopt},
      {"", 8, std::nullopt},
      {" 1", 8, std::nullopt},
      {"1 ", 8, std::nullopt},
      {"0x1", 8, std::nullopt},
      {"+1", 8, std::nullopt},
      {"-1", 8, std::nullopt},
      {"g", 8, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseHexNumber(c.digits, c.maxDigits), c.value) << '"' << c.digits << '"';
  }
}

TEST(RegText, ByteLists) {
  struct Case {
    const char* list;
    std::optional<Bytes> bytes;
  };
  // An empty or blank list is valid and gives no bytes, which differs from nullopt. One comma may
  // follow the last byte, as in a list that goes on in the next line, but a comma with no byte
  // before it fails. An item has at most two digits, so 100 is refused and not cut to a byte.
  const Case cases[] = {
      {"", Bytes{}},
      {"  ", Bytes{}},
      {"01,02,ff", Bytes{1, 2, 255}},
      {" 1 ,\t2,", Bytes{1, 2}},  // blanks around bytes and a comma after the last
      {"01,,02", std::nullopt},
      {",", std::nullopt},
      {"100", std::nullopt},
      {"01 02", std::nullopt},
      {"0g", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseHexBytes(c.list), c.bytes) << '"' << c.list << '"';
  }
}

TEST(RegText, HexData) {
  // The input is what follows the word hex: an optional type in brackets, a colon and the list.
  // Without brackets the type is binary.
  const std::optional<HexData> binary = parseHexData(":01,02");
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->type, typeNumber(RegType::Binary));
  EXPECT_EQ(binary->bytes, (Bytes{1, 2}));
  const std::optional<HexData> qword = parseHexData("(b):00,00,00,00,00,00,f0,3f");
  ASSERT_TRUE(qword);
  EXPECT_EQ(qword->type, typeNumber(RegType::QWord));
  EXPECT_EQ(qword->bytes.size(), 8u);
  // A missing colon, an empty, unclosed, too long or non-hex type, or a single bad byte rejects
  // the whole text.
  for (const char* bad :
       {"", "01", "(b)01", "():01", "(123456789):01", "(b:01", "(x):01", ":1,xx"}) {
    EXPECT_FALSE(parseHexData(bad)) << '"' << bad << '"';
  }
  // The lowest byte comes first: 2A + 01 * 100 + 80 * 1000000, all in hex, gives 8000012A.
  EXPECT_EQ(dwordOf({0x2A, 0x01, 0x00, 0x80}), 0x8000012Au);
}

TEST(RegText, NamesAndWriting) {
  EXPECT_TRUE(equalNoCase("Software\\Sierra", "SOFTWARE\\sierra"));
  EXPECT_FALSE(equalNoCase("Hütte", "HÜTTE"));  // ASCII letters only
  EXPECT_FALSE(equalNoCase("abc", "ab"));
  EXPECT_TRUE(startsWithNoCase("DWORD:1", "dword:"));
  EXPECT_FALSE(startsWithNoCase("dwor", "dword:"));
  EXPECT_EQ(trim(" \tx y\t "), "x y");
  EXPECT_EQ(trimLeft(" x "), "x ");
  EXPECT_EQ(trimRight(" x "), " x");

  // appendHexDigits pads with zeros to the width given, while appendHexNumber writes no leading
  // zeros but still one digit for 0.
  std::string out;
  appendHexDigits(out, 0x2A, 8);
  out += ' ';
  appendHexDigits(out, 0xFF, 2);
  out += ' ';
  appendHexNumber(out, 0xB);
  out += ' ';
  appendHexNumber(out, 0);
  out += ' ';
  appendHexNumber(out, 0xFFFFFFFF);
  EXPECT_EQ(out, "0000002a ff b 0 ffffffff");
}

}  // namespace
}  // namespace kestrion::settings
