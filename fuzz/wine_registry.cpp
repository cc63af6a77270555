// The Wine system.reg reader and writer. The input's first line names the
// key and value to edit ("path|name"); the rest is the file. Whatever is read
// must write back unchanged; an edited DWORD must read back, and a deleted
// value must be gone (every value of its name).

#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "settings/wine_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kestrion::settings::WineRegistryFile;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = input.find('\n');
  const std::string_view control = input.substr(0, lineEnd);
  const std::string_view text =
      lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
  const std::size_t bar = control.find('|');
  const std::string_view path = control.substr(0, bar);
  const std::string_view name =
      bar == std::string_view::npos ? std::string_view() : control.substr(bar + 1);

  WineRegistryFile file = WineRegistryFile::parse(text);
  if (file.text() != text) {
    FuzzFail("system.reg did not write back unchanged");
  }
  file.hasKey(path);
  file.findValue(path, name);

  const std::uint32_t value = 0x12345678u ^ static_cast<std::uint32_t>(size);
  if (file.setDWord(path, name, value)) {
    const auto check = [&](const WineRegistryFile& f) {
      const std::optional<kestrion::settings::WineValue> found = f.findValue(path, name);
      if (!found || !found->isDWord() || found->dword != value) {
        FuzzFail("a DWORD that was set does not read back");
      }
    };
    check(file);
    const WineRegistryFile again = WineRegistryFile::parse(file.text());
    check(again);
    if (again.text() != file.text()) {
      FuzzFail("an edited system.reg did not write back unchanged");
    }
    if (!file.deleteValue(path, name)) {
      FuzzFail("a DWORD that was set could not be deleted");
    }
    if (file.findValue(path, name)) {
      FuzzFail("a deleted value is still in the key");
    }
    WineRegistryFile::parse(file.text());
  }
  return 0;
}
