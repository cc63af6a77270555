#pragma once
// A Wine prefix as the game link sees it: where it is, where its machine
// registry lies, and how a Windows path of the game maps to a folder of this
// machine through the prefix's drive links (PREFIX/dosdevices/c: ->
// ../drive_c). Nothing here keeps state; the functions look at the file
// system when called.

#include <filesystem>
#include <optional>
#include <string_view>

namespace kestrion::settings {

/// $WINEPREFIX when set and not empty, else ~/.wine.
std::filesystem::path defaultWinePrefix();

/// The file of the prefix's machine registry: PREFIX/system.reg.
std::filesystem::path systemRegPath(const std::filesystem::path& prefix);

/// Maps a Windows path ("C:\Games\LOM\SaveGame") to a folder of this machine
/// through the prefix's drive links (PREFIX/dosdevices/c: -> ../drive_c). Each
/// folder name is looked up without regard to case; a name found nowhere is
/// kept as written. Empty parts (doubled backslashes) and "." are skipped, ".."
/// goes up but not above the drive. Nothing when the path has no drive letter
/// or the drive has no link.
std::optional<std::filesystem::path> mapDosPath(const std::filesystem::path& prefix,
                                                std::string_view windowsPath);

}  // namespace kestrion::settings
