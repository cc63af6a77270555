/*
 * Converts text between UTF-8 and Windows-1252 and changes its case in the code page. Both
 * directions go through plain code points: decodeUtf8 and byteOf lead to a byte, codePointOf and
 * appendUtf8 lead back. The bytes 0x80 to 0x9F take their meaning from one table that is read in
 * both directions, so the two conversions cannot drift apart. No state is kept between calls.
 */
#include "foundation/cp1252.h"

#include <array>
#include <cstdint>

namespace kestrion::foundation {

namespace {

// Code points of the bytes 0x80..0x9F; the five unassigned bytes keep the C1
// control character of their own number so that every byte round-trips.
constexpr std::array<char32_t, 32> HighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

char32_t codePointOf(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) {
    return HighControlRange[byte - 0x80];
  }
  return byte;
}

// The byte of a code point, or -1 when Windows-1252 has none.
int byteOf(char32_t codePoint) {
  // Outside 0x80..0x9F byte and code point are the same number. A code point inside that range
  // must be found in the table: 0x81 stands there and gives its own byte, 0x80 does not and gives
  // -1.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<int>(codePoint);
  }
  for (std::size_t i = 0; i < HighControlRange.size(); ++i) {
    if (HighControlRange[i] == codePoint) {
      return static_cast<int>(0x80 + i);
    }
  }
  return -1;
}

// Decodes one UTF-8 sequence at text[at]; returns the code point (or -1 for
// an invalid sequence) and advances at past it.
long decodeUtf8(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<std::uint8_t>(text[at++]);
  if (lead < 0x80) {
    return lead;
  }
  int length = 0;
  char32_t codePoint = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3;
    codePoint = lead & 0x07;
  } else {
    return -1;
  }
  for (int i = 0; i < length; ++i) {
    if (at >= text.size()) {
      return -1;
    }
    const auto next = static_cast<std::uint8_t>(text[at]);
    // The offending byte is not consumed, so decoding resumes with it: E2 82 41 gives one failure
    // for the first two bytes and then the letter A.
    if ((next & 0xC0) != 0x80) {
      return -1;
    }
    codePoint = (codePoint << 6) | (next & 0x3F);
    ++at;
  }
  static constexpr std::array<char32_t, 4> Smallest = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values beyond Unicode. C0 80 decodes to 0, below the
  // 0x80 a two-byte sequence must reach.
  if (codePoint < Smallest[static_cast<std::size_t>(length)] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return -1;
  }
  return static_cast<long>(codePoint);
}

void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    // Three bytes are enough, because the largest code point codePointOf returns is 0x2122. Byte
    // 0x80 becomes 0x20AC and is written as E2 82 AC.
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace

std::string utf8ToCp1252(std::string_view utf8) {
  std::string out;
  // Each decoded sequence takes at least one byte and yields exactly one, so the result never
  // outgrows this reservation.
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const long codePoint = decodeUtf8(utf8, at);
    const int byte = codePoint < 0 ? -1 : byteOf(static_cast<char32_t>(codePoint));
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

std::string cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (const char c : text) {
    appendUtf8(out, codePointOf(static_cast<std::uint8_t>(c)));
  }
  return out;
}

bool isCp1252Representable(std::string_view utf8) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    const long codePoint = decodeUtf8(utf8, at);
    if (codePoint < 0 || byteOf(static_cast<char32_t>(codePoint)) < 0) {
      return false;
    }
  }
  return true;
}

char upperCaseCp1252(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  if (byte >= 'a' && byte <= 'z') {
    return static_cast<char>(byte - 0x20);
  }
  // 0xF7 is the division sign; subtracting 0x20 would turn it into the multiplication sign 0xD7.
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) {
    return static_cast<char>(byte - 0x20);
  }
  switch (byte) {
    case 0x9A:  // š
    case 0x9C:  // œ
    case 0x9E:  // ž
      return static_cast<char>(byte - 0x10);
    // The capital of ÿ lies in the table range; 0xFF - 0x20 would give 0xDF, which is ß.
    case 0xFF:  // ÿ
      return static_cast<char>(0x9F);
    default:
      return c;
  }
}

std::string upperCaseCp1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = upperCaseCp1252(c);
  }
  return out;
}

}  // namespace kestrion::foundation
