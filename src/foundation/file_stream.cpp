#include "foundation/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/large_memory.h"

namespace kestrion::foundation {

namespace {

constexpr std::size_t ReaderBufferSize = std::size_t{64} * 1024;
constexpr std::size_t WriterBufferSize = std::size_t{1024} * 1024;
// Longest part of the target's name kept in the temporary name, so that the
// prefix and suffix still fit into a file name of 255 bytes.
constexpr std::size_t TempNameStemLimit = 200;

// The mkostemp pattern of a hidden temporary file beside path:
// ".NAME.kestrion-XXXXXX" in path's folder, NAME cut to TempNameStemLimit.
std::string temporaryNamePattern(const std::filesystem::path& path) {
  std::string stem = path.filename().string();
  if (stem.size() > TempNameStemLimit) {
    stem.resize(TempNameStemLimit);
  }
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  return (folder / ("." + stem + ".kestrion-XXXXXX")).string();
}

constexpr int MaxLinkHops = 40;  // the kernel's own limit for a chain of links

// Opens a regular file for reading. O_NONBLOCK keeps a named pipe from
// blocking the open; folders, devices and pipes are refused, since none of
// them is a saved game and some would never end.
int openRegularFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    throw EFOpenError(cannotOpenMessage(path));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw EFOpenError(cannotOpenMessage(path));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) {
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return fd;
}

AtomicFileWriter::FaultHook& faultHookSlot() {
  static AtomicFileWriter::FaultHook hook;
  return hook;
}

// The errno value the fault hook injects for a stage, or 0.
int injectedFault(WriteStage stage) {
  const auto& hook = faultHookSlot();
  return hook ? hook(stage) : 0;
}

// Follows a chain of symbolic links to the file they finally name, which may
// not exist yet (a dangling link names the file to create).
std::filesystem::path resolveLinks(const std::filesystem::path& target) {
  std::filesystem::path path = target;
  for (int hop = 0; hop <= MaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return path;
    }
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(path, error);
    if (error) {
      break;
    }
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  throw EFOpenError(cannotOpenMessage(target));
}

// The process's umask, read without changing it where the system tells it.
mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Keeps the backups of a file that a commit replaces, and puts everything
// back when the commit fails after all. Each step is a rename within the
// backup folder, or the link (or copy) of the old file to its first backup
// name; the steps done are remembered so that undo() can reverse them.
class BackupRotation {
 public:
  // Makes the backups of original (the file to be replaced) under the names of
  // base; false with every step undone when one fails.
  bool make(const std::filesystem::path& base, const std::filesystem::path& original, int count,
            mode_t mode) {
    const std::filesystem::path oldest = AtomicFileWriter::backupName(base, count);
    if (exists(oldest)) {
      // The oldest backup is parked under a name of its own rather than
      // overwritten, so a failed commit can bring it back.
      if (!park(oldest)) {
        undo();
        return false;
      }
    }
    for (int n = count - 1; n >= 1; --n) {
      const std::filesystem::path from = AtomicFileWriter::backupName(base, n);
      if (exists(from) && !move(from, AtomicFileWriter::backupName(base, n + 1))) {
        undo();
        return false;
      }
    }
    const std::filesystem::path first = AtomicFileWriter::backupName(base, 1);
    if (!keep(original, first, mode)) {
      undo();
      return false;
    }
    created_ = first;
    return true;
  }

  // Reverses every step in the opposite order.
  void undo() {
    if (!created_.empty()) {
      ::unlink(created_.c_str());
      created_.clear();
    }
    for (auto step = moves_.rbegin(); step != moves_.rend(); ++step) {
      ::rename(step->second.c_str(), step->first.c_str());
    }
    moves_.clear();
    parked_.clear();
  }

  // The commit succeeded: the oldest backup goes for good.
  void finish() {
    if (!parked_.empty()) {
      ::unlink(parked_.c_str());
    }
    moves_.clear();
    parked_.clear();
    created_.clear();
  }

 private:
  static bool exists(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
  }

  static bool faultInjected() {
    if (const int fault = injectedFault(WriteStage::Backup); fault != 0) {
      errno = fault;
      return true;
    }
    return false;
  }

  bool move(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (faultInjected() || ::rename(from.c_str(), to.c_str()) != 0) {
      return false;
    }
    moves_.emplace_back(from, to);
    return true;
  }

  // Moves path over a fresh empty file of a unique name in its folder.
  bool park(const std::filesystem::path& path) {
    std::string pattern = temporaryNamePattern(path);
    if (faultInjected()) {
      return false;
    }
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
      return false;
    }
    ::close(fd);
    if (!move(path, pattern)) {
      ::unlink(pattern.c_str());
      return false;
    }
    parked_ = pattern;
    return true;
  }

  // The old file under its backup name: a hard link where the file system
  // allows one (the old file stays in place and unchanged), else a copy.
  static bool keep(const std::filesystem::path& original, const std::filesystem::path& backup,
                   mode_t mode) {
    if (faultInjected()) {
      return false;
    }
    if (::link(original.c_str(), backup.c_str()) == 0) {
      return true;
    }
    if (errno == EEXIST) {
      return false;
    }
    return copy(original, backup, mode);
  }

  static bool copy(const std::filesystem::path& original, const std::filesystem::path& backup,
                   mode_t mode) {
    const int in = ::open(original.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      return false;
    }
    const int out = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
      ::close(in);
      return false;
    }
    bool ok = true;
    std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
    for (;;) {
      const ssize_t got = ::read(in, chunk.data(), chunk.size());
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        ok = got == 0;
        break;
      }
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::write(out, chunk.data() + done, static_cast<std::size_t>(got - done));
        if (put < 0 && errno == EINTR) {
          continue;
        }
        if (put <= 0) {
          ok = false;
          break;
        }
        done += put;
      }
      if (!ok) {
        break;
      }
    }
    ok = ok && ::fchmod(out, mode) == 0 && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
      ::unlink(backup.c_str());
    }
    return ok;
  }

  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moves_;  // from, to
  std::filesystem::path parked_;   // the oldest backup under its temporary name
  std::filesystem::path created_;  // the new first backup
};

}  // namespace

Bytes readWholeFile(const std::filesystem::path& path) {
  const int fd = openRegularFile(path);
  // Read straight into the result, sized by the file's size; a file that
  // grows meanwhile is read to its new end, one that shrinks is cut.
  Bytes bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    ReserveLarge(bytes, static_cast<std::size_t>(info.st_size));
    bytes.resize(static_cast<std::size_t>(info.st_size));
  }
  std::size_t done = 0;
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const bool inResult = done < bytes.size();
    std::uint8_t* target = inResult ? bytes.data() + done : chunk;
    const std::size_t room = inResult ? bytes.size() - done : sizeof chunk;
    const ssize_t got = ::read(fd, target, room);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      ::close(fd);
      throw EReadError(cannotReadMessage(path));
    }
    if (got == 0) {
      break;
    }
    if (!inResult) {
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

// ---------------------------------------------------------------------------
// FileReader

FileReader::FileReader(const std::filesystem::path& path) : path_(path) {
  fd_ = openRegularFile(path_);
  struct stat info {};
  if (::fstat(fd_, &info) == 0) {
    fileSize_ = info.st_size;
  }
  buffer_.reserve(ReaderBufferSize);
}

FileReader::~FileReader() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

namespace {
// Reads up to count bytes at offset; fewer only at the end of the file.
// Returns -1 on an input error.
std::int64_t readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) {
  // Keep offset + count representable; nothing lies that far out anyway.
  count = std::min<std::uint64_t>(
      count, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() - offset));
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, buffer + done, count - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return -1;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}
}  // namespace

void FileReader::fill() {
  buffer_.resize(ReaderBufferSize);
  const std::int64_t got = readAt(fd_, buffer_.data(), buffer_.size(), position_);
  if (got < 0) {
    buffer_.clear();
    throw EReadError(cannotReadMessage(path_));
  }
  buffer_.resize(static_cast<std::size_t>(got));
  bufferStart_ = position_;
}

std::size_t FileReader::read(void* buffer, std::size_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::int64_t bufferEnd = bufferStart_ + static_cast<std::int64_t>(buffer_.size());
    if (position_ >= bufferStart_ && position_ < bufferEnd) {
      const std::size_t taken =
          std::min(count - done, static_cast<std::size_t>(bufferEnd - position_));
      std::memcpy(out + done, buffer_.data() + (position_ - bufferStart_), taken);
      done += taken;
      position_ += static_cast<std::int64_t>(taken);
      continue;
    }
    const std::size_t rest = count - done;
    if (rest >= ReaderBufferSize) {
      // A large read goes straight into the caller's memory.
      const std::int64_t got = readAt(fd_, out + done, rest, position_);
      if (got < 0) {
        throw EReadError(cannotReadMessage(path_));
      }
      done += static_cast<std::size_t>(got);
      position_ += got;
      break;
    }
    fill();
    if (buffer_.empty()) {
      break;  // end of the file
    }
  }
  return done;
}

std::size_t FileReader::write(const void* /*buffer*/, std::size_t /*count*/) {
  throw EWriteError(cannotWriteMessage(path_));
}

std::int64_t FileReader::seek(std::int64_t offset, SeekOrigin origin) {
  std::int64_t base = 0;
  switch (origin) {
    case SeekOrigin::Begin:
      base = 0;
      break;
    case SeekOrigin::Current:
      base = position_;
      break;
    case SeekOrigin::End: {
      struct stat info {};
      if (::fstat(fd_, &info) != 0) {
        throw EReadError(cannotReadMessage(path_));
      }
      fileSize_ = info.st_size;
      base = fileSize_;
      break;
    }
  }
  position_ = seekTarget(base, offset);
  return position_;
}

void FileReader::setSize(std::int64_t /*size*/) {
  throw EStreamError(cannotWriteMessage(path_));
}

// ---------------------------------------------------------------------------
// AtomicFileWriter

void AtomicFileWriter::setFaultHook(FaultHook hook) {
  faultHookSlot() = std::move(hook);
}

void AtomicFileWriter::setBackupCount(int count) {
  backupCount_ = std::clamp(count, 0, MaxBackups);
}

std::filesystem::path AtomicFileWriter::backupName(const std::filesystem::path& target, int n) {
  std::string name = target.native() + ".bak";
  if (n > 1) {
    name += std::to_string(n);
  }
  return name;
}

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& target)
    : target_(target), finalPath_(resolveLinks(target)) {
  struct stat info {};
  if (::stat(finalPath_.c_str(), &info) == 0) {
    // Only a regular file is replaced; a folder or device under the name is
    // refused here rather than at the rename. A write-protected file stays
    // protected: it is refused as it would be by opening it for writing.
    if (!S_ISREG(info.st_mode) || ::access(finalPath_.c_str(), W_OK) != 0) {
      throw EFOpenError(cannotOpenMessage(target_));
    }
  }

  std::string pattern = temporaryNamePattern(finalPath_);

  int fd = -1;
  if (const int fault = injectedFault(WriteStage::Create); fault != 0) {
    errno = fault;
  } else {
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  }
  if (fd < 0) {
    throw EFOpenError(cannotOpenMessage(target_));
  }
  fd_ = fd;
  tempPath_ = pattern;
  buffer_.reserve(WriterBufferSize);
}

AtomicFileWriter::~AtomicFileWriter() {
  discard();
}

std::size_t AtomicFileWriter::read(void* /*buffer*/, std::size_t /*count*/) {
  throw EReadError(cannotReadMessage(target_));
}

std::size_t AtomicFileWriter::write(const void* buffer, std::size_t count) {
  if (fd_ < 0) {
    throw EWriteError(cannotWriteMessage(target_));
  }
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  std::size_t rest = count;
  while (rest > 0) {
    if (buffer_.empty() && rest >= WriterBufferSize) {
      writeAll(in, rest);
      break;
    }
    const std::size_t taken = std::min(rest, WriterBufferSize - buffer_.size());
    buffer_.insert(buffer_.end(), in, in + taken);
    in += taken;
    rest -= taken;
    if (buffer_.size() == WriterBufferSize) {
      flushBuffer();
    }
  }
  return count;
}

void AtomicFileWriter::writeAll(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    ssize_t put = -1;
    if (const int fault = injectedFault(WriteStage::Write); fault != 0) {
      errno = fault;
    } else {
      put = ::write(fd_, data, count);
    }
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      fail();
    }
    data += put;
    count -= static_cast<std::size_t>(put);
    written_ += put;
    size_ = std::max(size_, written_);
  }
}

void AtomicFileWriter::flushBuffer() {
  if (buffer_.empty()) {
    return;
  }
  writeAll(buffer_.data(), buffer_.size());
  buffer_.clear();
}

std::int64_t AtomicFileWriter::seek(std::int64_t offset, SeekOrigin origin) {
  const std::int64_t here = written_ + static_cast<std::int64_t>(buffer_.size());
  std::int64_t base = 0;
  switch (origin) {
    case SeekOrigin::Begin:
      base = 0;
      break;
    case SeekOrigin::Current:
      base = here;
      break;
    case SeekOrigin::End:
      // Buffered bytes end at here; without them the position may lie past
      // the end (after a seek or a cut), which does not make the file longer.
      base = buffer_.empty() ? size_ : std::max(size_, here);
      break;
  }
  const std::int64_t target = seekTarget(base, offset);
  if (target == here) {
    return here;
  }
  if (fd_ < 0) {
    throw EWriteError(cannotWriteMessage(target_));
  }
  flushBuffer();
  if (::lseek(fd_, static_cast<off_t>(target), SEEK_SET) < 0) {
    throw EStreamError(cannotWriteMessage(target_));
  }
  written_ = target;
  return target;
}

void AtomicFileWriter::setSize(std::int64_t size) {
  if (size < 0) {
    throw EStreamError(negativePositionMessage(size));
  }
  if (fd_ < 0) {
    throw EWriteError(cannotWriteMessage(target_));
  }
  flushBuffer();
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    fail();
  }
  size_ = size;
}

void AtomicFileWriter::commit() {
  if (committed_) {
    return;
  }
  if (fd_ < 0) {
    throw EWriteError(cannotWriteMessage(target_));
  }
  flushBuffer();

  struct stat old {};
  mode_t mode = 0;
  const bool replacing = ::stat(finalPath_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (replacing) {
    mode = old.st_mode & 07777;
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      // Keeping the owner is only possible for a privileged user (or for the
      // group, a member of it); otherwise the new file is the writer's own.
      [[maybe_unused]] const int ignored = ::fchown(fd_, old.st_uid, old.st_gid);
    }
  } else {
    mode = 0666 & ~currentUmask();
  }
  if (::fchmod(fd_, mode) != 0) {
    fail();
  }

  int synced = -1;
  do {
    if (const int fault = injectedFault(WriteStage::Sync); fault != 0) {
      errno = fault;
      synced = -1;
    } else {
      synced = ::fsync(fd_);
    }
  } while (synced != 0 && errno == EINTR);
  if (synced != 0) {
    fail();
  }

  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    fail();
  }

  BackupRotation backups;
  const bool backingUp = replacing && backupCount_ > 0;
  if (backingUp && !backups.make(target_, finalPath_, backupCount_, old.st_mode & 07777)) {
    fail();
  }

  int renamed = -1;
  if (const int fault = injectedFault(WriteStage::Rename); fault != 0) {
    errno = fault;
  } else {
    renamed = ::rename(tempPath_.c_str(), finalPath_.c_str());
  }
  if (renamed != 0) {
    backups.undo();
    fail();
  }
  backups.finish();
  backupMade_ = backingUp;
  tempPath_.clear();
  buffer_.clear();
  committed_ = true;

  // Make the rename itself durable. The new file is in place either way, so a
  // folder that cannot be synced is no failure of the save.
  const std::filesystem::path folder =
      finalPath_.has_parent_path() ? finalPath_.parent_path() : std::filesystem::path(".");
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
}

void AtomicFileWriter::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
  buffer_.clear();
}

void AtomicFileWriter::fail() {
  discard();
  throw EWriteError(cannotWriteMessage(target_));
}

std::string AtomicFileWriter::writeErrorMessage() const {
  return cannotWriteMessage(target_);
}

}  // namespace kestrion::foundation
