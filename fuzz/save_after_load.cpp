// Whatever loads must save back to the same bytes, and its hex text must
// convert back to them.

#include <memory>
#include <string>

#include "fuzz_support.h"
#include "hexfile/file_streams.h"
#include "hexfile/hex_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kestrion::foundation::Bytes image = BuildImage(DecodeParts(data, size));
  QuietServices services;
  const std::unique_ptr<kestrion::savegame::TLoM> loaded = LoadImage(services, image);
  if (!loaded) {
    return 0;
  }
  kestrion::savegame::TLoM& document = *loaded;

  kestrion::foundation::MemoryStream saved;
  if (document.SaveToStream(saved) != kestrion::StatusOk) {
    FuzzFail("a loaded game could not be saved");
  }
  if (saved.bytes() != image) {
    FuzzFail("a loaded game saved to other bytes");
  }

  auto sink = std::make_unique<kestrion::foundation::MemoryStream>();
  kestrion::foundation::MemoryStream* hexBytes = sink.get();
  // The hex stream owns its sink: read the text while it is alive.
  kestrion::hexfile::THexFileStream hex(nullptr, std::move(sink));
  if (document.SaveAsHex(hex) != kestrion::StatusOk) {
    FuzzFail("a loaded game could not be written as hex text");
  }
  const std::string text(hexBytes->bytes().begin(), hexBytes->bytes().end());
  kestrion::foundation::Bytes converted;
  std::int32_t code = -1;
  std::int64_t position = -1;
  kestrion::hexfile::HexTextToBinary(text, '(', ')', converted, nullptr, code, position);
  if (code != kestrion::StatusOk || converted != image) {
    FuzzFail("the hex text of a loaded game does not convert back to its bytes");
  }
  return 0;
}
