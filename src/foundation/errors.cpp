#include "foundation/errors.h"

#include "foundation/cp1252.h"

namespace kestrion::foundation {

using namespace literals;

std::string formatMessage(std::string_view pattern, std::int64_t value) {
  std::string text(pattern);
  if (const auto at = text.find("%d"); at != std::string::npos) {
    text.replace(at, 2, std::to_string(value));
  }
  return text;
}

namespace {
std::string fileMessage(const std::filesystem::path& path, std::string_view verb) {
  return "Die Datei "_ansi + utf8ToCp1252(path.string()) + " kann nicht " + std::string(verb) +
         " werden.";
}
}  // namespace

std::string cannotOpenMessage(const std::filesystem::path& path) {
  return fileMessage(path, utf8ToCp1252("geöffnet"));
}
std::string cannotReadMessage(const std::filesystem::path& path) {
  return fileMessage(path, "gelesen");
}
std::string cannotWriteMessage(const std::filesystem::path& path) {
  return fileMessage(path, "geschrieben");
}

}  // namespace kestrion::foundation
