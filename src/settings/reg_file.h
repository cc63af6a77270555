#pragma once
// The per-user settings store: a file in the registry-export format.
//
// On disk (UTF-8 without byte-order mark, lines ending in LF when written,
// LF or CR LF accepted when read):
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Orlivex\Kestrion\1.1\Window]
//   "State"=dword:00000000
//   "Name"="Arial"
//   "Blob"=hex:01,02,03
//   "Ratio"=hex(b):00,00,00,00,00,00,f0,3f
//
// A key line names the full path of a key, its parts separated by single
// backslashes. A value line is a quoted name (or @ for the default value), an
// equals sign and the data: "dword:" with eight hex digits (REG_DWORD), a
// quoted string with \\ and \" escapes, and \n, \r for line breaks (REG_SZ), or "hex:" (REG_BINARY)
// / "hex(N):" (type N, N in hex) with comma-separated bytes, continued over lines ending in a
// backslash. Lines beginning with ';' are comments.
//
// The tokens of the format are read by reg_text.h, which the Wine registry
// file shares. Key paths and value names compare without regard to ASCII
// case; the spelling first stored is kept. Reading is forgiving: a line that cannot be
// understood is skipped, a value line outside a key is skipped, a file that
// ends in the middle of a line keeps what was read before it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/reg_text.h"

namespace kestrion::settings {

/// One named value. A REG_SZ value keeps its text (UTF-8) in text; a
/// REG_DWORD its number in dword; every other type its raw bytes in data.
struct RegValue {
  std::string name;  // "" is the default value, written as @
  std::uint32_t type = typeNumber(RegType::None);
  std::string text;
  std::uint32_t dword = 0;
  std::vector<std::uint8_t> data;

  bool isString() const { return type == typeNumber(RegType::String); }
  bool isDWord() const { return type == typeNumber(RegType::DWord); }
  bool isBinary() const { return type == typeNumber(RegType::Binary); }
};

/// Positions in a list by name, the name compared without regard to ASCII
/// case: each look-up takes constant time, so reading, looking up and writing
/// a store stay linear in its size however many keys or values it holds.
using NoCaseIndex = std::unordered_map<std::string, std::size_t, NoCaseHash, NoCaseEqual>;

/// One key with its values in stored order. A key of a few values is searched
/// in order; one of IndexedFrom values or more keeps an index of their names.
class RegKey {
 public:
  explicit RegKey(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  const std::vector<RegValue>& values() const { return values_; }

  /// The value of that name, or nullptr.
  const RegValue* find(std::string_view name) const;
  /// Stores the value, replacing one of the same name in place (keeping the
  /// stored spelling of its name) or appending it.
  void set(RegValue value);
  /// Removes the value; false when there was none.
  bool remove(std::string_view name);

  static constexpr std::size_t IndexedFrom = 16;

 private:
  static constexpr std::size_t Missing = static_cast<std::size_t>(-1);
  std::size_t position(std::string_view name) const;  // Missing when there is none
  void rebuildIndex();

  std::string path_;
  std::vector<RegValue> values_;
  NoCaseIndex index_;  // value name -> its position in values_; empty for a small key
};

/// The whole store: keys in stored order. Copyable value type.
class RegFile {
 public:
  /// The first line of the file.
  static constexpr std::string_view Header = "Windows Registry Editor Version 5.00";

  /// Reads the text of a file; never raises. A text without the header line
  /// is read all the same.
  static RegFile parse(std::string_view text);
  /// Writes the text: header, then each key after an empty line, LF endings.
  std::string serialize() const;

  /// The most of a file that is read (a settings file is a few hundred bytes).
  static constexpr std::size_t MaxFileSize = 4u * 1024 * 1024;
  /// Reads the file (its first MaxFileSize bytes); a missing or unreadable
  /// file, or one that is no regular file, gives an empty store.
  static RegFile load(const std::filesystem::path& path);
  /// Writes the file atomically, creating its folder when missing. Raises
  /// foundation::EStreamError (EFOpenError or EWriteError) on failure; the file
  /// that stood there before is then unchanged.
  void save(const std::filesystem::path& path) const;

  const std::vector<RegKey>& keys() const { return keys_; }
  const RegKey* findKey(std::string_view path) const;
  RegKey* findKey(std::string_view path);
  /// The key of that path, appended when missing.
  RegKey& createKey(std::string_view path);

 private:
  std::vector<RegKey> keys_;
  NoCaseIndex index_;  // key path -> its position in keys_
};

/// Reads at most limit bytes of a regular file. Nothing when it cannot be
/// opened or read, or is no regular file (a folder, a device, a named pipe:
/// the open never waits); truncated tells whether more was there.
std::optional<std::string> readFilePrefix(const std::filesystem::path& path, std::size_t limit,
                                          bool& truncated);

/// The settings file of the current user: $XDG_CONFIG_HOME/Orlivex/Kestrion.reg,
/// with ~/.config in place of an unset or relative XDG_CONFIG_HOME.
std::filesystem::path defaultSettingsPath();

}  // namespace kestrion::settings
