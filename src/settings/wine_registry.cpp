#include "settings/wine_registry.h"

#include <algorithm>
#include <charconv>

#include "settings/reg_text.h"

namespace kestrion::settings {

namespace {

void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Collects UTF-16 units from escapes and joins surrogate pairs.
class Utf16Sink {
 public:
  explicit Utf16Sink(std::string& out) : out_(out) {}
  ~Utf16Sink() { flushHigh(); }
  Utf16Sink(const Utf16Sink&) = delete;
  Utf16Sink& operator=(const Utf16Sink&) = delete;

  void unit(std::uint32_t value) {
    if (value >= 0xD800 && value < 0xDC00) {
      flushHigh();
      high_ = value;
      return;
    }
    if (value >= 0xDC00 && value < 0xE000) {
      if (high_ != 0) {
        appendUtf8(out_, 0x10000 + ((high_ - 0xD800) << 10) + (value - 0xDC00));
        high_ = 0;
      } else {
        appendUtf8(out_, 0xFFFD);
      }
      return;
    }
    flushHigh();
    appendUtf8(out_, value);
  }
  void byte(char c) {
    flushHigh();
    out_.push_back(c);
  }

 private:
  void flushHigh() {
    if (high_ != 0) {
      appendUtf8(out_, 0xFFFD);
      high_ = 0;
    }
  }
  std::string& out_;
  std::uint32_t high_ = 0;
};

// One escape after its backslash; pos is at the character after the backslash.
void decodeEscape(std::string_view text, std::size_t& pos, Utf16Sink& sink) {
  const char e = text[pos++];
  switch (e) {
    case 'a':
      sink.unit('\a');
      return;
    case 'b':
      sink.unit('\b');
      return;
    case 'e':
      sink.unit(0x1B);
      return;
    case 'f':
      sink.unit('\f');
      return;
    case 'n':
      sink.unit('\n');
      return;
    case 'r':
      sink.unit('\r');
      return;
    case 't':
      sink.unit('\t');
      return;
    case 'v':
      sink.unit('\v');
      return;
    case 'x': {
      // Up to four hex digits.
      std::uint32_t value = 0;
      const char* first = text.data() + pos;
      const char* last = first + std::min<std::size_t>(4, text.size() - pos);
      const std::from_chars_result read = std::from_chars(first, last, value, 16);
      if (read.ptr == first) {
        sink.byte('x');
      } else {
        pos += static_cast<std::size_t>(read.ptr - first);
        sink.unit(value);
      }
      return;
    }
    default:
      break;
  }
  if (e >= '0' && e <= '7') {
    // Up to three octal digits, the first of them e.
    std::uint32_t value = 0;
    const char* first = text.data() + pos - 1;
    const char* last = first + std::min<std::size_t>(3, text.size() - pos + 1);
    const std::from_chars_result read = std::from_chars(first, last, value, 8);
    pos += static_cast<std::size_t>(read.ptr - first) - 1;
    sink.unit(value);
    return;
  }
  sink.byte(e);
}

// Decodes text[pos...] up to the unescaped terminator; pos ends after it.
// Nothing when the terminator is missing.
std::optional<std::string> decodeEscaped(std::string_view text, std::size_t& pos, char terminator) {
  std::string out;
  bool terminated = false;
  {
    Utf16Sink sink(out);
    while (pos < text.size() && !terminated) {
      const char c = text[pos++];
      if (c == terminator) {
        terminated = true;
      } else if (c != '\\') {
        sink.byte(c);
      } else if (pos < text.size()) {
        decodeEscape(text, pos, sink);
      }
    }
  }
  if (!terminated) {
    return std::nullopt;
  }
  return out;
}

std::string_view withoutEnding(std::string_view line) {
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
  }
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  return line;
}

// The line break at the end of a line: "\r\n", "\n", or none on the last line
// of a file that does not end with one.
std::string_view lineEnding(std::string_view line) {
  return line.ends_with("\r\n") ? "\r\n" : line.ends_with('\n') ? "\n" : "";
}

// The data after '=' of a value (continuation lines already joined).
std::optional<WineValue> parseWineData(std::string_view data) {
  WineValue value;
  std::uint32_t stringType = typeNumber(RegType::String);
  if (data.starts_with("str(")) {
    data.remove_prefix(3);
    const std::optional<std::uint32_t> type = takeValueType(data, "):");
    if (!type) {
      return std::nullopt;
    }
    stringType = *type;
    if (data.empty() || data.front() != '"') {
      return std::nullopt;
    }
  }
  if (!data.empty() && data.front() == '"') {
    std::size_t pos = 1;
    std::optional<std::string> text = decodeEscaped(data, pos, '"');
    if (!text) {
      return std::nullopt;
    }
    value.type = stringType;
    value.text = std::move(*text);
    return value;
  }
  if (data.starts_with("dword:")) {
    const std::optional<std::uint32_t> number = parseHexNumber(trimRight(data.substr(6)), 8);
    if (!number) {
      return std::nullopt;
    }
    value.type = typeNumber(RegType::DWord);
    value.dword = *number;
    value.hasDWord = true;
    return value;
  }
  if (data.starts_with("hex")) {
    std::optional<HexData> hex = parseHexData(data.substr(3));
    if (!hex) {
      return std::nullopt;
    }
    value.type = hex->type;
    if (hex->type == typeNumber(RegType::DWord) && hex->bytes.size() == 4) {
      value.dword = dwordOf(hex->bytes);
      value.hasDWord = true;
    }
    value.data = std::move(hex->bytes);
    return value;
  }
  return std::nullopt;
}

std::string normalKeyPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') {
    path.remove_prefix(1);
  }
  while (!path.empty() && path.back() == '\\') {
    path.remove_suffix(1);
  }
  return std::string(path);
}

}  // namespace

std::optional<std::string> wineKeyLinePath(std::string_view line) {
  if (line.empty() || line.front() != '[') {
    return std::nullopt;
  }
  std::size_t pos = 1;
  std::optional<std::string> path = decodeEscaped(line, pos, ']');
  if (!path) {
    return std::nullopt;
  }
  return normalKeyPath(*path);
}

WineRegistryFile WineRegistryFile::parse(std::string_view text) {
  WineRegistryFile file;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
    file.lines_.emplace_back(text.substr(pos, stop - pos));
    pos = stop;
  }
  file.index();
  return file;
}

std::string WineRegistryFile::text() const {
  std::string out;
  for (const std::string& line : lines_) {
    out += line;
  }
  return out;
}

void WineRegistryFile::index() {
  keys_.clear();
  win64_ = false;
  KeyLines* current = nullptr;
  std::size_t i = 0;
  while (i < lines_.size()) {
    const std::string_view line = withoutEnding(lines_[i]);
    if (!line.empty() && line.front() == '[') {
      std::optional<std::string> path = wineKeyLinePath(line);
      current = nullptr;
      if (path) {
        KeyLines key;
        key.path = std::move(*path);
        key.header = i;
        key.insertAt = i + 1;
        keys_.push_back(std::move(key));
        current = &keys_.back();
      }
      ++i;
      continue;
    }
    if (current == nullptr) {
      if (trimRight(line) == "#arch=win64") {
        win64_ = true;
      }
      ++i;
      continue;
    }
    if (!line.empty() && line.front() == '#') {
      if (current->values.empty()) {
        current->insertAt = i + 1;
      }
      ++i;
      continue;
    }
    if (line.empty() || (line.front() != '"' && line.front() != '@')) {
      ++i;
      continue;
    }
    ValueLines entry;
    entry.first = i;
    std::size_t pos = 1;
    std::optional<std::string> name;
    if (line.front() == '@') {
      name = std::string();
    } else {
      name = decodeEscaped(line, pos, '"');
    }
    std::string_view rest = name ? line.substr(pos) : std::string_view();
    // Join the continuation lines of a hex list.
    std::string data(rest);
    std::size_t next = i + 1;
    if (name && trimLeft(rest).starts_with("=hex")) {
      // Cut and appended in place, so that a long list is joined in time
      // linear in its length.
      while (trimRight(data).ends_with('\\') && next < lines_.size()) {
        data.resize(trimRight(data).size() - 1);
        data += trimLeft(withoutEnding(lines_[next]));
        ++next;
      }
    }
    entry.end = next;
    i = next;
    if (!name) {
      continue;
    }
    std::string_view dataView = trimLeft(data);
    if (dataView.empty() || dataView.front() != '=') {
      continue;
    }
    entry.nameEnd = pos + (rest.size() - trimLeft(rest).size());
    dataView.remove_prefix(1);
    std::optional<WineValue> value = parseWineData(trimLeft(dataView));
    if (!value) {
      continue;
    }
    value->name = std::move(*name);
    entry.value = std::move(*value);
    current->values.push_back(std::move(entry));
    current->insertAt = next;
  }
}

const WineRegistryFile::KeyLines* WineRegistryFile::findKey(std::string_view path) const {
  const std::string wanted = normalKeyPath(path);
  for (const KeyLines& key : keys_) {
    if (equalNoCase(key.path, wanted)) {
      return &key;
    }
  }
  return nullptr;
}

const WineRegistryFile::ValueLines* WineRegistryFile::findValueLines(const KeyLines& key,
                                                                     std::string_view name) const {
  for (const ValueLines& entry : key.values) {
    if (equalNoCase(entry.value.name, name)) {
      return &entry;
    }
  }
  return nullptr;
}

bool WineRegistryFile::hasKey(std::string_view path) const {
  return findKey(path) != nullptr;
}

std::optional<WineValue> WineRegistryFile::findValue(std::string_view path,
                                                     std::string_view name) const {
  const KeyLines* key = findKey(path);
  if (key == nullptr) {
    return std::nullopt;
  }
  const ValueLines* entry = findValueLines(*key, name);
  if (entry == nullptr) {
    return std::nullopt;
  }
  return entry->value;
}

bool WineRegistryFile::setDWord(std::string_view path, std::string_view name, std::uint32_t value) {
  const KeyLines* key = findKey(path);
  if (key == nullptr) {
    return false;
  }
  std::string digits;
  appendHexDigits(digits, value, 8);
  if (const ValueLines* entry = findValueLines(*key, name)) {
    // Keep the name as it was spelt and the line ending the value had (none
    // on the last line of a file without a final line break); only the data
    // changes.
    std::string line = lines_[entry->first].substr(0, entry->nameEnd);
    line += "=dword:";
    line += digits;
    const std::size_t first = entry->first;
    const std::size_t end = entry->end;
    // A hand-edited key may hold the name more than once; the value set is
    // the only one left. The others all come after it.
    eraseValueLines(*key, name, entry);
    line += lineEnding(lines_[end - 1]);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first + 1),
                 lines_.begin() + static_cast<std::ptrdiff_t>(end));
    lines_[first] = std::move(line);
    index();
    return true;
  }
  const std::string_view headerEnding = lineEnding(lines_[key->header]);
  const std::string ending(headerEnding.empty() ? "\n" : headerEnding);
  std::string line = "\"";
  for (char c : name) {
    if (c == '\\' || c == '"') {
      line.push_back('\\');
    }
    line.push_back(c);
  }
  line += "\"=dword:";
  line += digits;
  std::size_t at = key->insertAt;
  if (at == lines_.size() && lineEnding(lines_[at - 1]).empty()) {
    // The file ends without a line break after the key's last line. The new
    // line goes before the key's last value, with a line break of its own,
    // so that no other line changes; a key without values gets the line break
    // after its last line, and the new line is the file's last, without one
    // (taking it away again restores the file, see eraseValueLines).
    if (!key->values.empty() && key->values.back().end == at) {
      at = key->values.back().first;
      line += ending;
    } else {
      lines_[at - 1] += ending;
    }
  } else {
    line += ending;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  index();
  return true;
}

bool WineRegistryFile::deleteValue(std::string_view path, std::string_view name) {
  const KeyLines* key = findKey(path);
  if (key == nullptr) {
    return false;
  }
  if (findValueLines(*key, name) == nullptr) {
    return false;
  }
  eraseValueLines(*key, name, nullptr);
  index();
  return true;
}

void WineRegistryFile::eraseValueLines(const KeyLines& key, std::string_view name,
                                       const ValueLines* keep) {
  // One pass over the lines, however many values of the name there are.
  std::vector<bool> erased(lines_.size(), false);
  bool any = false;
  for (const ValueLines& entry : key.values) {
    if (&entry != keep && equalNoCase(entry.value.name, name)) {
      std::fill(erased.begin() + static_cast<std::ptrdiff_t>(entry.first),
                erased.begin() + static_cast<std::ptrdiff_t>(entry.end), true);
      any = true;
    }
  }
  if (!any) {
    return;
  }
  // A last line without a line break goes with the line break before it, so
  // that the file again ends as it did before the line was added.
  const bool lastUnterminated = erased.back() && lineEnding(lines_.back()).empty();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (!erased[i]) {
      if (kept != i) {
        lines_[kept] = std::move(lines_[i]);
      }
      ++kept;
    }
  }
  lines_.resize(kept);
  if (lastUnterminated && !lines_.empty()) {
    std::string& last = lines_.back();
    last.resize(last.size() - lineEnding(last).size());
  }
}

}  // namespace kestrion::settings
