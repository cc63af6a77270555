// Hex text to binary, then the pre-open check and the reader, over arbitrary
// text.

#include <string_view>
#include <utility>

#include "fuzz_support.h"
#include "hexfile/hex_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kestrion::foundation::Bytes image;
  std::int32_t code = -1;
  std::int64_t position = -1;
  kestrion::hexfile::HexTextToBinary(text, '(', ')', image, nullptr, code, position);
  if (code != kestrion::StatusOk) {
    if (!image.empty()) {
      FuzzFail("a failed conversion left bytes in the image");
    }
    return 0;
  }
  if (position != 0) {
    FuzzFail("a successful conversion reported a position");
  }
  QuietServices services;
  LoadImage(services, std::move(image));
  return 0;
}
