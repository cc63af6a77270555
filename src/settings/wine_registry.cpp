#include "settings/wine_registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "settings/reg_file.h"

namespace kestrion::settings {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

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
      std::uint32_t value = 0;
      int digits = 0;
      while (digits < 4 && pos < text.size() && hexDigit(text[pos]) >= 0) {
        value = value * 16 + static_cast<std::uint32_t>(hexDigit(text[pos++]));
        ++digits;
      }
      if (digits == 0) {
        sink.byte('x');
      } else {
        sink.unit(value);
      }
      return;
    }
    default:
      break;
  }
  if (e >= '0' && e <= '7') {
    std::uint32_t value = static_cast<std::uint32_t>(e - '0');
    int digits = 1;
    while (digits < 3 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7') {
      value = value * 8 + static_cast<std::uint32_t>(text[pos++] - '0');
      ++digits;
    }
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

std::string_view trimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view trimLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  return text;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::optional<std::uint32_t> parseHexNumber(std::string_view digits, std::size_t maxDigits) {
  if (digits.empty() || digits.size() > maxDigits) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (char c : digits) {
    const int digit = hexDigit(c);
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::optional<std::vector<std::uint8_t>> parseHexList(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  while (true) {
    text = trimLeft(text);
    if (text.empty()) {
      return bytes;
    }
    const std::size_t comma = text.find(',');
    const std::optional<std::uint32_t> value = parseHexNumber(trimRight(text.substr(0, comma)), 2);
    if (!value) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(*value));
    if (comma == std::string_view::npos) {
      return bytes;
    }
    text.remove_prefix(comma + 1);
  }
}

// The data after '=' of a value (continuation lines already joined).
std::optional<WineValue> parseWineData(std::string_view data) {
  WineValue value;
  std::uint32_t stringType = 1;
  if (startsWith(data, "str(")) {
    const std::size_t close = data.find("):");
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    const std::optional<std::uint32_t> type = parseHexNumber(data.substr(4, close - 4), 8);
    if (!type) {
      return std::nullopt;
    }
    stringType = *type;
    data.remove_prefix(close + 2);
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
  if (startsWith(data, "dword:")) {
    const std::optional<std::uint32_t> number = parseHexNumber(trimRight(data.substr(6)), 8);
    if (!number) {
      return std::nullopt;
    }
    value.type = 4;
    value.dword = *number;
    value.hasDWord = true;
    return value;
  }
  if (startsWith(data, "hex")) {
    data.remove_prefix(3);
    std::uint32_t type = 3;
    if (!data.empty() && data.front() == '(') {
      const std::size_t close = data.find(')');
      if (close == std::string_view::npos) {
        return std::nullopt;
      }
      const std::optional<std::uint32_t> number = parseHexNumber(data.substr(1, close - 1), 8);
      if (!number) {
        return std::nullopt;
      }
      type = *number;
      data.remove_prefix(close + 1);
    }
    if (data.empty() || data.front() != ':') {
      return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> bytes = parseHexList(data.substr(1));
    if (!bytes) {
      return std::nullopt;
    }
    value.type = type;
    if (type == 4 && bytes->size() == 4) {
      value.dword = static_cast<std::uint32_t>((*bytes)[0]) |
                    static_cast<std::uint32_t>((*bytes)[1]) << 8 |
                    static_cast<std::uint32_t>((*bytes)[2]) << 16 |
                    static_cast<std::uint32_t>((*bytes)[3]) << 24;
      value.hasDWord = true;
    }
    value.data = std::move(*bytes);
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

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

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
      std::size_t pos = 1;
      std::optional<std::string> path = decodeEscaped(line, pos, ']');
      current = nullptr;
      if (path) {
        KeyLines key;
        key.path = normalKeyPath(*path);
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
    if (name && startsWith(trimLeft(rest), "=hex")) {
      while (trimRight(data).ends_with('\\') && next < lines_.size()) {
        data = std::string(trimRight(data));
        data.pop_back();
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
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", value);
  const std::string_view headerLine = lines_[key->header];
  const std::string ending = headerLine.ends_with("\r\n") ? "\r\n"
                             : headerLine.ends_with("\n") ? "\n"
                                                          : "\n";
  if (const ValueLines* entry = findValueLines(*key, name)) {
    // Keep the name as it was spelt; only the data changes.
    std::string line = lines_[entry->first].substr(0, entry->nameEnd);
    line += "=dword:";
    line += digits;
    line += ending;
    const std::size_t first = entry->first;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first + 1),
                 lines_.begin() + static_cast<std::ptrdiff_t>(entry->end));
    lines_[first] = std::move(line);
  } else {
    std::string line = "\"";
    for (char c : name) {
      if (c == '\\' || c == '"') {
        line.push_back('\\');
      }
      line.push_back(c);
    }
    line += "\"=dword:";
    line += digits;
    line += ending;
    const std::size_t at = key->insertAt;
    if (at > 0 && at == lines_.size() && !lines_[at - 1].ends_with('\n')) {
      // The file ended without a line break after the key's last line.
      lines_[at - 1] += ending;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  }
  index();
  return true;
}

bool WineRegistryFile::deleteValue(std::string_view path, std::string_view name) {
  const KeyLines* key = findKey(path);
  if (key == nullptr) {
    return false;
  }
  const ValueLines* entry = findValueLines(*key, name);
  if (entry == nullptr) {
    return false;
  }
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(entry->first),
               lines_.begin() + static_cast<std::ptrdiff_t>(entry->end));
  index();
  return true;
}

std::filesystem::path defaultWinePrefix() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
    return prefix;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".wine";
  }
  return ".wine";
}

std::filesystem::path systemRegPath(const std::filesystem::path& prefix) {
  return prefix / "system.reg";
}

std::optional<std::filesystem::path> mapDosPath(const std::filesystem::path& prefix,
                                                std::string_view windowsPath) {
  if (windowsPath.size() < 2 || windowsPath[1] != ':' ||
      !((windowsPath[0] >= 'a' && windowsPath[0] <= 'z') ||
        (windowsPath[0] >= 'A' && windowsPath[0] <= 'Z')) ||
      (windowsPath.size() > 2 && windowsPath[2] != '\\' && windowsPath[2] != '/')) {
    return std::nullopt;
  }
  std::error_code error;
  std::filesystem::path drive;
  for (char letter :
       {lowerAscii(windowsPath[0]), static_cast<char>(lowerAscii(windowsPath[0]) - 'a' + 'A')}) {
    const std::filesystem::path link = prefix / "dosdevices" / (std::string(1, letter) + ":");
    drive = std::filesystem::canonical(link, error);
    if (!error) {
      break;
    }
  }
  if (error || drive.empty()) {
    return std::nullopt;
  }
  std::vector<std::string> parts;
  std::string_view rest = windowsPath.substr(2);
  while (!rest.empty()) {
    const std::size_t slash = rest.find_first_of("\\/");
    const std::string_view part = rest.substr(0, slash);
    if (part == "..") {
      if (!parts.empty()) {
        parts.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    if (slash == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(slash + 1);
  }
  std::filesystem::path result = drive;
  for (const std::string& part : parts) {
    std::filesystem::path exact = result / part;
    if (!std::filesystem::exists(exact, error)) {
      for (std::filesystem::directory_iterator it(result, error), end; !error && it != end;
           it.increment(error)) {
        if (equalNoCase(it->path().filename().string(), part)) {
          exact = it->path();
          break;
        }
      }
      error.clear();
    }
    result = std::move(exact);
  }
  return result;
}

std::vector<ProcessInfo> scanProcesses() {
  std::vector<ProcessInfo> processes;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
       it.increment(error)) {
    const std::string pidText = it->path().filename().string();
    if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos ||
        pidText.size() > 9) {
      continue;
    }
    std::error_code linkError;
    std::filesystem::path cwd = std::filesystem::read_symlink(it->path() / "cwd", linkError);
    if (linkError) {
      continue;
    }
    ProcessInfo info;
    info.pid = std::atoi(pidText.c_str());
    info.cwd = std::move(cwd);
    std::ifstream comm(it->path() / "comm");
    std::getline(comm, info.name);
    processes.push_back(std::move(info));
  }
  return processes;
}

std::optional<std::filesystem::path> wineServerDir(const std::filesystem::path& prefix) {
  struct stat info {};
  if (::stat(prefix.c_str(), &info) != 0) {
    return std::nullopt;
  }
  char name[96];
  std::snprintf(name, sizeof name, "/tmp/.wine-%u/server-%llx-%llx",
                static_cast<unsigned>(::getuid()), static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  return std::filesystem::path(name);
}

bool wineServerRunning(const std::filesystem::path& prefix, const ProcessScan& scan) {
  const std::optional<std::filesystem::path> dir = wineServerDir(prefix);
  if (!dir || !scan) {
    return false;
  }
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(*dir, error);
  for (const ProcessInfo& process : scan()) {
    const std::filesystem::path cwd = process.cwd.lexically_normal();
    if (cwd == dir->lexically_normal() || (!error && cwd == resolved)) {
      return true;
    }
  }
  return false;
}

}  // namespace kestrion::settings
