#pragma once
// The tokens of the registry text format, shared by its two readers: the
// settings store (reg_file.h, the export format of regedit) and the Wine
// registry file (wine_registry.h, the file a Wine prefix keeps). Both write a
// value as a quoted name (or @ for the default value), '=' and its data: a
// quoted string, "dword:" and up to eight hex digits, or "hex:" / "hex(N):"
// (N the value type in hex) and bytes of one or two hex digits separated by
// commas. What differs between the two stays with each reader: the escapes
// inside quotes, Wine's "str(N):", whether the data's prefixes may be written
// in upper case, and how a hex list continues on the next line.
//
// Blanks are spaces and TABs. Nothing here owns anything; every function
// works on the text it is given.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrion::settings {

/// Registry value types (the numbers of the Windows registry).
enum class RegType : std::uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,        // REG_BINARY
  DWord = 4,         // REG_DWORD, little-endian 32 bits
  MultiString = 7,   // REG_MULTI_SZ
  QWord = 11,        // REG_QWORD, little-endian 64 bits
};

/// The type's number, as a value stores it.
constexpr std::uint32_t typeNumber(RegType type) {
  return static_cast<std::uint32_t>(type);
}

/// ASCII letters to lower case; every other byte stays.
char lowerAscii(char c);
/// Compares two names without regard to ASCII case (key paths and value
/// names compare so in both formats).
bool equalNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view text, std::string_view prefix);

/// Hash and equality of names without regard to ASCII case, for the indexes
/// of keys and values; both take any string_view, so a look-up makes no copy.
struct NoCaseHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const;
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return equalNoCase(a, b); }
};

std::string_view trimLeft(std::string_view text);
std::string_view trimRight(std::string_view text);
std::string_view trim(std::string_view text);

/// 1 to maxDigits hex digits (either case) and nothing else; nothing
/// otherwise.
std::optional<std::uint32_t> parseHexNumber(std::string_view digits, std::size_t maxDigits);

/// A list of bytes of one or two hex digits, separated by commas, with blanks
/// around each; an empty list and a comma after the last byte are allowed.
/// Nothing on any other fault.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view list);

/// A value type written as "(N)" at the start of text, N in 1 to 8 hex
/// digits, up to the first closing (")" or, for Wine's strings, "):"): the
/// type, with text moved behind the closing; nothing when malformed.
std::optional<std::uint32_t> takeValueType(std::string_view& text, std::string_view closing);

/// The data of a hex value after its "hex": an optional "(N)" with the type N
/// (REG_BINARY without it), ':' and the byte list.
struct HexData {
  std::uint32_t type = typeNumber(RegType::Binary);
  std::vector<std::uint8_t> bytes;
};
std::optional<HexData> parseHexData(std::string_view afterHex);

/// The little-endian 32-bit number of four bytes.
std::uint32_t dwordOf(const std::vector<std::uint8_t>& bytes);

/// Appends value as exactly digits lower-case hex digits ("dword:0000002a").
void appendHexDigits(std::string& out, std::uint32_t value, int digits);
/// Appends value in as few lower-case hex digits as it takes ("hex(b):").
void appendHexNumber(std::string& out, std::uint32_t value);

}  // namespace kestrion::settings
