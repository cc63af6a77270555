/*
 * Turns the tokens of registry text into numbers and bytes, and numbers back into hex digits. For
 * a hex value, parseHexData reads the optional type through takeValueType and hands the rest to
 * parseHexBytes, which passes each item to parseHexNumber; a fault at any level comes back as an
 * empty optional. Name comparison and hashing both fold case through lowerAscii, so that they
 * agree on which names are the same.
 */
#include "settings/reg_text.h"

#include <algorithm>
#include <charconv>

namespace kestrion::settings {

namespace {

// CR is not a blank here, so a reader has to strip line endings itself.
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

// Independent of the locale. Bytes of multi-byte UTF-8 characters pass unchanged, so "Ä" and "ä"
// stay different names.
char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

// Names that equalNoCase calls equal must hash alike, or the indexes would miss them; change the
// folding in both or in neither.
std::size_t NoCaseHash::operator()(std::string_view name) const {
  // FNV-1a over the lower-cased bytes.
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : name) {
    // Without the unsigned cast a byte from 0x80 up could be sign-extended and flip the upper bits
    // of the hash.
    hash = (hash ^ static_cast<unsigned char>(lowerAscii(c))) * 0x100000001B3ULL;
  }
  return static_cast<std::size_t>(hash);
}

std::string_view trimLeft(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  return text;
}

std::string_view trimRight(std::string_view text) {
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view trim(std::string_view text) {
  return trimRight(trimLeft(text));
}

// With at most eight digits the number fits 32 bits. from_chars stops at the first foreign
// character, so "1g" is refused by the test of stop against end.
std::optional<std::uint32_t> parseHexNumber(std::string_view digits, std::size_t maxDigits) {
  if (digits.empty() || digits.size() > maxDigits) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value, 16);
  if (error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

// "1, ff," gives 01 and ff: the comma after ff leaves an empty rest, which ends the list. "1,,2"
// fails, because its middle item has no digits.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view list) {
  std::vector<std::uint8_t> bytes;
  while (true) {
    list = trimLeft(list);
    if (list.empty()) {
      return bytes;
    }
    const std::size_t comma = list.find(',');
    const std::optional<std::uint32_t> value = parseHexNumber(trimRight(list.substr(0, comma)), 2);
    if (!value) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(*value));
    if (comma == std::string_view::npos) {
      return bytes;
    }
    list.remove_prefix(comma + 1);
  }
}

// For "(b):00" and ")" the type is 11 and text becomes ":00". On failure text stays where it was.
std::optional<std::uint32_t> takeValueType(std::string_view& text, std::string_view closing) {
  const std::size_t close = text.find(closing);
  if (!text.starts_with('(') || close == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<std::uint32_t> type = parseHexNumber(text.substr(1, close - 1), 8);
  if (type) {
    text.remove_prefix(close + closing.size());
  }
  return type;
}

std::optional<HexData> parseHexData(std::string_view afterHex) {
  HexData data;
  if (afterHex.starts_with('(')) {
    const std::optional<std::uint32_t> type = takeValueType(afterHex, ")");
    if (!type) {
      return std::nullopt;
    }
    data.type = *type;
  }
  // The colon must follow "hex" or the closing bracket directly; a blank between them is a fault.
  if (afterHex.empty() || afterHex.front() != ':') {
    return std::nullopt;
  }
  std::optional<std::vector<std::uint8_t>> bytes = parseHexBytes(afterHex.substr(1));
  if (!bytes) {
    return std::nullopt;
  }
  data.bytes = std::move(*bytes);
  return data;
}

// The caller must pass at least four bytes, as the size is not checked here. 2a 00 00 00 gives 42.
std::uint32_t dwordOf(const std::vector<std::uint8_t>& bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// digits may be 1 to 8; higher digits of value that do not fit are dropped. For 42 and 8 the shift
// runs from 28 down to 0 and yields "0000002a".
void appendHexDigits(std::string& out, std::uint32_t value, int digits) {
  static constexpr char Digits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(Digits[(value >> shift) & 0xF]);
  }
}

// Eight characters hold any 32-bit number, so to_chars cannot run out of room; zero gives "0".
void appendHexNumber(std::string& out, std::uint32_t value) {
  char digits[8];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value, 16);
  out.append(digits, result.ptr);
}

}  // namespace kestrion::settings
