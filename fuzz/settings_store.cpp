// The per-user settings store: reading any text, and writing what was read
// so that reading it again gives the same store.

#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "settings/reg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kestrion::settings::RegFile;
  const RegFile first = RegFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string text = first.serialize();
  const RegFile second = RegFile::parse(text);
  if (second.serialize() != text) {
    FuzzFail("a written settings store reads back as another store");
  }
  return 0;
}
