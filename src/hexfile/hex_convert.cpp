#include "hexfile/hex_convert.h"

#include <algorithm>
#include <array>

#include "foundation/cp1252.h"
#include "foundation/language.h"
#include "foundation/large_memory.h"

namespace kestrion::hexfile {

using namespace foundation::literals;

namespace {

constexpr std::uint8_t NoDigit = 0xFF;

// Value of every hex digit character, NoDigit for any other byte.
constexpr std::array<std::uint8_t, 256> DigitValues = [] {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) {
    entry = NoDigit;
  }
  for (int c = '0'; c <= '9'; ++c) {
    table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  }
  for (int c = 'A'; c <= 'F'; ++c) {
    table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    table[static_cast<std::size_t>(c - 'A' + 'a')] = static_cast<std::uint8_t>(c - 'A' + 10);
  }
  return table;
}();

constexpr char UpperDigits[] = "0123456789ABCDEF";

// What the character at the start of a token is. Hex digits are their own
// value (0..15).
constexpr std::uint8_t ClassSpace = 16;
constexpr std::uint8_t ClassOpen = 17;
constexpr std::uint8_t ClassOther = 18;

// round(part / whole * 100), halves to the even neighbour, computed exactly.
std::uint8_t percentOf(std::uint64_t part, std::uint64_t whole) {
  if (whole == 0) {
    return 100;
  }
  const std::uint64_t scaled = part * 100;
  std::uint64_t quotient = scaled / whole;
  const std::uint64_t twice = (scaled % whole) * 2;
  if (twice > whole || (twice == whole && (quotient & 1) != 0)) {
    ++quotient;
  }
  return static_cast<std::uint8_t>(quotient > 100 ? 100 : quotient);
}

// The 0-based index of the innermost comment still open at the end of the
// text, for a comment opened at start that never closes. Scanning backwards,
// every closing delimiter hides the nearest opening one before it; the first
// opening delimiter not hidden is the innermost open one. The opening
// delimiter is tested first, as in the forward scan, so equal delimiters
// behave alike.
std::size_t innermostOpen(const unsigned char* text, std::size_t start, std::size_t length,
                          unsigned char open, unsigned char close) {
  std::size_t closes = 0;
  for (std::size_t i = length; i-- > start;) {
    if (text[i] == open) {
      if (closes == 0) {
        return i;
      }
      --closes;
    } else if (text[i] == close) {
      ++closes;
    }
  }
  return start;
}

}  // namespace

std::string ByteToHex(std::uint8_t value) {
  return std::string{UpperDigits[value >> 4], UpperDigits[value & 0x0F]};
}

void HexTextToBinary(std::string_view text, char openDelimiter, char closeDelimiter,
                     foundation::Bytes& image, foundation::IProgress* progress, std::int32_t& code,
                     std::int64_t& position) {
  const auto* chars = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  const auto open = static_cast<unsigned char>(openDelimiter);
  const auto close = static_cast<unsigned char>(closeDelimiter);

  // White space is skipped before a token is looked at, so a delimiter that is
  // white space stays white space; the opening delimiter is tested before the
  // digits, so a delimiter that is a hex digit opens comments.
  std::array<std::uint8_t, 256> classes{};
  for (std::size_t c = 0; c < 256; ++c) {
    classes[c] = DigitValues[c] == NoDigit ? ClassOther : DigitValues[c];
  }
  classes[open] = ClassOpen;
  for (unsigned char space : {' ', '\t', '\n', '\r'}) {
    classes[space] = ClassSpace;
  }

  image.clear();
  foundation::ReserveLarge(image, length / 2);
  image.resize(length / 2);
  std::uint8_t* out = image.data();

  auto fail = [&](std::int32_t failCode, std::int64_t failPosition) {
    image.clear();
    image.shrink_to_fit();
    code = failCode;
    position = failPosition;
  };

  std::size_t i = 0;  // 0-based index of the next character
  std::uint32_t tokens = 0;
  // Counts a token (byte or comment); after the 501st and every further 501st,
  // reports the share of the text converted. i is then the 0-based index behind
  // the token, so i + 1 is the 1-based position behind it. False: cancelled.
  auto countToken = [&]() {
    if (tokens++ < 500) {
      return true;
    }
    tokens = 0;
    return progress == nullptr || !progress->SetProgress(percentOf(i + 1, length));
  };

  for (;;) {
    std::uint8_t kind = ClassSpace;
    while (i < length && (kind = classes[chars[i]]) == ClassSpace) {
      ++i;
    }
    if (i >= length) {
      break;
    }
    if (kind < 16) {
      // A run of bytes side by side ("00010203"), the bulk of every text.
      for (;;) {
        if (i + 1 >= length) {
          fail(HexSecondDigitMissing, static_cast<std::int64_t>(i) + 1);
          return;
        }
        const std::uint8_t low = DigitValues[chars[i + 1]];
        if (low == NoDigit) {
          fail(HexSecondDigitMissing, static_cast<std::int64_t>(i) + 2);
          return;
        }
        *out++ = static_cast<std::uint8_t>((kind << 4) | low);
        i += 2;
        if (!countToken()) {
          fail(StatusCancelled, 0);
          return;
        }
        if (i >= length || (kind = classes[chars[i]]) >= 16) {
          break;
        }
      }
      continue;
    }
    if (kind == ClassOpen) {
      // Nested comments are skipped with a depth counter: the text decides the
      // depth, and a deep text must not exhaust the call stack.
      const std::size_t start = i;
      std::size_t depth = 1;
      ++i;
      while (i < length) {
        const unsigned char c = chars[i++];
        if (c == open) {
          ++depth;
        } else if (c == close && --depth == 0) {
          break;
        }
      }
      if (depth != 0) {
        fail(HexCommentNotClosed,
             static_cast<std::int64_t>(innermostOpen(chars, start, length, open, close)) + 1);
        return;
      }
      if (!countToken()) {
        fail(StatusCancelled, 0);
        return;
      }
    } else if (i + 1 >= length) {
      fail(HexSecondDigitMissing, static_cast<std::int64_t>(i) + 1);
      return;
    } else {
      fail(HexNoHexDigit, static_cast<std::int64_t>(i) + 1);
      return;
    }
  }
  image.resize(static_cast<std::size_t>(out - image.data()));
  code = StatusOk;
  position = 0;
}

std::optional<HexTextPlace> PlaceInText(std::string_view text, std::int64_t position) {
  if (position < 1 || static_cast<std::uint64_t>(position) > text.size()) {
    return std::nullopt;
  }
  const std::string_view before = text.substr(0, static_cast<std::size_t>(position - 1));
  const std::size_t lastBreak = before.rfind('\n');
  const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
  HexTextPlace place;
  place.line = 1 + std::count(before.begin(), before.end(), '\n');
  place.column = position - static_cast<std::int64_t>(lineStart);
  return place;
}

std::string PlaceText(const HexTextPlace& place) {
  return foundation::formatText("Zeile %1, Spalte %2"_tr8,
                                {std::to_string(place.line), std::to_string(place.column)});
}

EHexConvertException::EHexConvertException(std::int32_t code, std::int64_t position,
                                           std::string_view text)
    : foundation::Exception([&]() -> std::string {
        switch (code) {
          case HexCommentNotClosed:
            return "Schließendes Kommentarzeichen fehlt"_tr;
          case HexSecondDigitMissing:
            return "Zweite Hexziffer fehlt"_tr;
          case HexNoHexDigit: {
            std::string found;
            if (position >= 1 && static_cast<std::uint64_t>(position) <= text.size()) {
              found += text[static_cast<std::size_t>(position - 1)];
            }
            return foundation::formatText("\"%1\" ist keine Hexadezimalziffer"_tr, {found});
          }
          case StatusCancelled:
            return "Abbruch durch Benutzer"_tr;
          default:
            return "Unbekannter Fehlercode"_tr;
        }
      }()) {
  if (code == HexCommentNotClosed || code == HexSecondDigitMissing || code == HexNoHexDigit) {
    place_ = PlaceInText(text, position);
  }
}

bool FindText(std::string_view sought, std::string_view searched, std::int32_t& position,
              bool caseSensitive) {
  if (position < 1) {
    position = 1;
  }
  if (static_cast<std::size_t>(position) > searched.size()) {
    position = 0;
    return false;
  }
  if (sought.size() > searched.size()) {
    return false;
  }
  if (sought.empty()) {
    position = 0;
    return false;
  }
  std::size_t found;
  const auto from = static_cast<std::size_t>(position - 1);
  if (caseSensitive) {
    found = searched.find(sought, from);
  } else {
    found = foundation::upperCaseCp1252(searched).find(foundation::upperCaseCp1252(sought), from);
  }
  if (found == std::string_view::npos) {
    position = 0;
    return false;
  }
  position = static_cast<std::int32_t>(found + 1);
  return true;
}

void ReplaceText(std::string& text, std::string_view oldText, std::string_view newText,
                 std::int32_t start, std::int32_t maxCount, bool caseSensitive) {
  if (oldText == newText) {
    return;
  }
  std::int32_t position = start;
  std::int32_t remaining = maxCount;
  while (remaining != 0 && FindText(oldText, text, position, caseSensitive)) {
    const auto at = static_cast<std::size_t>(position - 1);
    text.replace(at, oldText.size(), newText);
    position = static_cast<std::int32_t>(at + newText.size() + 1);
    if (remaining > 0) {
      --remaining;
    }
  }
}

foundation::Bytes convertHexText(std::string_view text, char openDelimiter, char closeDelimiter,
                                 foundation::IProgress* progress) {
  foundation::Bytes image;
  std::int32_t code = StatusOk;
  std::int64_t position = 0;
  HexTextToBinary(text, openDelimiter, closeDelimiter, image, progress, code, position);
  if (code != StatusOk) {
    throw EHexConvertException(code, position, text);
  }
  return image;
}

}  // namespace kestrion::hexfile
