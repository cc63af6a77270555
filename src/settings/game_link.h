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

#include "settings/wine_key_scan.h"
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

  /// The game's key as found: its own lines of the file (wine_key_scan.h),
  /// its path, and the file as it was read.
  struct GameKey {
    WineKeyLines lines;
    std::string path;
    foundation::FileStamp stamp;
    /// "Directory" as stored (UTF-8), or nothing when missing or no string.
    std::optional<std::string> Directory() const;
    /// "Special" exists as an integer.
    bool Special() const;
  };
  /// What one pass over system.reg found.
  struct Lookup {
    WineKeyScan::Outcome outcome = WineKeyScan::Outcome::Unreadable;
    std::optional<GameKey> key;
  };
  /// Reads system.reg once (wine_key_scan.h) and finds the game's key. Never
  /// raises.
  Lookup LookUp() const;
  /// The key of LookUp; nothing when the file cannot be read, is too large
  /// or holds no such key.
  std::optional<GameKey> OpenGameKey() const { return LookUp().key; }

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
  /// Switches the option: writes "Special" = 0 (enable) or deletes every
  /// value of that name in the key. Does nothing when enable already holds or
  /// the game is not installed. The file is replaced atomically and changes
  /// only in the lines of "Special"; then it is read back.
  /// Raises ERegistryException ("Wine läuft gerade für PFAD. Bitte beenden Sie
  /// zuerst das Spiel.", Windows-1252) while a wineserver serves the prefix,
  /// or when the state read back is not the one asked for
  /// (specialNotSwitchedMessage), and foundation::EStreamError when the file
  /// cannot be written or changed while it was copied.
  void SetPlayAsBalkoth(bool enable);

  /// SetPlayAsBalkoth on a key already read (by LookUp): nothing when key
  /// holds the state already, else the key's lines are switched and the file
  /// written, provided it did not change since key was read. Returns the key
  /// as read back. Raises as SetPlayAsBalkoth.
  GameKey SwitchSpecial(GameKey key, bool enable);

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
/// "Der Wert "Special" in FILE ist nach dem Schreiben nicht gesetzt." (or
/// "... immer noch gesetzt.") for a switch to enable that did not hold.
std::string specialNotSwitchedMessage(const std::filesystem::path& file, bool enable);
/// "Der Schlüssel des Spiels in FILE ist zu groß, um gelesen zu werden."
std::string gameKeyTooLargeMessage(const std::filesystem::path& file);

}  // namespace kestrion::settings
