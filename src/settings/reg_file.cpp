#include "settings/reg_file.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "foundation/errors.h"
#include "foundation/file_stream.h"

namespace kestrion::settings {

namespace {

// A line without the blanks around it and the CR of a CR LF ending.
std::string_view trimLine(std::string_view text) {
  text = trimLeft(text);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Reads a quoted string at the start of text (text[0] == '"'); returns the
// decoded string and removes it from text, or nothing when the closing quote
// is missing.
std::optional<std::string> takeQuoted(std::string_view& text) {
  std::string result;
  std::size_t i = 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return result;
    }
    if (c == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      result.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next);
      i += 2;
      continue;
    }
    result.push_back(c);
    ++i;
  }
  return std::nullopt;
}

// The data part of a value line (after '='); nothing when it cannot be read.
std::optional<RegValue> parseData(std::string_view data) {
  RegValue value;
  data = trim(data);
  if (!data.empty() && data.front() == '"') {
    std::optional<std::string> text = takeQuoted(data);
    if (!text || !trim(data).empty()) {
      return std::nullopt;
    }
    value.type = typeNumber(RegType::String);
    value.text = std::move(*text);
    return value;
  }
  if (startsWithNoCase(data, "dword:")) {
    const std::optional<std::uint32_t> number = parseHexNumber(trim(data.substr(6)), 8);
    if (!number) {
      return std::nullopt;
    }
    value.type = typeNumber(RegType::DWord);
    value.dword = *number;
    return value;
  }
  if (startsWithNoCase(data, "hex")) {
    std::optional<HexData> hex = parseHexData(data.substr(3));
    if (!hex) {
      return std::nullopt;
    }
    value.type = hex->type;
    if (hex->type == typeNumber(RegType::String)) {
      // A string is always written in quotes; hex(1) is not ours.
      return std::nullopt;
    }
    if (hex->type == typeNumber(RegType::DWord)) {
      // A DWORD written as hex(4): keep it as a number when it has four bytes.
      if (hex->bytes.size() != 4) {
        return std::nullopt;
      }
      value.dword = dwordOf(hex->bytes);
      return value;
    }
    value.data = std::move(hex->bytes);
    return value;
  }
  return std::nullopt;
}

// A value line; nothing when it cannot be read.
std::optional<RegValue> parseValueLine(std::string_view line) {
  std::string name;
  if (line.front() == '@') {
    line.remove_prefix(1);
  } else {
    std::optional<std::string> quoted = takeQuoted(line);
    if (!quoted) {
      return std::nullopt;
    }
    name = std::move(*quoted);
  }
  line = trim(line);
  if (line.empty() || line.front() != '=') {
    return std::nullopt;
  }
  std::optional<RegValue> value = parseData(line.substr(1));
  if (value) {
    value->name = std::move(name);
  }
  return value;
}

void appendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  out.push_back('"');
}

void appendValue(std::string& out, const RegValue& value) {
  const std::size_t lineStart = out.size();
  if (value.name.empty()) {
    out.push_back('@');
  } else {
    appendQuoted(out, value.name);
  }
  out.push_back('=');
  if (value.isString()) {
    appendQuoted(out, value.text);
  } else if (value.isDWord()) {
    out += "dword:";
    appendHexDigits(out, value.dword, 8);
  } else {
    if (value.isBinary()) {
      out += "hex:";
    } else {
      out += "hex(";
      appendHexNumber(out, value.type);
      out += "):";
    }
    std::size_t lineLength = out.size() - lineStart;
    for (std::size_t i = 0; i < value.data.size(); ++i) {
      appendHexDigits(out, value.data[i], 2);
      lineLength += 2;
      if (i + 1 < value.data.size()) {
        out.push_back(',');
        ++lineLength;
        // regedit keeps lines under 80 characters with a backslash continuation.
        if (lineLength > 76) {
          out += "\\\n  ";
          lineLength = 2;
        }
      }
    }
  }
  out.push_back('\n');
}

}  // namespace

std::size_t RegKey::position(std::string_view name) const {
  if (index_.empty()) {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (equalNoCase(values_[i].name, name)) {
        return i;
      }
    }
    return Missing;
  }
  const auto it = index_.find(name);
  return it != index_.end() ? it->second : Missing;
}

void RegKey::rebuildIndex() {
  index_.clear();
  if (values_.size() >= IndexedFrom) {
    index_.reserve(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
      index_.emplace(values_[i].name, i);
    }
  }
}

const RegValue* RegKey::find(std::string_view name) const {
  const std::size_t at = position(name);
  return at != Missing ? &values_[at] : nullptr;
}

void RegKey::set(RegValue value) {
  if (const std::size_t at = position(value.name); at != Missing) {
    value.name = values_[at].name;
    values_[at] = std::move(value);
    return;
  }
  values_.push_back(std::move(value));
  if (!index_.empty()) {
    index_.emplace(values_.back().name, values_.size() - 1);
  } else if (values_.size() >= IndexedFrom) {
    rebuildIndex();
  }
}

bool RegKey::remove(std::string_view name) {
  const std::size_t at = position(name);
  if (at == Missing) {
    return false;
  }
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(at));
  rebuildIndex();
  return true;
}

RegFile RegFile::parse(std::string_view text) {
  RegFile file;
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  // Room for every key at once: the key lines are counted first.
  std::size_t keyLines = text.starts_with('[') ? 1 : 0;
  for (std::size_t at = text.find("\n["); at != std::string_view::npos;
       at = text.find("\n[", at + 2)) {
    ++keyLines;
  }
  file.keys_.reserve(keyLines);
  file.index_.reserve(keyLines);
  RegKey* current = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string logical(
        trimLine(text.substr(pos, end == std::string_view::npos ? end : end - pos)));
    pos = end == std::string_view::npos ? text.size() : end + 1;
    // A hex list continues on the next line after a trailing backslash. Its
    // name and "=hex" stand on the first line: looked for once, so that a
    // long list is joined in time linear in its length.
    const bool hexList = logical.find("=hex") != std::string::npos;
    while (hexList && !logical.empty() && logical.back() == '\\' && pos < text.size()) {
      logical.pop_back();
      end = text.find('\n', pos);
      logical += trimLine(text.substr(pos, end == std::string_view::npos ? end : end - pos));
      pos = end == std::string_view::npos ? text.size() : end + 1;
    }
    if (hexList && !logical.empty() && logical.back() == '\\') {
      // The file ends right after a continuation mark.
      logical.pop_back();
    }
    const std::string_view line = logical;
    if (line.empty() || line.front() == ';') {
      continue;
    }
    if (line.front() == '[') {
      current = nullptr;
      if (line.back() != ']' || line.size() < 3 || line[1] == '-') {
        continue;
      }
      std::string_view path = line.substr(1, line.size() - 2);
      while (!path.empty() && path.back() == '\\') {
        path.remove_suffix(1);
      }
      if (!path.empty()) {
        current = &file.createKey(path);
      }
      continue;
    }
    if (current == nullptr || (line.front() != '"' && line.front() != '@')) {
      continue;
    }
    if (std::optional<RegValue> value = parseValueLine(line)) {
      current->set(std::move(*value));
    }
  }
  return file;
}

std::string RegFile::serialize() const {
  std::string out(Header);
  out += "\n";
  for (const RegKey& key : keys_) {
    out += "\n[";
    out += key.path();
    out += "]\n";
    for (const RegValue& value : key.values()) {
      appendValue(out, value);
    }
  }
  return out;
}

RegFile RegFile::load(const std::filesystem::path& path) {
  bool truncated = false;
  const std::optional<std::string> text = readFilePrefix(path, MaxFileSize, truncated);
  return text ? parse(*text) : RegFile();
}

std::optional<std::string> readFilePrefix(const std::filesystem::path& path, std::size_t limit,
                                          bool& truncated) {
  truncated = false;
  std::string text;
  try {
    // Regular files only, and the open never waits: a named pipe under the
    // name would block the start of the program for ever.
    foundation::FileReader in(path);
    char chunk[65536];
    while (text.size() < limit) {
      const std::size_t got = in.read(chunk, std::min(sizeof chunk, limit - text.size()));
      if (got == 0) {
        return text;
      }
      text.append(chunk, got);
    }
    truncated = in.read(chunk, 1) != 0;
  } catch (const foundation::EStreamError&) {
    return std::nullopt;
  }
  return text;
}

void RegFile::save(const std::filesystem::path& path) const {
  if (path.has_parent_path()) {
    std::error_code ignored;
    // A failure shows when the writer cannot create its file.
    std::filesystem::create_directories(path.parent_path(), ignored);
  }
  const std::string text = serialize();
  foundation::AtomicFileWriter writer(path);
  writer.writeBuffer(text.data(), text.size());
  writer.commit();
}

const RegKey* RegFile::findKey(std::string_view path) const {
  const auto it = index_.find(path);
  return it != index_.end() ? &keys_[it->second] : nullptr;
}

RegKey* RegFile::findKey(std::string_view path) {
  const auto it = index_.find(path);
  return it != index_.end() ? &keys_[it->second] : nullptr;
}

RegKey& RegFile::createKey(std::string_view path) {
  const auto [it, added] = index_.try_emplace(std::string(path), keys_.size());
  if (added) {
    keys_.emplace_back(std::string(path));
  }
  return keys_[it->second];
}

std::filesystem::path defaultSettingsPath() {
  std::filesystem::path base;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = ".config";
  }
  return base / "Orlivex" / "Kestrion.reg";
}

}  // namespace kestrion::settings
