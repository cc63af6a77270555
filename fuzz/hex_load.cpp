// Hex text to binary, then the pre-open check and the reader, over arbitrary
// text; the same text converted from a file a piece at a time must give the
// same image, or be left to the whole conversion when that one fails.

#include <sys/mman.h>
#include <unistd.h>

#include <string_view>
#include <utility>

#include "fuzz_support.h"
#include "hexfile/hex_convert.h"

namespace {

// The outcome of the piecewise conversion of data, read from a file in memory.
kestrion::hexfile::HexFileOutcome convertFromFile(const std::uint8_t* data, std::size_t size,
                                                  kestrion::foundation::Bytes& image) {
  const int fd = ::memfd_create("hex_load", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) {
    FuzzFail("no file in memory for the text");
  }
  const auto outcome =
      kestrion::hexfile::HexFileToBinary(fd, size, '(', ')', false, image, nullptr);
  ::close(fd);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kestrion::foundation::Bytes image;
  std::int32_t code = -1;
  std::int64_t position = -1;
  kestrion::hexfile::HexTextToBinary(text, '(', ')', image, nullptr, code, position);
  if (size > 0) {
    kestrion::foundation::Bytes pieces;
    const auto outcome = convertFromFile(data, size, pieces);
    const bool agrees =
        code == kestrion::StatusOk
            ? outcome == kestrion::hexfile::HexFileOutcome::Converted && pieces == image
            : outcome == kestrion::hexfile::HexFileOutcome::NeedsWholeText && pieces.empty();
    if (!agrees) {
      FuzzFail("the piecewise conversion disagrees with the whole one");
    }
  }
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
