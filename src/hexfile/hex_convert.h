#pragma once
// Conversion of the annotated hexadecimal text into the binary image it
// stands for, the byte-to-hex routine of the writer, and two text helpers.
//
// Grammar of the text (8-bit Windows-1252 characters, positions 1-based):
//   text        = { white space | comment | byte }
//   white space = blank, TAB, LF or CR
//   comment     = opening delimiter, anything, closing delimiter; comments
//                 nest to any depth and a closing delimiter ends the innermost
//                 open one
//   byte        = two hex digits side by side ("0"-"9", "A"-"F", "a"-"f"),
//                 high nibble first
// A closing delimiter outside a comment is an ordinary character, and so an
// error.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/byte_source.h"
#include "foundation/byte_stream.h"
#include "foundation/errors.h"
#include "foundation/status.h"
#include "foundation/user_services.h"

namespace kestrion::hexfile {

/// The UTF-8 byte-order mark, skipped at the very start of a hex text.
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

/// Error codes of HexTextToBinary (besides StatusOk and StatusCancelled).
inline constexpr std::int32_t HexCommentNotClosed = 1;
inline constexpr std::int32_t HexSecondDigitMissing = 3;
inline constexpr std::int32_t HexNoHexDigit = 4;

/// Exactly two upper-case hex digits, high nibble first.
std::string ByteToHex(std::uint8_t value);

/// Converts the whole text into image in one pass. code and position report
/// the outcome:
///   0                   success, position 0; image holds the bytes
///   1                   a comment is still open at the end; position names
///                       the opening delimiter of the innermost open comment
///   3                   a byte's first digit is the last character (position
///                       of that character), or the character after a first
///                       digit is no hex digit (position of that character)
///   4                   no hex digit where a byte must begin (its position)
///   StatusCancelled     the user cancelled through progress; position 0
/// On every error and on cancel the image is empty. progress (may be null) is
/// given the percentage of the text converted after the 501st token (byte or
/// comment) and after every further 501 tokens.
void HexTextToBinary(std::string_view text, char openDelimiter, char closeDelimiter,
                     foundation::Bytes& image, foundation::IProgress* progress, std::int32_t& code,
                     std::int64_t& position);

/// How many characters the conversion takes at a time where it can: the
/// token steps alone (None), or windows of 32 characters (AVX2). Both widths
/// give what the token steps give; the conversion takes the windows where the
/// processor has AVX2.
enum class BlockWidth { None, Lanes32 };

/// The widths this processor has, None first.
std::vector<BlockWidth> AvailableBlockWidths();

/// Has the conversions begun from now on take width, one of
/// AvailableBlockWidths (for tests and benchmarks); gives the width taken
/// before.
BlockWidth UseBlockWidth(BlockWidth width);

/// How HexFileToBinary ended.
enum class HexFileOutcome { Converted, Cancelled, NeedsWholeText };

/// Converts the hex text of source into image, with the result of
/// HexTextToBinary, reading it a piece at a time instead of holding the whole
/// text (from 4 MiB on in two halves side by side, as HexTextToBinary, unless
/// the source must be read from one thread). Where judging the text needs all
/// of it, it gives up (NeedsWholeText) and leaves the text to HexTextToBinary:
/// any error (so that its place is found in the whole text), a line or
/// comment longer than 16 MiB, delimiters that are white space or digits, a
/// read that fails or ends before the source's size, an empty text, and with
/// refuseZeroBytes a zero byte anywhere. Cancelled: the user cancelled through
/// progress (reported as by HexTextToBinary). The image is empty unless the
/// text was converted.
HexFileOutcome HexFileToBinary(foundation::ByteSource& source, char openDelimiter,
                               char closeDelimiter, bool refuseZeroBytes, foundation::Bytes& image,
                               foundation::IProgress* progress);

/// A place in a hex text, both counted from 1: the line (a line ends with LF;
/// a CR before the LF belongs to the line's end) and the byte of that line.
struct HexTextPlace {
  std::int64_t line = 0;
  std::int64_t column = 0;
  friend bool operator==(const HexTextPlace&, const HexTextPlace&) = default;
};

/// The place of the 1-based position in text; nothing for a position outside
/// the text.
std::optional<HexTextPlace> PlaceInText(std::string_view text, std::int64_t position);

/// "Zeile L, Spalte C".
std::string PlaceText(const HexTextPlace& place);

/// The error raised when a hex text cannot be converted. The message is built
/// from the code ("Schließendes Kommentarzeichen fehlt", "Zweite Hexziffer
/// fehlt", "\"x\" ist keine Hexadezimalziffer" with the character x found at
/// the position, "Abbruch durch Benutzer", else "Unbekannter Fehlercode") and
/// never names the place; the place of the position reported for the codes
/// 1, 3 and 4 is kept apart (Place), so that the user can be shown where the
/// error lies. A cancelled conversion has no place.
class EHexConvertException : public foundation::Exception {
 public:
  EHexConvertException(std::int32_t code, std::int64_t position, std::string_view text);
  const std::optional<HexTextPlace>& Place() const { return place_; }

 private:
  std::optional<HexTextPlace> place_;
};

/// HexTextToBinary in one call: the image, or EHexConvertException when the
/// text is malformed or the conversion was cancelled.
foundation::Bytes convertHexText(std::string_view text, char openDelimiter, char closeDelimiter,
                                 foundation::IProgress* progress);

/// Looks for sought in searched from the 1-based start position on. Found:
/// position becomes the 1-based index of the occurrence, true. A start
/// position past the end of searched, an empty sought text or no occurrence:
/// position 0, false. A sought text longer than searched: false, position
/// unchanged. Without caseSensitive both texts are compared in the upper case
/// of Windows-1252. A start position below 1 counts as 1.
bool FindText(std::string_view sought, std::string_view searched, std::int32_t& position,
              bool caseSensitive);

/// Replaces up to maxCount occurrences of oldText (FindText from start on)
/// by newText, each search going on just behind the text inserted. A negative
/// maxCount means no limit; equal old and new texts change nothing.
void ReplaceText(std::string& text, std::string_view oldText, std::string_view newText,
                 std::int32_t start, std::int32_t maxCount, bool caseSensitive);

}  // namespace kestrion::hexfile
