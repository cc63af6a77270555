#pragma once
// The link to the game's installation: its key in the machine registry of the
// Wine prefix the game is installed in.
//
// The installer leaves the key "Software\Sierra OnLine\Setup\LOM" in
// PREFIX/system.reg (wine_registry.h); in a 64-bit prefix the 32-bit game finds
// it under "Software\Wow6432Node\Sierra OnLine\Setup\LOM", which is therefore
// looked at first. Values used:
//   "Directory"  string  the installation folder (Windows form, "C:\Games\LOM")
//   "Special"    DWORD   present as an integer: the game can be played as
//                        Balkoth; absent: it cannot. Written as 0 to switch the
//                        option on, deleted to switch it off.
//
// The answer to "is the game installed" is asked once per object and kept; a
// found save-game folder is kept too; "Special" is read from the file every
// time. Used by the main window and by "kestrion-cli game".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "settings/wine_registry.h"

namespace kestrion::settings {

class GameLink {
 public:
  static constexpr std::string_view GameKeyPath = "Software\\Sierra OnLine\\Setup\\LOM";
  static constexpr std::string_view Wow64GameKeyPath =
      "Software\\Wow6432Node\\Sierra OnLine\\Setup\\LOM";

  /// prefix: the Wine prefix (by default $WINEPREFIX or ~/.wine); scan: how
  /// running processes are listed when a write must check for a wineserver.
  explicit GameLink(std::filesystem::path prefix = defaultWinePrefix(),
                    ProcessScan scan = scanProcesses);

  /// The game's key as found: the whole file, and the key's path in it.
  struct GameKey {
    WineRegistryFile file;
    std::string path;
  };
  /// Reads system.reg and finds the game's key; nothing when the file cannot
  /// be read or holds no such key. Never raises.
  std::optional<GameKey> OpenGameKey() const;

  /// Whether the key opens; asked once, then kept.
  bool GameInstalled();
  /// "Directory" + "\SaveGame" in Windows form, or "" (asked again next time)
  /// when the game is not installed or "Directory" is missing, not a string or
  /// empty. A found folder is kept. Text is UTF-8.
  std::string GetSaveGameDir();
  /// The save-game folder mapped to a folder of this machine through the
  /// prefix's drive links; nothing when there is none or it cannot be mapped.
  std::optional<std::filesystem::path> GetSaveGameFolder();
  /// "Directory" as stored (UTF-8), or nothing.
  std::optional<std::string> GetDirectory() const;

  /// True when the game is installed and "Special" exists as an integer.
  bool GetPlayAsBalkoth();
  /// Switches the option: writes "Special" = 0 (enable) or deletes it. Does
  /// nothing when enable already holds or the game is not installed. The file
  /// is replaced atomically and changes only in the lines of "Special".
  /// Raises ERegistryException ("Wine läuft gerade für PFAD. Bitte beenden Sie
  /// zuerst das Spiel.", Windows-1252) while a wineserver serves the prefix,
  /// and foundation::EStreamError when the file cannot be written.
  void SetPlayAsBalkoth(bool enable);

  const std::filesystem::path& Prefix() const { return prefix_; }
  std::filesystem::path RegistryFile() const { return systemRegPath(prefix_); }

 private:
  std::filesystem::path prefix_;
  ProcessScan scan_;
  std::uint8_t gameInstalled_ = 2;  // 2 unknown, 1 yes, 0 no
  std::string saveGameDir_;
};

/// The message of the refusal to write while Wine runs for prefix.
std::string wineRunningMessage(const std::filesystem::path& prefix);

}  // namespace kestrion::settings
