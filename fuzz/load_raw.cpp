// The pre-open check and the reader over arbitrary bytes.

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietServices services;
  LoadImage(services, kestrion::foundation::Bytes(data, data + size));
  return 0;
}
