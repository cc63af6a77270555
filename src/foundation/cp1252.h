#pragma once
// Windows-1252 text. Saved games, hex text and every text inside the model are
// Windows-1252; the source files and the outside world (terminal, Qt) are
// UTF-8. Conversion happens at the GUI and command-line boundary, and for the
// program's own literal texts through the _ansi literal.

#include <string>
#include <string_view>

namespace kestrion::foundation {

/// UTF-8 to Windows-1252. A character the code page cannot hold, or a byte
/// that is no valid UTF-8, becomes '?'.
std::string utf8ToCp1252(std::string_view utf8);

/// Windows-1252 to UTF-8. The five unassigned bytes 0x81, 0x8D, 0x8F, 0x90
/// and 0x9D map to the C1 control characters of the same number, so every byte
/// string converts and converts back unchanged.
std::string cp1252ToUtf8(std::string_view text);

/// True when every character of the UTF-8 text has a Windows-1252 byte.
bool isCp1252Representable(std::string_view utf8);

/// Upper-casing of the Windows ANSI code page: a-z, the accented letters
/// 0xE0..0xFE (except 0xF7), š, œ, ž and ÿ; ß and µ stay as they are.
char upperCaseCp1252(char c);
std::string upperCaseCp1252(std::string_view text);

namespace literals {
/// "Hütte"_ansi: a UTF-8 literal of the source as Windows-1252 text.
inline std::string operator""_ansi(const char* text, std::size_t length) {
  return utf8ToCp1252(std::string_view(text, length));
}
}  // namespace literals

}  // namespace kestrion::foundation
