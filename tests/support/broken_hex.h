#pragma once
// Broken hex texts as a user might leave them after patching an export, with
// the place and the message (UTF-8) the conversion reports for each. The same
// texts with CR LF and with LF line ends give the same places: a line ends
// with LF, and a CR before it belongs to the line's end.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kestrion::test {

struct BrokenHex {
  std::string text;
  std::string place;    // "Zeile L, Spalte C"
  std::string message;  // UTF-8
};

/// The lines, each followed by lineEnd.
inline std::string hexLines(std::initializer_list<std::string_view> lines,
                            std::string_view lineEnd) {
  std::string text;
  for (const std::string_view line : lines) {
    text += line;
    text += lineEnd;
  }
  return text;
}

/// The broken texts written with lineEnd ("\r\n" or "\n").
inline std::vector<BrokenHex> brokenHexTexts(std::string_view lineEnd) {
  return {
      // The second digit of line 3 is missing: the line end stands in its place.
      {hexLines({"(LS_VER_) 4C535F5645525F00", "\t(Version) 5D000000", "\t04 5"}, lineEnd),
       "Zeile 3, Spalte 6", "Zweite Hexziffer fehlt"},
      // No hex digit at the start of line 1.
      {hexLines({"G0 4C535F56", "\t00"}, lineEnd), "Zeile 1, Spalte 1",
       "\"G\" ist keine Hexadezimalziffer"},
      // An unclosed comment in line 3: the place of its opening delimiter.
      {hexLines({"00", "(Runde) 01", "\t(offen (zu) 02"}, lineEnd), "Zeile 3, Spalte 2",
       "Schließendes Kommentarzeichen fehlt"},
      // A lone digit as the last character of the text.
      {hexLines({"00"}, lineEnd) + "0", "Zeile 2, Spalte 1", "Zweite Hexziffer fehlt"},
  };
}

}  // namespace kestrion::test
