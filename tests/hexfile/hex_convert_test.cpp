#include "hexfile/hex_convert.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/cp1252.h"
#include "foundation/speed_switches.h"
#include "recording_progress.h"
#include "support/test_support.h"

namespace kestrion::hexfile {
namespace {

using namespace foundation::literals;

struct Converted {
  foundation::Bytes image;
  std::int32_t code = -99;
  std::int64_t position = -99;
};

Converted convert(std::string_view text, foundation::IProgress* progress = nullptr) {
  Converted result;
  result.image = {0xEE};  // must be replaced
  HexTextToBinary(text, '(', ')', result.image, progress, result.code, result.position);
  return result;
}

std::string messageOf(std::int32_t code, std::int64_t position, std::string_view text) {
  return EHexConvertException(code, position, text).what();
}

TEST(ByteToHex, TwoUpperCaseDigits) {
  EXPECT_EQ(ByteToHex(0x00), "00");
  EXPECT_EQ(ByteToHex(0x0A), "0A");
  EXPECT_EQ(ByteToHex(0xAF), "AF");
  EXPECT_EQ(ByteToHex(0xFF), "FF");
}

TEST(HexTextToBinary, ConvertsBytesAroundWhiteSpaceAndComments) {
  struct Case {
    std::string text;
    foundation::Bytes image;
  };
  const Case cases[] = {
      {"", {}},
      {" \t\r\n (comment) (a (nested) one)\r\n", {}},
      {"0a FF", {0x0A, 0xFF}},
      {"(a (b) c) 01", {0x01}},
      {"\t00010203\t04050607\r\n\tfE\r\n", {0, 1, 2, 3, 4, 5, 6, 7, 0xFE}},
      {"12(x)34", {0x12, 0x34}},
      // A UTF-8 byte-order mark at the very start is skipped.
      {"\xEF\xBB\xBF"
       "0a FF",
       {0x0A, 0xFF}},
      {"\xEF\xBB\xBF", {}},
  };
  for (const Case& c : cases) {
    const Converted result = convert(c.text);
    EXPECT_EQ(result.code, 0) << c.text;
    EXPECT_EQ(result.position, 0) << c.text;
    EXPECT_EQ(result.image, c.image) << c.text;
  }
}

TEST(HexTextToBinary, ReportsErrorsWithPositionAndMessage) {
  struct Case {
    std::string text;
    std::int32_t code;
    std::int64_t position;
    std::string message;
  };
  const std::string unclosed = "Schließendes Kommentarzeichen fehlt"_ansi;
  const Case cases[] = {
      {"0 A", 3, 2, "Zweite Hexziffer fehlt"},
      {"A", 3, 1, "Zweite Hexziffer fehlt"},
      {"00 G", 3, 4, "Zweite Hexziffer fehlt"},  // a lone last character, digit or not
      {"G1", 4, 1, "\"G\" ist keine Hexadezimalziffer"},
      {"00 \xE4x", 4, 4, "\"\xE4\" ist keine Hexadezimalziffer"},
      {"(a (b c", 1, 4, unclosed},
      {"(a (b) c", 1, 1, unclosed},
      {"01 ((x)", 1, 4, unclosed},
      {"((a)(b", 1, 5, unclosed},
      {")", 3, 1, "Zweite Hexziffer fehlt"},
      {") 01", 4, 1, "\")\" ist keine Hexadezimalziffer"},
      // Behind a byte-order mark a place counts from the text's first byte;
      // a byte-order mark anywhere else is no digit.
      {"\xEF\xBB\xBFG1", 4, 4, "\"G\" ist keine Hexadezimalziffer"},
      {"00 \xEF\xBB\xBF", 4, 4, "\"\xEF\" ist keine Hexadezimalziffer"},
  };
  for (const Case& c : cases) {
    const Converted result = convert(c.text);
    EXPECT_EQ(result.code, c.code) << c.text;
    EXPECT_EQ(result.position, c.position) << c.text;
    EXPECT_TRUE(result.image.empty()) << c.text;
    EXPECT_EQ(messageOf(result.code, result.position, c.text), c.message) << c.text;
  }
}

TEST(EHexConvertException, KeepsThePlaceApartFromTheMessage) {
  struct Case {
    std::string text;
    std::int64_t line, column;
  };
  const Case cases[] = {
      {"G1", 1, 1},
      {"00\r\n0 A", 2, 2},        // the blank where the second digit should be
      {"00\n0 A", 2, 2},          // the same with LF alone
      {"00\n\n\n(x", 4, 1},       // an unclosed comment after empty lines
      {"00\r0G", 1, 5},           // a CR alone ends no line
      {"A\r\n", 1, 2},            // the CR after a lone digit belongs to line 1
      {"A\n", 1, 2},              // and so does the LF
      {"00\r\n\t(a (b c", 2, 5},  // the innermost open comment
      {"\xEF\xBB\xBFG1", 1, 1},   // a byte-order mark is no column
      {"\xEF\xBB\xBF"
       "00\n0 A",
       2, 2},
  };
  for (const Case& c : cases) {
    const Converted result = convert(c.text);
    ASSERT_NE(result.code, 0) << c.text;
    const EHexConvertException error(result.code, result.position, c.text);
    EXPECT_EQ(error.Place(), (HexTextPlace{c.line, c.column})) << c.text;
    EXPECT_EQ(std::string(error.what()), messageOf(result.code, result.position, c.text));
  }
  EXPECT_EQ(PlaceText(HexTextPlace{3, 12}), "Zeile 3, Spalte 12");
  // Cancelling and codes without a position have no place.
  EXPECT_EQ(EHexConvertException(StatusCancelled, 0, "00").Place(), std::nullopt);
  EXPECT_EQ(EHexConvertException(2, 1, "00").Place(), std::nullopt);
  EXPECT_EQ(PlaceInText("00", 0), std::nullopt);
  EXPECT_EQ(PlaceInText("00", 3), std::nullopt);
  EXPECT_EQ(PlaceInText("00", 2), (HexTextPlace{1, 2}));
}

TEST(HexTextToBinary, OtherCodesHaveTheirMessages) {
  EXPECT_EQ(messageOf(StatusCancelled, 0, "00"), "Abbruch durch Benutzer");
  EXPECT_EQ(messageOf(2, 1, "00"), "Unbekannter Fehlercode");
  EXPECT_EQ(messageOf(0, 0, "00"), "Unbekannter Fehlercode");
}

TEST(HexTextToBinary, DeepNestingNeedsNoRecursion) {
  const std::string open(1'000'000, '(');
  const Converted unclosed = convert(open);
  EXPECT_EQ(unclosed.code, 1);
  EXPECT_EQ(unclosed.position, 1'000'000);  // the innermost one

  // Closing all but the outermost names the first delimiter.
  const Converted outer = convert(open + std::string(999'999, ')'));
  EXPECT_EQ(outer.code, 1);
  EXPECT_EQ(outer.position, 1);

  const Converted closed = convert(open + std::string(1'000'000, ')') + "7f");
  EXPECT_EQ(closed.code, 0);
  EXPECT_EQ(closed.image, foundation::Bytes{0x7F});
}

TEST(HexTextToBinary, ReportsProgressEvery501Tokens) {
  // 1200 bytes of 3 characters each ("00 "): reports after tokens 501 and 1002.
  std::string text;
  for (int i = 0; i < 1200; ++i) {
    text += "00 ";
  }
  test::RecordingProgress progress;
  const Converted result = convert(text, &progress);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.image.size(), 1200U);
  // Behind token 501 the position is 1503: 41.75 % -> 42. Behind token 1002 it
  // is 3006: 83.5 % -> 84, the even neighbour.
  EXPECT_EQ(progress.reports, (std::vector<int>{42, 84}));
}

TEST(HexTextToBinary, CancelGivesCancelledAndAnEmptyImage) {
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    text += "AB";
  }
  test::RecordingProgress progress;
  progress.cancelFromReport = 1;
  const Converted result = convert(text, &progress);
  EXPECT_EQ(result.code, StatusCancelled);
  EXPECT_EQ(result.position, 0);
  EXPECT_TRUE(result.image.empty());
  EXPECT_EQ(progress.reports.size(), 1U);
  EXPECT_EQ(messageOf(result.code, result.position, text), "Abbruch durch Benutzer");
}

// The conversion written down step by step, skipping comments by recursion,
// as a reference for short texts.
bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int hexValue(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// position names an opening delimiter; on success it moves behind the comment,
// on failure it names the innermost comment left open.
bool referenceSkipComment(const std::string& text, std::int64_t& position) {
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t i = position + 1;
  while (i <= length) {
    const char c = text[static_cast<std::size_t>(i - 1)];
    if (c == '(') {
      std::int64_t nested = i;
      if (!referenceSkipComment(text, nested)) {
        position = nested;
        return false;
      }
      i = nested;
    } else if (c == ')') {
      position = i + 1;
      return true;
    } else {
      ++i;
    }
  }
  return false;
}

// round(part / whole * 100), halves to the even neighbour.
int percentOf(std::int64_t part, std::int64_t whole) {
  const std::int64_t quotient = part * 100 / whole;
  const std::int64_t twice = part * 100 % whole * 2;
  return static_cast<int>(quotient + (twice > whole || (twice == whole && quotient % 2 != 0)));
}

// With reports: the percentages the conversion of a text shorter than 4 MiB
// reports, behind every 501st token.
Converted referenceConvert(const std::string& text, std::vector<int>* reports = nullptr) {
  Converted result;
  result.code = 0;
  result.position = 0;
  const auto length = static_cast<std::int64_t>(text.size());
  auto at = [&](std::int64_t position) { return text[static_cast<std::size_t>(position - 1)]; };
  std::int64_t position = 1;
  std::int64_t tokens = 0;
  while (position <= length) {
    while (position <= length &&
           std::string_view(" \t\r\n").find(at(position)) != std::string_view::npos) {
      ++position;
    }
    if (position > length) {
      break;
    }
    if (at(position) == '(') {
      if (!referenceSkipComment(text, position)) {
        return {{}, 1, position};
      }
    } else if (position + 1 > length) {
      return {{}, 3, position};
    } else if (!isHexDigit(at(position))) {
      return {{}, 4, position};
    } else if (!isHexDigit(at(position + 1))) {
      return {{}, 3, position + 1};
    } else {
      result.image.push_back(
          static_cast<std::uint8_t>(hexValue(at(position)) * 16 + hexValue(at(position + 1))));
      position += 2;
    }
    if (reports != nullptr && ++tokens % 501 == 0) {
      reports->push_back(percentOf(position, length));
    }
  }
  return result;
}

TEST(HexTextToBinary, ArbitraryTextAgreesWithTheReference) {
  // Short texts drawn from an alphabet rich in the characters that matter,
  // with a fixed seed; every outcome must match the recursive reference.
  const std::string alphabet = "0123456789abcdefABCDEFgG((()) \t\r\n\xFF";
  std::mt19937 random(20261215);
  for (int round = 0; round < 5000; ++round) {
    std::string text(random() % 24, ' ');
    for (char& c : text) {
      c = alphabet[random() % alphabet.size()];
    }
    const Converted result = convert(text);
    const Converted expected = referenceConvert(text);
    ASSERT_EQ(result.code, expected.code) << text;
    ASSERT_EQ(result.position, expected.position) << text;
    ASSERT_EQ(result.image, expected.image) << text;
    if (result.code == 0) {
      EXPECT_LE(result.image.size(), text.size() / 2);
    }
  }
}

// Texts of some thousand characters as a hex text is made (runs of digits,
// white space, line ends and comments), now and then broken: an odd run, a
// character that is no digit, a closing delimiter, a nested or unclosed
// comment, a zero byte in one.
std::string hexLikeText(std::mt19937& random) {
  const std::string digits = "0123456789abcdefABCDEF";
  const std::string spaces = " \t\r\n";
  auto chance = [&random](unsigned in) { return random() % in == 0; };
  const std::size_t length = 64 + random() % 3000;
  std::string text;
  while (text.size() < length) {
    switch (random() % 8) {
      case 0:
      case 1:
      case 2: {
        std::size_t run = 2 * (random() % (chance(4) ? 48 : 6)) + (chance(150) ? 1 : 0);
        while (run-- > 0) {
          text += digits[random() % digits.size()];
        }
        break;
      }
      case 3:
      case 4:
        text += std::string(1 + random() % 3, spaces[random() % spaces.size()]);
        break;
      case 5:
        text += "\r\n" + std::string(random() % 8, '\t');
        break;
      case 6:
        text += "(Typ: ";
        text += chance(40) ? "(innen)" : chance(40) ? std::string(1, '\0') : "";
        text += std::string(random() % 40, 'x') + (chance(300) ? "" : ")");
        break;
      default:
        if (chance(60)) {
          text += "G)\xFF"[random() % 3];
        }
        break;
    }
  }
  return text;
}

// Texts of about 5 MiB, converted in two halves at once, the second from a
// line start near the middle, with whatever may lie at the middle: a comment
// across it, errors on either side of it. A line is 53 characters, with a
// run of digits across the end of the first window of 32 behind a comment:
// the windows take digits in every lane.
std::vector<std::pair<std::string, std::string>> longTexts() {
  constexpr std::size_t Lines = 100000;
  const std::string line = "\t\t0011AABB\tccddeeff\t0123456789AbCdEf\t(Kommentar)\t7F\r\n";
  struct Case {
    const char* name;
    std::vector<std::pair<std::ptrdiff_t, std::string>> edits;  // line from the middle, new text
  };
  const std::vector<Case> cases = {
      {"plain", {}},
      {"a comment across the middle", {{-3, "\t01 (Anfang\r\n"}, {3, "Ende) 02\r\n"}}},
      {"nested comments across the middle", {{-2, "((\r\n"}, {1, ")\r\n"}, {2, "x)\r\n"}}},
      {"a comment closing right at the middle", {{-1, "(\r\n"}, {0, ")\r\n"}}},
      {"a comment opened behind the middle, never closed", {{5, "\t(offen\r\n"}}},
      {"a comment opened before the middle, never closed", {{-5, "\t((offen)\r\n"}}},
      {"no hex digit behind the middle", {{7, "\t00 G1\r\n"}}},
      {"a second digit missing behind the middle", {{7, "\t0\r\n"}}},
      {"errors on both sides", {{-7, "\tXY\r\n"}, {7, "\tZZ\r\n"}}},
      {"an error at the very end", {{static_cast<std::ptrdiff_t>(Lines / 2) - 1, "\t0"}}},
  };
  std::vector<std::pair<std::string, std::string>> texts;
  for (const Case& c : cases) {
    std::vector<std::string> lines(Lines, line);
    for (const auto& [fromMiddle, text] : c.edits) {
      lines[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(Lines / 2) + fromMiddle)] = text;
    }
    std::string text;
    for (const std::string& each : lines) {
      text += each;
    }
    texts.emplace_back(c.name, std::move(text));
  }
  return texts;
}

// While one lives, the conversions take the given width.
class WidthInUse {
 public:
  explicit WidthInUse(BlockWidth width) : before_(UseBlockWidth(width)) {}
  ~WidthInUse() { UseBlockWidth(before_); }
  WidthInUse(const WidthInUse&) = delete;
  WidthInUse& operator=(const WidthInUse&) = delete;

 private:
  BlockWidth before_;
};

TEST(BlockWidth, TheConversionTakesTheWidestTheProcessorHas) {
  const std::vector<BlockWidth> widths = AvailableBlockWidths();
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.front(), BlockWidth::None);
  // A processor with AVX2 is not left to the token steps alone, unless
  // KESTRION_OFF names "avx2".
  const BlockWidth taken = UseBlockWidth(BlockWidth::None);
  UseBlockWidth(taken);
#if defined(__x86_64__)
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  EXPECT_EQ(widths.back(), avx2 ? BlockWidth::Lanes32 : BlockWidth::None);
#endif
  EXPECT_EQ(taken, foundation::TechniqueOff("avx2") ? BlockWidth::None : widths.back());
}

// The tests of the conversions that take windows where they can (the whole
// text, in one piece or in two halves, and the text converted from its file
// a piece at a time) run at every width the processor has.
class AtWidth : public testing::TestWithParam<BlockWidth> {
 private:
  WidthInUse inUse_{GetParam()};
};
class HexTextToBinaryAtWidth : public AtWidth {};
class HexFileToBinaryAtWidth : public AtWidth {};

std::string widthName(const testing::TestParamInfo<BlockWidth>& info) {
  switch (info.param) {
    case BlockWidth::None:
      return "TokenSteps";
    case BlockWidth::Lanes32:
      return "Lanes32";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Width, HexTextToBinaryAtWidth, testing::ValuesIn(AvailableBlockWidths()),
                         widthName);
INSTANTIATE_TEST_SUITE_P(Width, HexFileToBinaryAtWidth, testing::ValuesIn(AvailableBlockWidths()),
                         widthName);

TEST_P(HexTextToBinaryAtWidth, LongTextsAgreeWithTheReferenceAroundTheMiddle) {
  for (const auto& [name, text] : longTexts()) {
    const Converted result = convert(text);
    const Converted expected = referenceConvert(text);
    EXPECT_EQ(result.code, expected.code) << name;
    EXPECT_EQ(result.position, expected.position) << name;
    EXPECT_TRUE(result.image == expected.image) << name;
  }
}

TEST_P(HexTextToBinaryAtWidth, LongTextsReportProgressAndCancel) {
  std::string text;
  while (text.size() < (std::size_t{6} << 20)) {
    text += "0011AABB\tCCDDEEFF\r\n";
  }
  test::RecordingProgress progress;
  const Converted whole = convert(text, &progress);
  EXPECT_EQ(whole.code, 0);
  EXPECT_EQ(whole.image.size(), text.size() / 19 * 8);
  ASSERT_FALSE(progress.reports.empty());
  EXPECT_TRUE(std::is_sorted(progress.reports.begin(), progress.reports.end()));
  EXPECT_LE(progress.reports.back(), 100);

  test::RecordingProgress cancelling;
  cancelling.cancelFromReport = 3;
  const Converted cancelled = convert(text, &cancelling);
  EXPECT_EQ(cancelled.code, StatusCancelled);
  EXPECT_EQ(cancelled.position, 0);
  EXPECT_TRUE(cancelled.image.empty());
  EXPECT_EQ(cancelling.reports.size(), 3U);
}

// The text written to a file and converted from there a piece at a time.
struct FileConverted {
  HexFileOutcome outcome = HexFileOutcome::NeedsWholeText;
  foundation::Bytes image;
};

// cutTo: the file is cut to so many bytes once it is open, so that it ends
// before the size the source took from it.
FileConverted convertFile(const std::string& text, bool refuseZeroBytes = false,
                          foundation::IProgress* progress = nullptr,
                          std::size_t cutTo = std::string::npos) {
  const test::TempDir dir;
  const std::filesystem::path file = dir / "text.txt";
  test::writeFileText(file, text);
  foundation::FileSource source(file);
  if (cutTo != std::string::npos) {
    std::filesystem::resize_file(file, cutTo);
  }
  FileConverted result;
  result.image = {0xEE};  // must be replaced
  result.outcome = HexFileToBinary(source, '(', ')', refuseZeroBytes, result.image, progress);
  return result;
}

// Converted from the file, a text gives the image of the whole text's
// conversion; a text the whole conversion refuses is left to it, so that its
// error is reported with its place.
void expectAsWholeText(const std::string& name, const std::string& text) {
  const Converted whole = convert(text);
  const FileConverted pieces = convertFile(text);
  if (whole.code == StatusOk) {
    EXPECT_EQ(pieces.outcome, HexFileOutcome::Converted) << name;
    EXPECT_TRUE(pieces.image == whole.image) << name;
  } else {
    EXPECT_EQ(pieces.outcome, HexFileOutcome::NeedsWholeText) << name;
    EXPECT_TRUE(pieces.image.empty()) << name;
  }
}

TEST_P(HexTextToBinaryAtWidth, HexLikeTextsAgreeWithTheReference) {
  std::mt19937 random(20261216);
  int failed = 0;
  for (int round = 0; round < 1500; ++round) {
    const std::string text = hexLikeText(random);
    test::RecordingProgress progress;
    const Converted result = convert(text, &progress);
    std::vector<int> reports;
    const Converted expected = referenceConvert(text, &reports);
    ASSERT_EQ(result.code, expected.code) << round;
    ASSERT_EQ(result.position, expected.position) << round;
    ASSERT_EQ(result.image, expected.image) << round;
    ASSERT_EQ(progress.reports, reports) << round;
    failed += result.code != 0 ? 1 : 0;
    if (round % 10 == 0) {
      expectAsWholeText(std::to_string(round), text);
    }
  }
  // Both outcomes drawn often enough to matter.
  EXPECT_GT(failed, 300);
  EXPECT_LT(failed, 1200);
}

TEST_P(HexFileToBinaryAtWidth, AgreesWithTheWholeTextAcrossPiecesAndHalves) {
  for (const auto& [name, text] : longTexts()) {
    expectAsWholeText(name, text);
  }
  // Pieces of 256 KiB: comments and lines longer than a piece, and a piece
  // ending inside a pair, a comment or a line break.
  const std::string lines = [] {
    std::string text;
    for (int line = 0; line < 30000; ++line) {
      text += "00112233\t(Zeile)\t44556677\r\n";
    }
    return text;
  }();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a comment of 600 KiB over many lines", lines + "(" + std::string(600 << 10, 'x') + "\r\n" +
                                                   std::string(1000, '\n') + ")AB" + lines},
      {"a line of 1 MiB", lines + std::string(1 << 20, 'a') + "\r\n" + lines},
      {"a text without a line break", std::string(3 << 20, '5')},
      {"LF alone and no line break at the end", "0A\n0b\n(c)\n0d"},
      {"a comment open at the end of a long text", lines + "(" + lines},
      {"an error behind the first piece", lines + "0G" + lines},
      {"a closing delimiter at the top level", lines + ")"},
      {"a zero byte in a comment", lines + std::string("(\0)", 3) + lines},
      {"empty lines only", std::string(700 << 10, '\n')},
  };
  for (const auto& [name, text] : cases) {
    expectAsWholeText(name, text);
  }
}

TEST_P(HexFileToBinaryAtWidth, LeavesWhatItCannotJudgeToTheWholeText) {
  // A comment longer than 16 MiB.
  const std::string longComment = "00(" + std::string(std::size_t{17} << 20, 'x') + ")11";
  EXPECT_EQ(convertFile(longComment).outcome, HexFileOutcome::NeedsWholeText);
  // A zero byte, when a zero byte tells a saved game.
  const std::string zero("00(\0)11", 7);
  EXPECT_EQ(convertFile(zero, false).outcome, HexFileOutcome::Converted);
  EXPECT_EQ(convertFile(zero, true).outcome, HexFileOutcome::NeedsWholeText);
  // A byte-order mark (the whole text skips it).
  EXPECT_EQ(convertFile("\xEF\xBB\xBF"
                        "0011")
                .outcome,
            HexFileOutcome::NeedsWholeText);
  // A file shorter than it was.
  EXPECT_EQ(convertFile("001122", false, nullptr, 4).outcome, HexFileOutcome::NeedsWholeText);
}

TEST_P(HexFileToBinaryAtWidth, ReportsProgressAndCancels) {
  std::string text;
  while (text.size() < (std::size_t{6} << 20)) {
    text += "0011AABB\t(x)\tCCDDEEFF\r\n";
  }
  test::RecordingProgress progress;
  const FileConverted whole = convertFile(text, false, &progress);
  EXPECT_EQ(whole.outcome, HexFileOutcome::Converted);
  EXPECT_EQ(whole.image, convert(text).image);
  ASSERT_FALSE(progress.reports.empty());
  EXPECT_TRUE(std::is_sorted(progress.reports.begin(), progress.reports.end()));
  EXPECT_LE(progress.reports.back(), 100);

  test::RecordingProgress cancelling;
  cancelling.cancelFromReport = 3;
  const FileConverted cancelled = convertFile(text, false, &cancelling);
  EXPECT_EQ(cancelled.outcome, HexFileOutcome::Cancelled);
  EXPECT_TRUE(cancelled.image.empty());
  EXPECT_EQ(cancelling.reports.size(), 3U);
}

TEST(FindText, FollowsItsRules) {
  std::int32_t position = 5;
  EXPECT_FALSE(FindText("a", "ab", position, true));
  EXPECT_EQ(position, 0);

  position = 1;
  EXPECT_FALSE(FindText("abc", "ab", position, true));
  EXPECT_EQ(position, 1);

  position = 1;
  EXPECT_FALSE(FindText("", "ab", position, true));
  EXPECT_EQ(position, 0);

  position = 2;
  EXPECT_TRUE(FindText("ab", "abxab", position, true));
  EXPECT_EQ(position, 4);

  position = 1;
  EXPECT_FALSE(FindText("AB", "xab", position, true));
  EXPECT_EQ(position, 0);

  position = 1;
  EXPECT_TRUE(FindText("HÜTTE"_ansi, "die hütte"_ansi, position, false));
  EXPECT_EQ(position, 5);
}

TEST(ReplaceText, ReplacesFromTheStartUpToTheCount) {
  std::string text = "Möchten Sie die Änderungen in %s speichern? %s"_ansi;
  ReplaceText(text, "%s", "spiel.sav", 1, 1, true);
  EXPECT_EQ(text, "Möchten Sie die Änderungen in spiel.sav speichern? %s"_ansi);

  std::string all = "aXa xa";
  ReplaceText(all, "a", "aa", 1, -1, true);  // the inserted text is not searched again
  EXPECT_EQ(all, "aaXaa xaa");

  std::string caseless = "Abc abc ABC";
  ReplaceText(caseless, "abc", "-", 2, -1, false);
  EXPECT_EQ(caseless, "Abc - -");

  std::string same = "abc";
  ReplaceText(same, "b", "b", 1, -1, true);
  EXPECT_EQ(same, "abc");
}

}  // namespace
}  // namespace kestrion::hexfile
