// Hex text to binary, then the pre-open check and the reader, over arbitrary
// text. The text is converted at every width the processor has (the token
// steps alone and the windows), whole and a piece at a time from memory as
// from a file: every whole conversion must give what the token steps alone
// give (code, position and image), and every piecewise one the same image, or
// leave the text to the whole conversion when that one fails.

#include <string_view>
#include <utility>

#include "foundation/byte_source.h"
#include "fuzz_support.h"
#include "hexfile/hex_convert.h"

namespace {

using kestrion::hexfile::BlockWidth;
using kestrion::hexfile::HexFileOutcome;

// The outcome of the whole conversion of a text.
struct Converted {
  kestrion::foundation::Bytes image;
  std::int32_t code = -1;
  std::int64_t position = -1;
  friend bool operator==(const Converted&, const Converted&) = default;
};

Converted convertWhole(std::string_view text) {
  Converted result;
  kestrion::hexfile::HexTextToBinary(text, '(', ')', result.image, nullptr, result.code,
                                     result.position);
  return result;
}

// While one lives, the conversions take the given width.
class WidthInUse {
 public:
  explicit WidthInUse(BlockWidth width) : before_(kestrion::hexfile::UseBlockWidth(width)) {}
  ~WidthInUse() { kestrion::hexfile::UseBlockWidth(before_); }
  WidthInUse(const WidthInUse&) = delete;
  WidthInUse& operator=(const WidthInUse&) = delete;

 private:
  BlockWidth before_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Converted steps;
  {
    const WidthInUse inUse(BlockWidth::None);
    steps = convertWhole(text);
  }
  for (const BlockWidth width : kestrion::hexfile::AvailableBlockWidths()) {
    const WidthInUse inUse(width);
    if (width != BlockWidth::None && convertWhole(text) != steps) {
      FuzzFail("a width of windows disagrees with the token steps");
    }
    kestrion::foundation::MemorySource source(kestrion::foundation::Bytes(data, data + size),
                                              "fuzz");
    kestrion::foundation::Bytes pieces;
    const HexFileOutcome outcome =
        kestrion::hexfile::HexFileToBinary(source, '(', ')', false, pieces, nullptr);
    // An empty text is left to the whole conversion.
    const bool agrees = steps.code == kestrion::StatusOk && size > 0
                            ? outcome == HexFileOutcome::Converted && pieces == steps.image
                            : outcome == HexFileOutcome::NeedsWholeText && pieces.empty();
    if (!agrees) {
      FuzzFail("the piecewise conversion disagrees with the whole one");
    }
  }
  if (steps.code != kestrion::StatusOk) {
    if (!steps.image.empty()) {
      FuzzFail("a failed conversion left bytes in the image");
    }
    return 0;
  }
  if (steps.position != 0) {
    FuzzFail("a successful conversion reported a position");
  }
  QuietServices services;
  LoadImage(services, std::move(steps.image));
  return 0;
}
