// The reader over generated saved games: the input supplies the variable
// chunks (fuzz_support.h), the harness the tags and fixed records.

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietServices services;
  LoadImage(services, BuildImage(DecodeParts(data, size)));
  return 0;
}
