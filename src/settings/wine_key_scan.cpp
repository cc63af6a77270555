/*
 * Streams a registry file in blocks, cuts it into lines and gathers the text and byte range of the
 * keys asked for, so that one key can later be replaced without loading the rest. The read loop
 * tracks offsets and overlong lines and hands each line to a scanner, whose state in turn sets how
 * much of the next line is kept. The scanner must be finished after the last line, since that
 * closes the open key and parses the gathered text. The rewrite relies on the offsets and the file
 * stamp from the same scan.
 */
#include "settings/wine_key_scan.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/errors.h"
#include "foundation/file_descriptor.h"
#include "foundation/file_stream.h"

namespace kestrion::settings {

namespace {

constexpr std::size_t BlockSize = std::size_t{1} << 20;
// Of a line outside the keys asked for, only this much is kept: enough for
// any key line of a key asked for and for the header's "#arch=" line.
constexpr std::size_t LineHeadSize = std::size_t{64} * 1024;

// Reads up to count bytes; fewer only at the end of the file. -1 on an error.
ssize_t readSome(int fd, char* buffer, std::size_t count) {
  // A signal may interrupt the call before any byte arrives; without the retry the scan would
  // report a good file as unreadable.
  for (;;) {
    const ssize_t got = ::read(fd, buffer, count);
    if (got >= 0 || errno != EINTR) {
      return got;
    }
  }
}

// The scan's state: the keys asked for and what is found of them.
class Scanner {
 public:
  Scanner(const std::vector<std::string_view>& paths, WineKeyScan& result)
      : paths_(paths), result_(result), texts_(paths.size()) {
    result_.keys.assign(paths.size(), std::nullopt);
  }

  // How much of the line now being read is kept.
  std::size_t keepLimit() const {
    // The subtraction cannot wrap: the read loop cuts each line to this limit, so a key's text
    // never grows past MaxKeyBytes.
    return current_ >= 0 ? MaxKeyBytes - texts_[static_cast<std::size_t>(current_)].size()
                         : LineHeadSize;
  }

  // One whole line (its first bytes when overlong), starting at offset start.
  void line(std::string_view text, bool overlong, std::int64_t start) {
    if (!text.empty() && text.front() == '[') {
      // The old key ends where this line starts, so its range must be closed before beginKey moves
      // current_.
      endKey(start);
      sawKey_ = true;
      beginKey(overlong ? std::nullopt : wineKeyLinePath(withoutEnding(text)), start);
    } else if (!sawKey_) {
      if (trim(withoutEnding(text)) == "#arch=win64") {
        result_.win64 = true;
      }
      return;
    }
    // A key line just matched also arrives here, so the kept text starts with it. Inside a key the
    // limit is the key's remaining budget, so a cut line means the key is too large.
    if (current_ >= 0) {
      if (overlong) {
        result_.outcome = WineKeyScan::Outcome::TooLarge;
        return;
      }
      texts_[static_cast<std::size_t>(current_)].append(text);
    }
  }

  bool tooLarge() const { return result_.outcome == WineKeyScan::Outcome::TooLarge; }

  void finish(std::int64_t end) {
    endKey(end);
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      if (found_[i] && !tooLarge()) {
        result_.keys[i]->lines = WineRegistryFile::parse(texts_[i]);
        texts_[i].clear();
      }
    }
  }

 private:
  static std::string_view withoutEnding(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
      text.remove_suffix(1);
    }
    return text;
  }

  void beginKey(const std::optional<std::string>& path, std::int64_t start) {
    if (!path) {
      return;
    }
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      std::string_view wanted = paths_[i];
      // The found_ test makes the first occurrence win; the lines of a later duplicate are passed
      // over.
      if (!found_[i] && equalNoCase(*path, wanted)) {
        found_[i] = true;
        result_.keys[i] = WineKeyLines{{}, start, start};
        current_ = static_cast<int>(i);
        return;
      }
    }
  }

  void endKey(std::int64_t end) {
    if (current_ >= 0) {
      result_.keys[static_cast<std::size_t>(current_)]->end = end;
      current_ = -1;
    }
  }

  const std::vector<std::string_view>& paths_;
  WineKeyScan& result_;
  std::vector<std::string> texts_;
  // Must stay declared after paths_, because members are initialised in declaration order and this
  // one reads its size.
  std::vector<bool> found_ = std::vector<bool>(paths_.size(), false);
  int current_ = -1;  // the key whose lines are being read, or -1
  bool sawKey_ = false;
};

// The bytes [from, to) of fd go to writer. False on a read error or an early end.
bool copyRange(int fd, std::int64_t from, std::int64_t to, foundation::AtomicFileWriter& writer,
               std::vector<char>& block) {
  while (from < to) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(to - from, static_cast<std::int64_t>(block.size())));
    const ssize_t got = ::pread(fd, block.data(), want, static_cast<off_t>(from));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Zero bytes before the end of the range means the file became shorter, so the copy would be
    // incomplete.
    if (got <= 0) {
      return false;
    }
    writer.writeBuffer(block.data(), static_cast<std::size_t>(got));
    from += got;
  }
  return true;
}

}  // namespace

WineKeyScan scanWineRegistry(const std::filesystem::path& file,
                             const std::vector<std::string_view>& paths) {
  WineKeyScan result;
  result.keys.assign(paths.size(), std::nullopt);
  foundation::FileDescriptor fd;
  try {
    fd = foundation::openRegularFile(file);
  } catch (const foundation::EStreamError&) {
    return result;
  }
  // Taken from the open descriptor, so it describes the file being read even if the path is
  // replaced meanwhile.
  result.stamp = foundation::FileStamp::ofDescriptor(fd.get());
  result.outcome = WineKeyScan::Outcome::Read;

  Scanner scanner(paths, result);
  std::vector<char> block(BlockSize);
  std::string line;
  bool overlong = false;
  std::int64_t lineStart = 0;
  std::int64_t position = 0;
  while (!scanner.tooLarge()) {
    const ssize_t got = readSome(fd.get(), block.data(), block.size());
    if (got < 0) {
      result = WineKeyScan{};
      result.keys.assign(paths.size(), std::nullopt);
      return result;
    }
    if (got == 0) {
      break;
    }
    std::size_t at = 0;
    const auto size = static_cast<std::size_t>(got);
    while (at < size) {
      const void* newline = std::memchr(block.data() + at, '\n', size - at);
      const std::size_t stop =
          newline != nullptr
              ? static_cast<std::size_t>(static_cast<const char*>(newline) - block.data()) + 1
              : size;
      // A line may span blocks, so the room counts what it already holds. Of a 70000-byte line
      // outside the keys, 65536 bytes are kept and overlong is set, yet position advances by
      // 70000, keeping offsets exact.
      const std::size_t room = scanner.keepLimit() - std::min(scanner.keepLimit(), line.size());
      const std::size_t taken = std::min(stop - at, room);
      line.append(block.data() + at, taken);
      overlong = overlong || taken < stop - at;
      position += static_cast<std::int64_t>(stop - at);
      at = stop;
      if (newline != nullptr) {
        scanner.line(line, overlong, lineStart);
        line.clear();
        overlong = false;
        lineStart = position;
      }
    }
  }
  // The last line may lack a line break. It can also be empty but overlong, when the key's budget
  // was already used up and no byte of it was kept.
  if (!line.empty() || overlong) {
    scanner.line(line, overlong, lineStart);
  }
  scanner.finish(position);
  if (result.outcome == WineKeyScan::Outcome::TooLarge) {
    for (auto& key : result.keys) {
      key.reset();
    }
  }
  return result;
}

void rewriteWineKey(const std::filesystem::path& file, const WineKeyLines& key,
                    const foundation::FileStamp& scanned) {
  const foundation::FileDescriptor fd = foundation::openRegularFile(file);
  if (!foundation::FileStamp::ofDescriptor(fd.get()).sameFileUnchanged(scanned)) {
    throw foundation::EReadError(foundation::changedWhileReadingMessage(file));
  }
  foundation::AtomicFileWriter writer(file);
  std::vector<char> block(BlockSize);
  const std::string text = key.lines.text();
  // With begin 1000, end 1400, size 5000 and a new text of 420 bytes, the result is 1000 + 420 +
  // 3600 = 5020 bytes.
  if (!copyRange(fd.get(), 0, key.begin, writer, block)) {
    throw foundation::EReadError(foundation::cannotReadMessage(file));
  }
  writer.writeBuffer(text.data(), text.size());
  if (!copyRange(fd.get(), key.end, scanned.size, writer, block)) {
    throw foundation::EReadError(foundation::cannotReadMessage(file));
  }
  // Looks at the path again, to notice a change or replacement during the copy. It has to precede
  // the commit, after which the path names the new file.
  if (!foundation::FileStamp::of(file).sameFileUnchanged(scanned)) {
    throw foundation::EReadError(foundation::changedWhileReadingMessage(file));
  }
  writer.commit();
}

}  // namespace kestrion::settings
