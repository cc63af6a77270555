#include "foundation/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/backup_rotation.h"
#include "foundation/large_memory.h"
#include "foundation/speed_switches.h"
#include "foundation/temporary_files.h"

namespace kestrion::foundation {

namespace {

constexpr std::size_t ReaderBufferSize = std::size_t{256} * 1024;
constexpr std::size_t WriterBufferSize = std::size_t{1024} * 1024;
// The piece readWholeFile reads at a time.
constexpr std::size_t ReadStep = std::size_t{256} * 1024;
// After this many bytes written the writer asks the system to start putting
// them on the disk, so that the sync of the commit finds little left to do.
constexpr std::int64_t WriteBackStep = std::int64_t{8} << 20;
constexpr int MaxLinkHops = 40;  // the kernel's own limit for a chain of links

ReadAllocationHook& readAllocationHookSlot() {
  static ReadAllocationHook hook;
  return hook;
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
    if (line.starts_with("Umask:")) {
      const std::size_t digits = std::min(line.find_first_not_of(" \t", 6), line.size());
      unsigned mask = 0;
      std::from_chars(line.data() + digits, line.data() + line.size(), mask, 8);
      return static_cast<mode_t>(mask);
    }
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Syncs fd (again after an interruption), the fault seam asked first for
// stage; false when the sync fails.
bool syncDescriptor(int fd, WriteStage stage) {
  int synced = -1;
  do {
    if (const int fault = injectedFault(stage); fault != 0) {
      errno = fault;
      synced = -1;
    } else {
      synced = ::fsync(fd);
    }
  } while (synced != 0 && errno == EINTR);
  return synced == 0;
}

// Syncs a folder, so that the names it changed are on the disk; false when
// it cannot be opened or synced.
bool syncFolder(const std::filesystem::path& folder) {
  const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd && syncDescriptor(fd.get(), WriteStage::FolderSync);
}

}  // namespace

// O_NONBLOCK keeps a named pipe from blocking the open; folders, devices and
// pipes are refused, since none of them is a file the program reads and some
// would never end.
FileDescriptor openRegularFile(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    throw EFOpenError(cannotOpenMessage(path));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw EFOpenError(cannotOpenMessage(path));
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) {
    ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  }
  return fd;
}

void setReadAllocationHook(ReadAllocationHook hook) {
  readAllocationHookSlot() = std::move(hook);
}

void noteReadAllocation(std::size_t size) {
  if (const ReadAllocationHook& hook = readAllocationHookSlot()) {
    hook(size);
  }
}

Bytes readWholeFile(const std::filesystem::path& path) {
  FileStamp ignored;
  return readWholeFile(path, ignored);
}

Bytes readWholeFile(const std::filesystem::path& path, FileStamp& stamp) {
  const FileDescriptor fd = openRegularFile(path);
  // Read straight into the result, sized by the file's size; a file that
  // grows meanwhile is read to its new end, one that shrinks is cut.
  stamp = FileStamp::ofDescriptor(fd.get());
  Bytes bytes;
  std::size_t size = 0;
  if (stamp.size > 0) {
    size = static_cast<std::size_t>(stamp.size);
    noteReadAllocation(size);
    ReserveLarge(bytes, size);
  }
  std::size_t done = 0;
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const bool inResult = done < size;
    if (inResult && done == bytes.size()) {
      // The result grows a step at a time (within its capacity), so that the
      // zeros of the resize are still in the cache when the read overwrites
      // them: one pass over the memory instead of two.
      bytes.resize(done + std::min(ReadStep, size - done));
    }
    std::uint8_t* target = inResult ? bytes.data() + done : chunk;
    const std::size_t room = inResult ? bytes.size() - done : sizeof chunk;
    const ssize_t got = ::read(fd.get(), target, room);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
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
  bytes.resize(done);
  return bytes;
}

// ---------------------------------------------------------------------------
// FileReader

FileReader::FileReader(const std::filesystem::path& path)
    : FileReader(path, openRegularFile(path)) {}

FileReader::FileReader(const std::filesystem::path& path, FileDescriptor fd)
    : path_(path), fd_(std::move(fd)) {
  struct stat info {};
  if (::fstat(fd_.get(), &info) == 0) {
    fileSize_ = info.st_size;
  }
  buffer_.reserve(ReaderBufferSize);
  readWindow_ = &window_;
}

FileReader::~FileReader() = default;

void FileReader::settle() {
  if (window_.next != nullptr) {
    position_ = bufferStart_ + (window_.next - buffer_.data());
    window_ = {};
  }
}

void FileReader::openWindow() {
  const std::int64_t bufferEnd = bufferStart_ + static_cast<std::int64_t>(buffer_.size());
  if (position_ >= bufferStart_ && position_ < bufferEnd) {
    window_ = {buffer_.data() + (position_ - bufferStart_), buffer_.data() + buffer_.size()};
  }
}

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

void FileReader::fill() {
  buffer_.resize(ReaderBufferSize);
  const std::int64_t got = readAt(fd_.get(), buffer_.data(), buffer_.size(), position_);
  if (got < 0) {
    buffer_.clear();
    throw EReadError(cannotReadMessage(path_));
  }
  buffer_.resize(static_cast<std::size_t>(got));
  bufferStart_ = position_;
}

std::size_t FileReader::read(void* buffer, std::size_t count) {
  settle();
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
      const std::int64_t got = readAt(fd_.get(), out + done, rest, position_);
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
  openWindow();
  return done;
}

std::size_t FileReader::write(const void* /*buffer*/, std::size_t /*count*/) {
  throw EWriteError(cannotWriteMessage(path_));
}

std::int64_t FileReader::seek(std::int64_t offset, SeekOrigin origin) {
  settle();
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
      if (::fstat(fd_.get(), &info) != 0) {
        throw EReadError(cannotReadMessage(path_));
      }
      fileSize_ = info.st_size;
      base = fileSize_;
      break;
    }
  }
  position_ = seekTarget(base, offset);
  openWindow();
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
  return foundation::backupName(target, n);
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

  TemporaryFile temporary =
      createTemporaryFileBeside(finalPath_, [] { return injectedFault(WriteStage::Create); });
  if (!temporary.fd) {
    throw EFOpenError(cannotOpenMessage(target_));
  }
  fd_ = std::move(temporary.fd);
  tempPath_ = std::move(temporary.path);
  tempRemoval_ = std::move(temporary.removal);
  removeStaleTemporaryFiles(tempPath_.parent_path());
  buffer_ = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[WriterBufferSize]);
  writeWindow_ = &window_;
  openWindow();
}

void AtomicFileWriter::settle() {
  if (window_.next != nullptr) {
    buffered_ = static_cast<std::size_t>(window_.next - buffer_.get());
    window_ = {};
  }
}

void AtomicFileWriter::openWindow() {
  if (fd_ && !committed_) {
    window_ = {buffer_.get() + buffered_, buffer_.get() + WriterBufferSize};
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  discard();
}

std::size_t AtomicFileWriter::read(void* /*buffer*/, std::size_t /*count*/) {
  throw EReadError(cannotReadMessage(target_));
}

std::size_t AtomicFileWriter::write(const void* buffer, std::size_t count) {
  settle();
  if (!fd_) {
    throw EWriteError(cannotWriteMessage(target_));
  }
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  std::size_t rest = count;
  while (rest > 0) {
    if (buffered_ == 0 && rest >= WriterBufferSize) {
      writeAll(in, rest);
      break;
    }
    const std::size_t taken = std::min(rest, WriterBufferSize - buffered_);
    std::memcpy(buffer_.get() + buffered_, in, taken);
    buffered_ += taken;
    in += taken;
    rest -= taken;
    if (buffered_ == WriterBufferSize) {
      flushBuffer();
    }
  }
  openWindow();
  return count;
}

void AtomicFileWriter::writeAll(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    ssize_t put = -1;
    if (const int fault = injectedFault(WriteStage::Write); fault != 0) {
      errno = fault;
    } else {
      put = ::write(fd_.get(), data, count);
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
    unsubmitted_ += put;
  }
#if defined(SYNC_FILE_RANGE_WRITE)
  static const bool writeBack = !TechniqueOff("write-back");
  if (writeBack && unsubmitted_ >= WriteBackStep) {
    // Only a start: errors show at the sync of the commit, which waits for
    // every byte. Pages already on their way are left alone. (Emscripten's
    // file systems have no write-back to start.)
#if !defined(__EMSCRIPTEN__)
    ::sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    unsubmitted_ = 0;
  }
#endif
}

void AtomicFileWriter::flushBuffer() {
  if (buffered_ == 0) {
    return;
  }
  writeAll(buffer_.get(), buffered_);
  buffered_ = 0;
}

std::int64_t AtomicFileWriter::seek(std::int64_t offset, SeekOrigin origin) {
  settle();
  const std::int64_t here = written_ + static_cast<std::int64_t>(buffered_);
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
      base = buffered_ == 0 ? size_ : std::max(size_, here);
      break;
  }
  const std::int64_t target = seekTarget(base, offset);
  if (target == here) {
    openWindow();
    return here;
  }
  if (!fd_) {
    throw EWriteError(cannotWriteMessage(target_));
  }
  flushBuffer();
  if (::lseek(fd_.get(), static_cast<off_t>(target), SEEK_SET) < 0) {
    throw EStreamError(cannotWriteMessage(target_));
  }
  written_ = target;
  openWindow();
  return target;
}

void AtomicFileWriter::setSize(std::int64_t size) {
  if (size < 0) {
    throw EStreamError(negativePositionMessage(size));
  }
  settle();
  if (!fd_) {
    throw EWriteError(cannotWriteMessage(target_));
  }
  flushBuffer();
  if (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0) {
    fail();
  }
  size_ = size;
  openWindow();
}

void AtomicFileWriter::commit() {
  settle();
  if (committed_) {
    return;
  }
  if (!fd_) {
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
      [[maybe_unused]] const int ignored = ::fchown(fd_.get(), old.st_uid, old.st_gid);
    }
  } else {
    mode = 0666 & ~currentUmask();
  }
  if (::fchmod(fd_.get(), mode) != 0) {
    fail();
  }

  if (!syncDescriptor(fd_.get(), WriteStage::Sync)) {
    fail();
  }

  // The written file is closed (a late write error shows here), while a
  // second descriptor keeps its lock until the rename, so that no other save
  // takes it for a leftover meanwhile. Emscripten's locks hold nothing (no
  // file is taken for a leftover there), and its duplicate of a descriptor
  // opens the file anew with the flags that made it, which O_EXCL refuses.
  FileDescriptor lock;
#if !defined(__EMSCRIPTEN__)
  lock.reset(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
  if (!lock) {
    fail();
  }
#endif
  if (fd_.close() != 0) {
    fail();
  }

  BackupRotation backups([] { return injectedFault(WriteStage::Backup); });
  const bool backingUp = replacing && backupCount_ > 0;
  if (backingUp && !backups.prepare(target_, finalPath_, backupCount_, old.st_mode & 07777)) {
    fail();
  }
  if (!renameIntoPlace(backups, backingUp)) {
    throw EWriteError(cannotWriteMessage(target_));
  }
  backupMade_ = backingUp && backups.made();
  backupSkipped_ = backups.skipped();
  if (!backupSkipped_.empty()) {
    backupNotice_ = backups.skippedNotAFile() ? backupNotAFileMessage(backupSkipped_)
                                              : backupImpossibleMessage(backupSkipped_);
  }
  buffered_ = 0;

  // Make the rename itself durable (and the backups', where they lie in
  // another folder). The new file is in place whatever happens here, but a
  // save is not done while its rename may still be lost.
  const std::filesystem::path folder = folderOf(finalPath_);
  const std::filesystem::path backupFolder = folderOf(target_);
  bool folderSynced = syncFolder(folder);
  std::error_code error;
  if (folderSynced && backupMade_ && !std::filesystem::equivalent(folder, backupFolder, error)) {
    folderSynced = syncFolder(backupFolder);
  }
  if (!folderSynced) {
    throw EWrittenNotSynced(writtenNotSyncedMessage(target_));
  }
}

// The backups' rotation and the rename, as one stretch that no interrupt cuts
// in two. An interrupt that came meanwhile is met before the rename: the save
// gives up and puts everything back, and the interrupt then finds the folder
// as it was. False, with the temporary file removed, when the rename did not
// happen.
bool AtomicFileWriter::renameIntoPlace(BackupRotation& backups, bool backingUp) {
  const InterruptsDeferred deferred;
  bool done = deferred.entered() && (!backingUp || backups.make());
  if (done) {
    int fault = injectedFault(WriteStage::Rename);
    if (fault == 0 && InterruptsDeferred::interruptWaiting()) {
      fault = EINTR;
    }
    done = fault == 0 && ::rename(tempPath_.c_str(), finalPath_.c_str()) == 0;
  }
  if (!done) {
    backups.undo();
    discard();
    return false;
  }
  backups.finish();
  tempRemoval_.release();
  tempPath_.clear();
  committed_ = true;
  return true;
}

void AtomicFileWriter::discard() {
  window_ = {};
  fd_.reset();
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempRemoval_.release();
    tempPath_.clear();
  }
  buffered_ = 0;
}

void AtomicFileWriter::fail() {
  discard();
  throw EWriteError(cannotWriteMessage(target_));
}

std::string AtomicFileWriter::writeErrorMessage() const {
  return cannotWriteMessage(target_);
}

}  // namespace kestrion::foundation
