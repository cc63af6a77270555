/*
 * Finds the game's key in a Wine prefix's registry file and answers from it where the game lies
 * and whether it has "Special" set. LookUp makes one pass over the file and the other queries
 * build on it; two results are cached, the installed flag and a found save-game folder.
 * SwitchSpecial edits the key's lines in memory, writes them back with the stamp taken when they
 * were read, and then looks the key up again to confirm the new state.
 */
#include "settings/game_link.h"

#include "foundation/cp1252.h"
#include "foundation/file_stream.h"
#include "foundation/language.h"
#include "settings/reg_file.h"
#include "settings/registry.h"

namespace kestrion::settings {

using namespace foundation::literals;

namespace {

bool isInteger(const std::optional<WineValue>& value) {
  return value && value->isDWord();
}

}  // namespace

std::string wineRunningMessage(const std::filesystem::path& prefix) {
  return foundation::formatText("Wine läuft gerade für %1. Bitte beenden Sie zuerst das Spiel."_tr,
                                {foundation::utf8ToCp1252(prefix.string())});
}

std::string specialNotSwitchedMessage(const std::filesystem::path& file, bool enable) {
  return foundation::formatText(
      enable ? "Der Wert \"Special\" in %1 ist nach dem Schreiben nicht gesetzt."_tr
             : "Der Wert \"Special\" in %1 ist nach dem Schreiben immer noch gesetzt."_tr,
      {foundation::utf8ToCp1252(file.string())});
}

std::string gameKeyTooLargeMessage(const std::filesystem::path& file) {
  return foundation::formatText(
      "Der Schlüssel des Spiels in %1 ist zu groß, um gelesen zu werden."_tr,
      {foundation::utf8ToCp1252(file.string())});
}

GameLink::GameLink(std::filesystem::path prefix, ProcessScan scan)
    : prefix_(std::move(prefix)), scan_(std::move(scan)) {}

std::optional<std::string> GameLink::GameKey::Directory() const {
  const std::optional<WineValue> value = lines.lines.findValue(path, "Directory");
  if (!value || !value->isString()) {
    return std::nullopt;
  }
  return value->text;
}

bool GameLink::GameKey::Special() const {
  return isInteger(lines.lines.findValue(path, "Special"));
}

GameLink::Lookup GameLink::LookUp() const {
  const WineKeyScan scan = scanWineRegistry(RegistryFile(), {Wow64GameKeyPath, GameKeyPath});
  Lookup found;
  found.outcome = scan.outcome;
  // In a 64-bit prefix the 32-bit game finds its key under Wow6432Node.
  const std::size_t which = scan.win64 && scan.keys[0] ? 0 : 1;
  // The index follows the order of the paths given to the scan: 0 is the Wow6432Node key, 1 the
  // plain one. A 64-bit prefix without the first key falls back to 1.
  if (scan.outcome == WineKeyScan::Outcome::Read && scan.keys[which]) {
    found.key = GameKey{*scan.keys[which], std::string(which == 0 ? Wow64GameKeyPath : GameKeyPath),
                        scan.stamp};
  }
  return found;
}

bool GameLink::GameInstalled() {
  // A "no" is kept as well, so a game installed later goes unnoticed by this object.
  if (gameInstalled_ == 2) {
    gameInstalled_ = OpenGameKey() ? 1 : 0;
  }
  return gameInstalled_ == 1;
}

std::optional<std::string> GameLink::GetDirectory() const {
  const std::optional<GameKey> key = OpenGameKey();
  return key ? key->Directory() : std::nullopt;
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
  // The cached flag may be out of date by now, so the key is looked up again and may be gone.
  const std::optional<GameKey> key = OpenGameKey();
  return key && key->Special();
}

void GameLink::SetPlayAsBalkoth(bool enable) {
  if (!GameInstalled()) {
    return;
  }
  if (const std::optional<GameKey> key = OpenGameKey()) {
    SwitchSpecial(*key, enable);
  }
}

GameLink::GameKey GameLink::SwitchSpecial(GameKey key, bool enable) {
  // This comes before the Wine check, so asking for the state that already holds succeeds even
  // while Wine runs.
  if (key.Special() == enable) {
    return key;
  }
  // A running wineserver holds the registry in memory and writes it out later, which would
  // overwrite a change made to the file here.
  if (wineServerRunning(prefix_, scan_)) {
    throw ERegistryException(wineRunningMessage(prefix_));
  }
  WineRegistryFile& lines = key.lines.lines;
  if (enable) {
    lines.setDWord(key.path, "Special", 0);
  } else {
    lines.deleteValue(key.path, "Special");
  }
  rewriteWineKey(RegistryFile(), key.lines, key.stamp);
  // What counts is what the file holds now.
  std::optional<GameKey> after = OpenGameKey();
  if (!after || after->Special() != enable) {
    throw ERegistryException(specialNotSwitchedMessage(RegistryFile(), enable));
  }
  return std::move(*after);
}

}  // namespace kestrion::settings
