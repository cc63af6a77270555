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

std::string outOfMemoryMessage(const std::filesystem::path& path) {
  return "Nicht genug Arbeitsspeicher für "_ansi + utf8ToCp1252(path.string()) + ".";
}

std::string changedWhileReadingMessage(const std::filesystem::path& path) {
  return "Die Datei "_ansi + utf8ToCp1252(path.string()) + " hat sich beim Lesen verändert."_ansi;
}

std::string tooLargeForSavedGameMessage(const std::filesystem::path& path) {
  return utf8ToCp1252(path.string()) + " ist zu groß für einen Spielstand."_ansi;
}

std::string backupImpossibleMessage(const std::filesystem::path& backup) {
  return "Sicherungskopie nicht möglich: Der Dateiname "_ansi + utf8ToCp1252(backup.string()) +
         " ist zu lang.";
}

}  // namespace kestrion::foundation
