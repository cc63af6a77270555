/*
 * Builds the texts of errors about files and numbers and returns them as strings; nothing here
 * throws an error of its own or prints one. The functions for files pass a German pattern marked
 * with _tr, together with the path, to one shared helper, which puts the path in place of %1.
 * Patterns with a number use %d instead and go through formatMessage. No state is kept between
 * calls.
 */
#include "foundation/errors.h"

#include "foundation/cp1252.h"
#include "foundation/language.h"

namespace kestrion::foundation {

using namespace literals;

// Replaces the first %d only; a pattern without one comes back unchanged. With the value 12, "Zu
// viele Einträge in der Liste (%d)" ends in "(12)".
std::string formatMessage(std::string_view pattern, std::int64_t value) {
  std::string text(pattern);
  if (const auto at = text.find("%d"); at != std::string::npos) {
    // The 2 is the length of "%d". A negative value keeps its minus sign.
    text.replace(at, 2, std::to_string(value));
  }
  return text;
}

namespace {
// The path is converted from UTF-8 to Windows-1252 before it is inserted, so callers pass it as it
// is and must not convert it first.
std::string fileMessage(std::string_view pattern, const std::filesystem::path& path) {
  return formatText(pattern, {utf8ToCp1252(path.string())});
}
}  // namespace

std::string cannotOpenMessage(const std::filesystem::path& path) {
  return fileMessage("Die Datei %1 kann nicht geöffnet werden."_tr, path);
}
std::string cannotReadMessage(const std::filesystem::path& path) {
  return fileMessage("Die Datei %1 kann nicht gelesen werden."_tr, path);
}
std::string cannotWriteMessage(const std::filesystem::path& path) {
  return fileMessage("Die Datei %1 kann nicht geschrieben werden."_tr, path);
}

// Unlike cannotWriteMessage, this reports a file whose content has been written; only its safe
// arrival on the disk is in doubt.
std::string writtenNotSyncedMessage(const std::filesystem::path& path) {
  return fileMessage(
      "Die Datei %1 wurde geschrieben, ist aber vielleicht noch nicht sicher auf der Festplatte."_tr,
      path);
}

std::string outOfMemoryMessage(const std::filesystem::path& path) {
  return fileMessage("Nicht genug Arbeitsspeicher für %1."_tr, path);
}

std::string changedWhileReadingMessage(const std::filesystem::path& path) {
  return fileMessage("Die Datei %1 hat sich beim Lesen verändert."_tr, path);
}

std::string tooLargeForSavedGameMessage(const std::filesystem::path& path) {
  return fileMessage("%1 ist zu groß für einen Spielstand."_tr, path);
}

// Expects the path of the backup, not that of the file being saved, since the text names the file
// name that is too long.
std::string backupImpossibleMessage(const std::filesystem::path& backup) {
  return fileMessage("Sicherungskopie nicht möglich: Der Dateiname %1 ist zu lang."_tr, backup);
}

std::string backupNotAFileMessage(const std::filesystem::path& backup) {
  return fileMessage("Sicherungskopie nicht möglich: %1 ist keine Datei."_tr, backup);
}

}  // namespace kestrion::foundation
