#include "settings/game_link.h"

#include "foundation/cp1252.h"
#include "foundation/file_stream.h"
#include "foundation/language.h"
#include "settings/reg_file.h"
#include "settings/registry.h"

namespace kestrion::settings {

using namespace foundation::literals;

namespace {

// A machine registry is a few megabytes; a file beyond this is not one.
constexpr std::size_t MaxRegistrySize = 256u * 1024 * 1024;

bool isInteger(const std::optional<WineValue>& value) {
  return value && value->isDWord();
}

}  // namespace

std::string wineRunningMessage(const std::filesystem::path& prefix) {
  return foundation::formatText("Wine läuft gerade für %1. Bitte beenden Sie zuerst das Spiel."_tr,
                                {foundation::utf8ToCp1252(prefix.string())});
}

GameLink::GameLink(std::filesystem::path prefix, ProcessScan scan)
    : prefix_(std::move(prefix)), scan_(std::move(scan)) {}

std::optional<GameLink::GameKey> GameLink::OpenGameKey() const {
  bool truncated = false;
  const std::optional<std::string> text =
      readFilePrefix(RegistryFile(), MaxRegistrySize, truncated);
  // A file read only in part must never be written back.
  if (!text || truncated) {
    return std::nullopt;
  }
  GameKey key{WineRegistryFile::parse(*text), {}};
  if (key.file.is64Bit() && key.file.hasKey(Wow64GameKeyPath)) {
    key.path = Wow64GameKeyPath;
  } else if (key.file.hasKey(GameKeyPath)) {
    key.path = GameKeyPath;
  } else {
    return std::nullopt;
  }
  return key;
}

bool GameLink::GameInstalled() {
  if (gameInstalled_ == 2) {
    gameInstalled_ = OpenGameKey() ? 1 : 0;
  }
  return gameInstalled_ == 1;
}

std::optional<std::string> GameLink::GetDirectory() const {
  const std::optional<GameKey> key = OpenGameKey();
  if (!key) {
    return std::nullopt;
  }
  const std::optional<WineValue> value = key->file.findValue(key->path, "Directory");
  if (!value || !value->isString()) {
    return std::nullopt;
  }
  return value->text;
}

std::string GameLink::GetSaveGameDir() {
  if (saveGameDir_.empty() && GameInstalled()) {
    const std::string directory = GetDirectory().value_or(std::string());
    if (!directory.empty()) {
      saveGameDir_ = directory + "\\SaveGame";
    }
  }
  return saveGameDir_;
}

std::optional<std::filesystem::path> GameLink::GetSaveGameFolder() {
  const std::string windowsPath = GetSaveGameDir();
  if (windowsPath.empty()) {
    return std::nullopt;
  }
  return mapDosPath(prefix_, windowsPath);
}

bool GameLink::GetPlayAsBalkoth() {
  if (!GameInstalled()) {
    return false;
  }
  const std::optional<GameKey> key = OpenGameKey();
  return key && isInteger(key->file.findValue(key->path, "Special"));
}

void GameLink::SetPlayAsBalkoth(bool enable) {
  if (!GameInstalled()) {
    return;
  }
  std::optional<GameKey> key = OpenGameKey();
  if (!key || isInteger(key->file.findValue(key->path, "Special")) == enable) {
    return;
  }
  if (wineServerRunning(prefix_, scan_)) {
    throw ERegistryException(wineRunningMessage(prefix_));
  }
  if (enable) {
    key->file.setDWord(key->path, "Special", 0);
  } else {
    key->file.deleteValue(key->path, "Special");
  }
  const std::string text = key->file.text();
  foundation::AtomicFileWriter writer(RegistryFile());
  writer.writeBuffer(text.data(), text.size());
  writer.commit();
}

}  // namespace kestrion::settings
