/*
 * Gives registry-style access to a settings file through an in-memory store. OpenKey sets the
 * current path that reads, writes and deletions work on, so it has to come first. Changes only
 * mark the store dirty; Flush saves them, and it also runs through CloseKey whenever a key is
 * opened or closed, the root changes or the object dies. Typed reads raise when a value is missing
 * or has the wrong type, while readTypedValue and writeTypedValue turn such exceptions into false.
 */
#include "settings/registry.h"

#include <cstring>
#include <vector>

#include "foundation/cp1252.h"
#include "foundation/language.h"
#include "foundation/version.h"

namespace kestrion::settings {

using namespace foundation::literals;

namespace {

std::string invalidTypeMessage(std::string_view name) {
  return foundation::formatText("Ungültiger Datentyp für '%1'"_tr, {name});
}

// Splits a key path at backslashes, dropping empty parts.
void appendParts(std::vector<std::string>& parts, std::string_view path) {
  while (!path.empty()) {
    const std::size_t slash = path.find('\\');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) {
      parts.emplace_back(part);
    }
    if (slash == std::string_view::npos) {
      break;
    }
    path.remove_prefix(slash + 1);
  }
}

// A key may exist only as the beginning of longer paths: a file holding just "[...\1.1\Window]"
// has no entry for "...\1.1", yet that key counts as existing. The index answers the exact case;
// only a miss costs the scan over all keys.
bool keyOrDescendantExists(const RegFile& store, std::string_view path) {
  if (store.findKey(path) != nullptr) {
    return true;
  }
  for (const RegKey& key : store.keys()) {
    const std::string& candidate = key.path();
    // The backslash after the prefix keeps "...\1.1" from matching "...\1.10".
    if (candidate.size() >= path.size() && equalNoCase(candidate.substr(0, path.size()), path) &&
        (candidate.size() == path.size() || candidate[path.size()] == '\\')) {
      return true;
    }
  }
  return false;
}

// value must point to eight readable bytes. They are stored in the machine's own byte order, which
// ReadFloat and ReadCurrency rely on when they copy them back.
std::vector<std::uint8_t> eightBytes(const void* value) {
  std::vector<std::uint8_t> bytes(8);
  std::memcpy(bytes.data(), value, 8);
  return bytes;
}

}  // namespace

std::string_view rootKeyName(RootKey root) {
  return root == RootKey::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Members are initialised in the order of their declaration, so file_ must be declared before
// store_ for the load to see the path. A missing file just gives an empty store.
TRegistry::TRegistry(std::filesystem::path file)
    : file_(std::move(file)), store_(RegFile::load(file_)) {}

TRegistry::~TRegistry() {
  CloseKey();
}

// The open path begins with the old root, so it is closed, and pending changes flushed, before the
// root changes.
void TRegistry::SetRootKey(RootKey root) {
  CloseKey();
  root_ = root;
}

// Picks up what others have written to the file since the last load. After a failed Flush the
// store is still dirty, and reloading would throw the unsaved changes away.
void TRegistry::reloadIfClean() {
  if (!dirty_) {
    store_ = RegFile::load(file_);
  }
}

// A leading backslash starts at the root; otherwise the path continues from the open key, or from
// the root when none is open. With "HKEY_CURRENT_USER\Software" open, "Orlivex" leads to
// "HKEY_CURRENT_USER\Software\Orlivex". When the result is false, no key is open any more, not
// even the previous one.
bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
  std::vector<std::string> parts;
  if (key.empty() || key.front() != '\\') {
    appendParts(parts, current_.empty() ? std::string(rootKeyName(root_)) : current_);
  } else {
    parts.emplace_back(rootKeyName(root_));
  }
  appendParts(parts, key);
  std::string path;
  for (const std::string& part : parts) {
    if (!path.empty()) {
      path += '\\';
    }
    path += part;
  }
  // Only now may current_ be cleared, since a relative path was built from it above. Closing first
  // also flushes, so that the reload normally finds a clean store.
  CloseKey();
  reloadIfClean();
  if (!keyOrDescendantExists(store_, path)) {
    if (!canCreate) {
      return false;
    }
    // The new key reaches the file with the next Flush, even if no value is ever written to it.
    store_.createKey(path);
    dirty_ = true;
  }
  current_ = std::move(path);
  return true;
}

// The key counts as closed even when the write fails; the changes then stay in the store and the
// reason in lastWriteError_.
void TRegistry::CloseKey() {
  current_.clear();
  Flush();
}

// True means nothing is left to write. After a failure dirty_ stays set, so the next call tries
// again, and the error text stays until a write succeeds.
bool TRegistry::Flush() {
  if (!dirty_) {
    return true;
  }
  try {
    store_.save(file_);
    dirty_ = false;
    lastWriteError_.clear();
    return true;
  } catch (const foundation::Exception& error) {
    lastWriteError_ = error.Message();
    return false;
  }
}

// An open key that exists only as a parent of others has no entry in the store, and so no values.
bool TRegistry::ValueExists(std::string_view name) const {
  const RegKey* key = current_.empty() ? nullptr : store_.findKey(current_);
  return key != nullptr && key->find(name) != nullptr;
}

// None also comes back for a missing value; ValueExists tells that apart from a value stored with
// type 0.
std::uint32_t TRegistry::GetDataType(std::string_view name) const {
  const RegKey* key = current_.empty() ? nullptr : store_.findKey(current_);
  const RegValue* value = key != nullptr ? key->find(name) : nullptr;
  return value != nullptr ? value->type : typeNumber(RegType::None);
}

// The reference points into store_: use it before the next write, deletion or reload.
const RegValue& TRegistry::valueOf(std::string_view name) const {
  const RegKey* key = current_.empty() ? nullptr : store_.findKey(current_);
  const RegValue* value = key != nullptr ? key->find(name) : nullptr;
  if (value == nullptr) {
    throw ERegistryException(foundation::formatText("Daten für '%1' nicht verfügbar"_tr, {name}));
  }
  return *value;
}

// The 32 bits are reinterpreted as signed, so dword:ffffffff reads as -1, matching what
// WriteInteger stores for it.
std::int32_t TRegistry::ReadInteger(std::string_view name) const {
  const RegValue& value = valueOf(name);
  if (!value.isDWord()) {
    throw ERegistryException(invalidTypeMessage(name));
  }
  return static_cast<std::int32_t>(value.dword);
}

bool TRegistry::ReadBool(std::string_view name) const {
  return ReadInteger(name) != 0;
}

// Variables such as %PATH% in an expandable string are returned as they stand, not replaced.
std::string TRegistry::ReadString(std::string_view name) const {
  const RegValue& value = valueOf(name);
  if (value.isString()) {
    return value.text;
  }
  if (value.type == typeNumber(RegType::ExpandString)) {
    // Stored as hex(2): UTF-16LE with a terminating zero.
    std::string text;
    // Takes two bytes at a time, low byte first; an odd byte at the end is ignored, and a missing
    // terminator is no fault.
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
      const unsigned unit = value.data[i] | (value.data[i + 1] << 8);
      if (unit == 0) {
        break;
      }
      if (unit < 0x80) {
        text.push_back(static_cast<char>(unit));
      } else if (unit < 0x800) {
        // Two UTF-8 bytes: "ü", unit 0xFC, becomes C3 BC.
        text.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
      } else {
        text.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        text.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
      }
    }
    return text;
  }
  throw ERegistryException(invalidTypeMessage(name));
}

// Both hex: and hex(b): are accepted, but only with exactly eight bytes, which the copy below
// needs. Nothing in the store tells a double from a currency value, so the caller must read with
// the method that matches the write.
double TRegistry::ReadFloat(std::string_view name) const {
  const RegValue& value = valueOf(name);
  if ((!value.isBinary() && value.type != typeNumber(RegType::QWord)) || value.data.size() != 8) {
    throw ERegistryException(invalidTypeMessage(name));
  }
  double result = 0;
  std::memcpy(&result, value.data.data(), 8);
  return result;
}

// Returns the stored 64-bit integer as it is, without scaling.
std::int64_t TRegistry::ReadCurrency(std::string_view name) const {
  const RegValue& value = valueOf(name);
  if ((!value.isBinary() && value.type != typeNumber(RegType::QWord)) || value.data.size() != 8) {
    throw ERegistryException(invalidTypeMessage(name));
  }
  std::int64_t result = 0;
  std::memcpy(&result, value.data.data(), 8);
  return result;
}

// Marks the store dirty before the caller has changed anything, so call it only when a write
// follows. The reference may dangle once another key is created.
RegKey& TRegistry::openKeyForWrite() {
  RegKey* key = current_.empty() ? nullptr : store_.findKey(current_);
  if (key == nullptr) {
    if (current_.empty()) {
      throw ERegistryException("Kein Schlüssel geöffnet"_tr);
    }
    // The key exists only as the parent of others: give it its own entry.
    key = &store_.createKey(current_);
  }
  dirty_ = true;
  return *key;
}

// A value of the same name is replaced whole, its type included, whatever it held before.
void TRegistry::WriteInteger(std::string_view name, std::int32_t value) {
  RegValue stored;
  stored.name = std::string(name);
  stored.type = typeNumber(RegType::DWord);
  stored.dword = static_cast<std::uint32_t>(value);
  openKeyForWrite().set(std::move(stored));
}

void TRegistry::WriteBool(std::string_view name, bool value) {
  WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
  RegValue stored;
  stored.name = std::string(name);
  stored.type = typeNumber(RegType::String);
  stored.text = std::string(value);
  openKeyForWrite().set(std::move(stored));
}

// Stored as REG_QWORD, so 1.0 appears in the file as hex(b):00,00,00,00,00,00,f0,3f on a
// little-endian machine.
void TRegistry::WriteFloat(std::string_view name, double value) {
  RegValue stored;
  stored.name = std::string(name);
  stored.type = typeNumber(RegType::QWord);
  stored.data = eightBytes(&value);
  openKeyForWrite().set(std::move(stored));
}

void TRegistry::WriteCurrency(std::string_view name, std::int64_t value) {
  RegValue stored;
  stored.name = std::string(name);
  stored.type = typeNumber(RegType::QWord);
  stored.data = eightBytes(&value);
  openKeyForWrite().set(std::move(stored));
}

// Only a real removal marks the store dirty, so a miss causes no file write.
bool TRegistry::DeleteValue(std::string_view name) {
  RegKey* key = current_.empty() ? nullptr : store_.findKey(current_);
  if (key == nullptr || !key->remove(name)) {
    return false;
  }
  dirty_ = true;
  return true;
}

// One backslash at the joint is absorbed on either side: "\A\" and "\B" give "\A\B". An empty name
// gives base without its trailing backslash. With an empty base the name loses its leading
// backslash, so OpenKey would take the result as relative.
std::string JoinKey(std::string_view base, std::string_view name) {
  std::string result(base);
  if (!result.empty() && result.back() != '\\') {
    result += '\\';
  }
  if (!name.empty()) {
    result += name.front() == '\\' ? name.substr(1) : name;
  }
  if (!result.empty() && result.back() == '\\') {
    result.pop_back();
  }
  return result;
}

// The leading backslash makes OpenKey start at the root, whichever key is open.
std::string programKeyPath(std::string_view program, std::string_view version) {
  std::string path = "\\Software\\Orlivex\\";
  path += program;
  path += '\\';
  if (version.empty()) {
    path += std::to_string(VersionMajor) + "." + std::to_string(VersionMinor);
  } else {
    path += version;
  }
  return path;
}

// kind decides the type buffer is written as, so it must match the object behind the pointer. Each
// read finishes before its assignment, so a false result leaves the buffer as it was and a default
// put there beforehand survives.
bool readTypedValue(const TRegistry& registry, std::string_view name, void* buffer, int kind) {
  if (buffer == nullptr || !registry.ValueExists(name)) {
    return false;
  }
  try {
    switch (kind) {
      // Keeps the low 16 bits: -1 was stored as ffffffff, is cut to ffff and reads as -1 again.
      case KindInt16:
        *static_cast<std::int16_t*>(buffer) =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(registry.ReadInteger(name)));
        return true;
      case KindInt32:
        *static_cast<std::int32_t*>(buffer) = registry.ReadInteger(name);
        return true;
      case KindSingle:
        *static_cast<float*>(buffer) = static_cast<float>(registry.ReadFloat(name));
        return true;
      case KindDouble:
      case KindDateTime:
        *static_cast<double*>(buffer) = registry.ReadFloat(name);
        return true;
      case KindCurrency:
        *static_cast<std::int64_t*>(buffer) = registry.ReadCurrency(name);
        return true;
      case KindBoolean:
        *static_cast<bool*>(buffer) = registry.ReadBool(name);
        return true;
      // Keeps the low eight bits, so a stored 300 reads as 44.
      case KindByte:
        *static_cast<std::uint8_t*>(buffer) =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(registry.ReadInteger(name)));
        return true;
      case KindText:
        *static_cast<std::string*>(buffer) = registry.ReadString(name);
        return true;
      default:
        return false;
    }
  } catch (const foundation::Exception&) {
    return false;
  }
}

// True means the value is in the store, not yet on disk; a failed save shows only in Flush. False
// means a null buffer, an unknown kind or an exception, such as the one raised when no key is
// open.
bool writeTypedValue(TRegistry& registry, std::string_view name, const void* buffer, int kind) {
  if (buffer == nullptr) {
    return false;
  }
  try {
    switch (kind) {
      case KindInt16:
        registry.WriteInteger(name, *static_cast<const std::int16_t*>(buffer));
        return true;
      case KindInt32:
        registry.WriteInteger(name, *static_cast<const std::int32_t*>(buffer));
        return true;
      // Widening a float to double is exact, so KindSingle reads back the same number.
      case KindSingle:
        registry.WriteFloat(name, static_cast<double>(*static_cast<const float*>(buffer)));
        return true;
      case KindDouble:
      case KindDateTime:
        registry.WriteFloat(name, *static_cast<const double*>(buffer));
        return true;
      case KindCurrency:
        registry.WriteCurrency(name, *static_cast<const std::int64_t*>(buffer));
        return true;
      case KindBoolean:
        registry.WriteBool(name, *static_cast<const bool*>(buffer));
        return true;
      case KindByte:
        registry.WriteInteger(name, *static_cast<const std::uint8_t*>(buffer));
        return true;
      case KindText:
        registry.WriteString(name, *static_cast<const std::string*>(buffer));
        return true;
      default:
        return false;
    }
  } catch (const foundation::Exception&) {
    return false;
  }
}

}  // namespace kestrion::settings
