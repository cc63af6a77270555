#pragma once
// TRegistry: opens keys and reads and writes typed values of the per-user
// settings store (reg_file.h), as the registry class of a Windows program does
// with the registry itself. The settings classes build on it.
//
// One object holds a copy of the store file in memory. It reads the file when
// it is created and again whenever a key is opened while nothing is pending;
// changes are written back (atomically, the whole file) when the key is closed,
// another key is opened, or the object is destroyed. At most one key is open.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/errors.h"
#include "settings/reg_file.h"

namespace kestrion::settings {

/// A value missing, of another type or of another size than asked for, or an
/// operation without an open key. The text names the value.
class ERegistryException : public foundation::Exception {
 public:
  using foundation::Exception::Exception;
};

/// The root keys. The store keeps every key under its root's Windows name
/// ("HKEY_CURRENT_USER\Software\..."), all in the one per-user file; the
/// game's machine key is in Wine's registry instead (game_link.h).
enum class RootKey { CurrentUser, LocalMachine };

/// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
std::string_view rootKeyName(RootKey root);

class TRegistry {
 public:
  /// Works on the store file at path (by default the user's settings file).
  explicit TRegistry(std::filesystem::path file = defaultSettingsPath());
  /// Closes the open key, writing pending changes.
  virtual ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  /// Sets the root; closes the open key.
  void SetRootKey(RootKey root);

  /// Opens a key, closing the one open before. A path beginning with a
  /// backslash starts at the root, any other starts at the open key (or the
  /// root when none is open); empty parts are ignored. Without canCreate a key
  /// opens only when it, or a key below it, is in the store.
  bool OpenKey(std::string_view key, bool canCreate);
  /// Closes the open key and writes pending changes; a failed write is kept
  /// as LastWriteError() and retried at the next close.
  void CloseKey();
  bool HasOpenKey() const { return !current_.empty(); }
  /// Full path of the open key in the store ("HKEY_CURRENT_USER\Software\..."),
  /// or "" when none is open.
  const std::string& CurrentPath() const { return current_; }

  bool ValueExists(std::string_view name) const;
  /// The type number of the value, RegType::None when it is missing.
  std::uint32_t GetDataType(std::string_view name) const;

  /// Typed reads; each raises ERegistryException when the value is missing or
  /// is not of the type (and size) asked for.
  std::int32_t ReadInteger(std::string_view name) const;   // REG_DWORD
  bool ReadBool(std::string_view name) const;              // REG_DWORD, non-zero
  std::string ReadString(std::string_view name) const;     // REG_SZ or REG_EXPAND_SZ
  double ReadFloat(std::string_view name) const;           // 8 bytes, binary or QWORD
  std::int64_t ReadCurrency(std::string_view name) const;  // 8 bytes, binary or QWORD

  /// Typed writes into the open key; raise ERegistryException when no key is
  /// open. Floats and currency are written as 8-byte QWORD values (hex(b)).
  void WriteInteger(std::string_view name, std::int32_t value);
  void WriteBool(std::string_view name, bool value);
  void WriteString(std::string_view name, std::string_view value);
  void WriteFloat(std::string_view name, double value);
  void WriteCurrency(std::string_view name, std::int64_t value);
  bool DeleteValue(std::string_view name);

  /// Writes pending changes now; false (and LastWriteError) on failure.
  bool Flush();
  bool Pending() const { return dirty_; }
  /// The message of the last failed write, "" when the last write succeeded.
  const std::string& LastWriteError() const { return lastWriteError_; }

  const std::filesystem::path& FileName() const { return file_; }
  /// The store as held in memory.
  const RegFile& Store() const { return store_; }

 private:
  const RegValue& valueOf(std::string_view name) const;  // raises when missing
  RegKey& openKeyForWrite();                             // raises when none is open
  void reloadIfClean();

  std::filesystem::path file_;
  RegFile store_;
  RootKey root_ = RootKey::CurrentUser;
  std::string current_;
  bool dirty_ = false;
  std::string lastWriteError_;
};

/// Joins a key path and a sub-key name with exactly one backslash between
/// them: a trailing backslash of base and a leading one of name are not
/// doubled, an empty name gives base, and the result never ends with a
/// backslash.
std::string JoinKey(std::string_view base, std::string_view name);

/// The program's key path below the current user's root:
/// "\Software\Orlivex\" + program + "\" + version. An empty version stands
/// for the program's own major.minor version ("1.1").
std::string programKeyPath(std::string_view program, std::string_view version);

/// The value kinds of the settings classes: the memory form the caller's
/// buffer has, and how it is stored.
enum ValueKind : int {
  KindInt16 = 2,     // std::int16_t; DWORD, reading keeps the low 16 bits
  KindInt32 = 3,     // std::int32_t; DWORD
  KindSingle = 4,    // float; 8-byte double
  KindDouble = 5,    // double; 8-byte double
  KindCurrency = 6,  // std::int64_t (value * 10000); 8 bytes
  KindDateTime = 7,  // double (days since 1899-12-30); as KindDouble
  KindBoolean = 11,  // bool; DWORD 0 or 1
  KindByte = 17,     // std::uint8_t; DWORD, reading keeps the low 8 bits
  KindText = 256,    // std::string (UTF-8); string value
};

/// Reads the value into buffer (which must point at the memory form of kind).
/// False when the value does not exist, has another type, or kind is unknown;
/// the buffer is then unchanged. Never raises.
bool readTypedValue(const TRegistry& registry, std::string_view name, void* buffer, int kind);
/// Writes the buffer by its kind; false when no key is open or kind is
/// unknown. Never raises.
bool writeTypedValue(TRegistry& registry, std::string_view name, const void* buffer, int kind);

}  // namespace kestrion::settings
