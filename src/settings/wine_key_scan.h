#pragma once
// A few keys of a Wine machine registry, found in one pass over the file.
//
// system.reg holds every key of the machine and may be hundreds of megabytes;
// the game link needs one key of it. The scan reads the file once, in blocks,
// and keeps only the lines of the keys asked for (from the key line to the
// line before the next key line) and whether the header says "#arch=win64".
// Every other line is looked at only as far as its start tells whether it is
// a key line. The lines of a key found become a WineRegistryFile of their
// own, read and edited like the whole file (wine_registry.h).
//
// Editing writes the whole file anew (rewriteWineKey): everything before and
// after the key's lines is copied byte for byte, the key's lines are replaced
// by their edited text.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_stamp.h"
#include "settings/wine_registry.h"

namespace kestrion::settings {

/// The lines of one key as found.
struct WineKeyLines {
  WineRegistryFile lines;  // the key line and its value lines
  std::int64_t begin = 0;  // byte offset of the key line
  std::int64_t end = 0;    // byte offset after the key's last line
};

struct WineKeyScan {
  enum class Outcome {
    Read,        // the whole file was read
    Unreadable,  // missing, no regular file, or a read error
    TooLarge,    // a key asked for holds more than MaxKeyBytes, or a line of it is longer
  };
  Outcome outcome = Outcome::Unreadable;
  bool win64 = false;  // the header holds "#arch=win64"
  /// The file as it was opened (size, time, identity), for rewriteWineKey.
  foundation::FileStamp stamp;
  /// One entry per path asked for, in that order: its lines when the file
  /// holds the key (the first, when it holds it twice).
  std::vector<std::optional<WineKeyLines>> keys;
};

/// The most of one key the scan keeps. A real key of the game is a few
/// hundred bytes; the limit only bounds the memory a damaged file can take.
inline constexpr std::size_t MaxKeyBytes = std::size_t{16} * 1024 * 1024;

/// Reads file once and finds the keys of paths (relative to the file's root,
/// parts separated by one backslash, compared without regard to ASCII case).
/// Never raises; a file that is no regular file is not opened for reading
/// (a named pipe never blocks the scan).
WineKeyScan scanWineRegistry(const std::filesystem::path& file,
                             const std::vector<std::string_view>& paths);

/// Writes file anew through an atomic writer: the bytes before key.begin and
/// after key.end as they are, key.lines' text in between. The file must be
/// the one that was scanned: when its size, time or identity differ from
/// scanned, or it changes while it is copied, nothing is replaced and
/// foundation::EReadError ("Die Datei FILE hat sich beim Lesen verändert.")
/// is raised. Raises the errors of reading the file and of the writer.
void rewriteWineKey(const std::filesystem::path& file, const WineKeyLines& key,
                    const foundation::FileStamp& scanned);

}  // namespace kestrion::settings
