#pragma once
// A Wine prefix as the game link sees it: where it is, where its machine
// registry lies, and how a Windows path of the game maps to a folder of this
// machine through the prefix's drive links (PREFIX/dosdevices/c: ->
// ../drive_c). Nothing here keeps state; the functions look at the file
// system when called.

#include <climits>
#include <filesystem>
#include <optional>
#include <string_view>

namespace kestrion::settings {

/// $WINEPREFIX when set and not empty, else ~/.wine.
std::filesystem::path defaultWinePrefix();

/// The file of the prefix's machine registry: PREFIX/system.reg.
std::filesystem::path systemRegPath(const std::filesystem::path& prefix);

/// The longest path this platform accepts, in bytes (PATH_MAX less the NUL
/// that ends it).
inline constexpr std::size_t MaxPathBytes = PATH_MAX - 1;

/// What mapping a Windows path gave.
struct DosPathMapping {
  std::optional<std::filesystem::path> folder;  // nothing when it cannot be mapped
  bool tooLong = false;                         // the folder would be longer than MaxPathBytes
};

/// Maps a Windows path ("C:\Games\LOM\SaveGame") to a folder of this machine
/// through the prefix's drive links (PREFIX/dosdevices/c: -> ../drive_c). Each
/// folder name is looked up without regard to case; a name found nowhere is
/// kept as written. Empty parts (doubled backslashes) and "." are skipped, ".."
/// goes up but not above the drive. Nothing when the path has no drive letter
/// or the drive has no link, and nothing, with tooLong, when the folder would
/// be longer than the platform allows. One pass over the path: each folder is
/// listed at most once, none below a folder that does not exist.
DosPathMapping resolveDosPath(const std::filesystem::path& prefix, std::string_view windowsPath);
/// The folder of resolveDosPath.
std::optional<std::filesystem::path> mapDosPath(const std::filesystem::path& prefix,
                                                std::string_view windowsPath);

}  // namespace kestrion::settings
