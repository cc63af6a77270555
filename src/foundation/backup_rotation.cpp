#include "foundation/backup_rotation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/file_descriptor.h"

namespace kestrion::foundation {

namespace {

bool anythingAt(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Writes all count bytes; false on an output error.
bool writeAll(int fd, const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, data, count);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    data += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

// Copies the whole of original into out and gives it mode, synced; false on
// an error (errno tells which).
bool copyInto(const std::filesystem::path& original, int out, mode_t mode) {
  const FileDescriptor in(::open(original.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) {
    return false;
  }
  std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
  for (;;) {
    const ssize_t got = ::read(in.get(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      break;
    }
    if (!writeAll(out, chunk.data(), static_cast<std::size_t>(got))) {
      return false;
    }
  }
  return ::fchmod(out, mode) == 0 && ::fsync(out) == 0;
}

// A copy of original under backup (which must not exist yet), with mode,
// synced. No file remains under backup when it fails.
bool copyFile(const std::filesystem::path& original, const std::filesystem::path& backup,
              mode_t mode) {
  FileDescriptor out(::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out) {
    return false;
  }
  bool ok = copyInto(original, out.get(), mode);
  ok = out.close() == 0 && ok;
  if (!ok) {
    const int error = errno;
    ::unlink(backup.c_str());
    errno = error;
  }
  return ok;
}

// Renames from to to unless something is there already (EEXIST).
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
#endif
  // A file system that cannot refuse by itself: the name is looked at first
  // (under the folder's lock, so no other save puts anything there).
  if (anythingAt(to)) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Whether a hard link from original into folder can be made: the same file
// system, and the same mount of it (no link crosses mounts). A file system
// that has no links at all shows only when the link fails.
bool linkReaches(const std::filesystem::path& original, const std::filesystem::path& folder) {
#if defined(STATX_MNT_ID)
  struct statx fileMount {};
  struct statx folderMount {};
  if (::statx(AT_FDCWD, original.c_str(), 0, STATX_MNT_ID, &fileMount) == 0 &&
      ::statx(AT_FDCWD, folder.c_str(), 0, STATX_MNT_ID, &folderMount) == 0 &&
      (fileMount.stx_mask & folderMount.stx_mask & STATX_MNT_ID) != 0) {
    return fileMount.stx_mnt_id == folderMount.stx_mnt_id;
  }
#endif
  struct stat file {};
  struct stat there {};
  return ::stat(original.c_str(), &file) == 0 && ::stat(folder.c_str(), &there) == 0 &&
         file.st_dev == there.st_dev;
}

// The folder, locked (flock) against the rotations of other saves; nothing
// when it cannot be opened or locked (a file system without locks), and the
// rotation then goes on without.
FileDescriptor lockFolder(const std::filesystem::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  while (fd && ::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      fd.reset();
    }
  }
  return fd;
}

}  // namespace

std::filesystem::path backupName(const std::filesystem::path& target, int n) {
  std::string name = target.native() + ".bak";
  if (n > 1) {
    name += std::to_string(n);
  }
  return name;
}

BackupRotation::~BackupRotation() {
  release();
}

// The chain ends before the first name that cannot exist in the folder (too
// long for it: the names grow with their number, so every later one is too)
// or that holds anything but a regular file or a link to one.
int BackupRotation::chainLength(int count) {
  for (int n = 1; n <= count; ++n) {
    const std::filesystem::path name = backupName(base_, n);
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) {
      if (errno == ENAMETOOLONG) {
        skipped_ = name;
        return n - 1;
      }
      continue;
    }
    struct stat named {};
    const bool file =
        S_ISREG(info.st_mode) ||
        (S_ISLNK(info.st_mode) && ::stat(name.c_str(), &named) == 0 && S_ISREG(named.st_mode));
    if (!file) {
      skipped_ = name;
      skippedNotAFile_ = true;
      return n - 1;
    }
  }
  return count;
}

bool BackupRotation::prepare(const std::filesystem::path& base,
                             const std::filesystem::path& original, int count, mode_t mode) {
  base_ = base;
  original_ = original;
  mode_ = mode;
  folderLock_ = lockFolder(folderOf(base));
  count_ = chainLength(count);
  if (count_ == 0) {
    return true;
  }
  if (faultInjected()) {
    return false;
  }
  const std::filesystem::path first = backupName(base, 1);
  if (linkReaches(original, folderOf(first))) {
    return true;
  }
  // The copy is made now, so that the stretch of make() and the rename only
  // renames, and an interrupt never waits for a copy.
  copy_ = createTemporaryFileBeside(first);
  if (!copy_.fd) {
    return false;
  }
  if (!copyInto(original, copy_.fd.get(), mode)) {
    const int error = errno;
    release();
    errno = error;
    return false;
  }
  return true;
}

bool BackupRotation::make() {
  if (count_ == 0) {
    return true;
  }
  const std::filesystem::path oldest = backupName(base_, count_);
  if (anythingAt(oldest)) {
    // The oldest backup is parked under a name of its own rather than
    // overwritten, so a failed save can bring it back.
    if (!park(oldest)) {
      undo();
      return false;
    }
  }
  for (int n = count_ - 1; n >= 1; --n) {
    const std::filesystem::path from = backupName(base_, n);
    if (anythingAt(from) && !move(from, backupName(base_, n + 1))) {
      undo();
      return false;
    }
  }
  const std::filesystem::path first = backupName(base_, 1);
  if (!keep(first)) {
    undo();
    return false;
  }
  created_ = first;
  made_ = true;
  return true;
}

void BackupRotation::undo() {
  const int error = errno;
  if (!created_.empty()) {
    ::unlink(created_.c_str());
    created_.clear();
  }
  for (auto step = moves_.rbegin(); step != moves_.rend(); ++step) {
    ::rename(step->second.c_str(), step->first.c_str());
  }
  moves_.clear();
  parked_.clear();
  made_ = false;
  release();
  errno = error;
}

void BackupRotation::finish() {
  if (!parked_.empty()) {
    ::unlink(parked_.c_str());
  }
  moves_.clear();
  parked_.clear();
  created_.clear();
  release();
}

// Lets go of what the rotation holds: the parked backup's lock, a copy that
// never got its backup name, and the folder's lock.
void BackupRotation::release() {
  parkedFd_.reset();
  if (copy_.fd) {
    ::unlink(copy_.path.c_str());
    copy_ = {};
  }
  folderLock_.reset();
}

bool BackupRotation::faultInjected() const {
  if (const int fault = fault_ ? fault_() : 0; fault != 0) {
    errno = fault;
    return true;
  }
  return false;
}

bool BackupRotation::move(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (faultInjected() || ::rename(from.c_str(), to.c_str()) != 0) {
    return false;
  }
  moves_.emplace_back(from, to);
  return true;
}

// Moves path over a fresh empty file of a unique name in its folder.
bool BackupRotation::park(const std::filesystem::path& path) {
  if (faultInjected()) {
    return false;
  }
  // Locked before it takes a temporary name, so that no other save takes it
  // for a leftover (a link is never taken for one).
  FileDescriptor held(
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (held) {
    ::flock(held.get(), LOCK_EX | LOCK_NB);
  }
  TemporaryFile place = createTemporaryFileBeside(path);
  if (!place.fd) {
    return false;
  }
  if (!move(path, place.path)) {
    ::unlink(place.path.c_str());
    return false;
  }
  // A parked backup is no leftover: no interrupt removes it (none comes
  // before the rotation is finished or undone).
  place.removal.release();
  parkedFd_ = std::move(held);
  parked_ = place.path;
  return true;
}

// The old file under its backup name: the copy prepared, else a hard link
// (the old file stays in place and unchanged), else (a file system without
// links) a copy made now.
bool BackupRotation::keep(const std::filesystem::path& backup) {
  if (faultInjected()) {
    return false;
  }
  if (copy_.fd) {
    if (!renameNoReplace(copy_.path, backup)) {
      return false;
    }
    copy_.removal.release();
    copy_ = {};
    return true;
  }
  if (::link(original_.c_str(), backup.c_str()) == 0) {
    return true;
  }
  if (errno == EEXIST) {
    return false;
  }
  return copyFile(original_, backup, mode_);
}

}  // namespace kestrion::foundation
