#pragma once
// The machine registry of a Wine prefix (system.reg), read and edited in place.
//
// Wine writes the file itself, with LF line endings:
//
//   WINE REGISTRY Version 2
//   ;; All keys relative to \\Machine
//
//   #arch=win64
//
//   [Software\\Wow6432Node\\Sierra OnLine\\Setup\\LOM] 1700000000
//   #time=1da2b3c4d5e6f70
//   "Directory"="C:\\Games\\LOM"
//   "Special"=dword:00000000
//
// A key line holds the key's path relative to the file's root in brackets,
// its parts separated by an escaped (doubled) backslash, then the time of its
// last change in seconds. Lines beginning with '#' after it carry the key's
// 100-ns time stamp, class or link flag. Each value is a quoted name (@ for
// the default value), '=' and the data: a quoted string (REG_SZ), str(N):
// and a quoted string (REG_EXPAND_SZ, REG_MULTI_SZ), dword: and eight hex
// digits, or hex: / hex(N): and comma-separated bytes continued over lines
// that end in a backslash. Inside quotes a backslash escapes the next
// character; \a \b \t \n \v \f \r \e are control characters, \xHHHH a UTF-16
// unit of up to four hex digits, \ooo an octal number. Other bytes are UTF-8.
//
// The tokens shared with the settings store are read by reg_text.h. Key paths
// and value names compare without regard to ASCII case. Editing changes only
// the lines of the value edited; every other line stays byte-identical.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/reg_text.h"
// The rest of the Wine side of the game link comes with the registry file:
// the prefix and its drives, and the check for a running wineserver.
#include "settings/wine_prefix.h"
#include "settings/wine_server.h"

namespace kestrion::settings {

/// One value of system.reg. Strings are decoded to UTF-8 in text; a DWORD of
/// four bytes is in dword (hasDWord); every hex list keeps its bytes in data.
struct WineValue {
  std::string name;
  std::uint32_t type = 0;
  std::string text;
  std::uint32_t dword = 0;
  bool hasDWord = false;
  std::vector<std::uint8_t> data;
  /// Readable as an integer: REG_DWORD of four bytes.
  bool isDWord() const { return type == typeNumber(RegType::DWord) && hasDWord; }
  bool isString() const {
    return type == typeNumber(RegType::String) || type == typeNumber(RegType::ExpandString);
  }
};

/// The path of the key a key line names ("[Software\\\\Wine] 1700000000":
/// "Software\\Wine", without leading or trailing backslashes); nothing when
/// the line is no key line.
std::optional<std::string> wineKeyLinePath(std::string_view line);

/// The text of a Wine registry file as lines, with an index of its keys and
/// values. Copyable value type.
class WineRegistryFile {
 public:
  /// Reads the text; never raises. Lines it does not understand are kept and
  /// ignored.
  static WineRegistryFile parse(std::string_view text);
  /// The whole text as it stands after the edits.
  std::string text() const;

  /// True when the header section holds "#arch=win64".
  bool is64Bit() const { return win64_; }
  /// Paths are relative to the file's root, parts separated by one backslash.
  bool hasKey(std::string_view path) const;
  std::optional<WineValue> findValue(std::string_view path, std::string_view name) const;

  /// Sets a DWORD value: the lines of the first value of that name (of any
  /// type) are replaced by one line in their place, and any later value of
  /// the same name in the key is removed; without one, a line is added after
  /// the key's last value (before it, when the file ends with that value
  /// without a line break, so that the value's line stays as it is). False
  /// when the key is missing.
  bool setDWord(std::string_view path, std::string_view name, std::uint32_t value);
  /// Removes the lines of every value of that name in the key (a hand-edited
  /// file may hold one name twice); false when the key or value is missing.
  /// When the file's last line, one without a line break, goes, the line
  /// before it loses its line break: the file ends as it did before.
  bool deleteValue(std::string_view path, std::string_view name);

 private:
  struct ValueLines {
    WineValue value;
    std::size_t first = 0;    // index of its first line
    std::size_t end = 0;      // one past its last line
    std::size_t nameEnd = 0;  // length of its name part in the first line, up to '='
  };
  struct KeyLines {
    std::string path;
    std::size_t header = 0;    // index of the key line
    std::size_t insertAt = 0;  // where a new value goes
    std::vector<ValueLines> values;
  };

  void index();
  const KeyLines* findKey(std::string_view path) const;
  const ValueLines* findValueLines(const KeyLines& key, std::string_view name) const;
  // Removes the lines of every value of key named name except keep, in one
  // pass; the index is stale afterwards.
  void eraseValueLines(const KeyLines& key, std::string_view name, const ValueLines* keep);

  std::vector<std::string> lines_;  // each with its line ending, if any
  std::vector<KeyLines> keys_;
  bool win64_ = false;
};

}  // namespace kestrion::settings
