#include "foundation/backup_rotation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "foundation/file_descriptor.h"

namespace kestrion::foundation {

namespace {

bool anythingAt(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// False when the file system cannot hold a file of that name at all.
bool nameCanExist(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 || errno != ENAMETOOLONG;
}

// How many of the first count backup names of base can exist: the names grow
// with their number, so those that can form an unbroken start.
int possibleCount(const std::filesystem::path& base, int count) {
  for (int n = 1; n <= count; ++n) {
    if (!nameCanExist(backupName(base, n))) {
      return n - 1;
    }
  }
  return count;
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

// A copy of original under backup (which must not exist yet), with mode,
// synced. No file remains under backup when it fails.
bool copyFile(const std::filesystem::path& original, const std::filesystem::path& backup,
              mode_t mode) {
  const FileDescriptor in(::open(original.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) {
    return false;
  }
  FileDescriptor out(::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out) {
    return false;
  }
  bool ok = true;
  std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
  for (;;) {
    const ssize_t got = ::read(in.get(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (!writeAll(out.get(), chunk.data(), static_cast<std::size_t>(got))) {
      ok = false;
      break;
    }
  }
  ok = ok && ::fchmod(out.get(), mode) == 0 && ::fsync(out.get()) == 0;
  ok = out.close() == 0 && ok;
  if (!ok) {
    ::unlink(backup.c_str());
  }
  return ok;
}

}  // namespace

std::filesystem::path backupName(const std::filesystem::path& target, int n) {
  std::string name = target.native() + ".bak";
  if (n > 1) {
    name += std::to_string(n);
  }
  return name;
}

bool BackupRotation::make(const std::filesystem::path& base, const std::filesystem::path& original,
                          int count, mode_t mode) {
  if (const int possible = possibleCount(base, count); possible < count) {
    skipped_ = backupName(base, possible + 1);
    count = possible;
  }
  if (count == 0) {
    return true;
  }
  const std::filesystem::path oldest = backupName(base, count);
  if (anythingAt(oldest)) {
    // The oldest backup is parked under a name of its own rather than
    // overwritten, so a failed save can bring it back.
    if (!park(oldest)) {
      undo();
      return false;
    }
  }
  for (int n = count - 1; n >= 1; --n) {
    const std::filesystem::path from = backupName(base, n);
    if (anythingAt(from) && !move(from, backupName(base, n + 1))) {
      undo();
      return false;
    }
  }
  const std::filesystem::path first = backupName(base, 1);
  if (!keep(original, first, mode)) {
    undo();
    return false;
  }
  created_ = first;
  made_ = true;
  return true;
}

void BackupRotation::undo() {
  if (!created_.empty()) {
    ::unlink(created_.c_str());
    created_.clear();
  }
  for (auto step = moves_.rbegin(); step != moves_.rend(); ++step) {
    ::rename(step->second.c_str(), step->first.c_str());
  }
  moves_.clear();
  parked_.clear();
  parkedFd_.reset();
  made_ = false;
}

void BackupRotation::finish() {
  if (!parked_.empty()) {
    ::unlink(parked_.c_str());
  }
  moves_.clear();
  parked_.clear();
  parkedFd_.reset();
  created_.clear();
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
  TemporaryFile place = createTemporaryFileBeside(path);
  if (!place.fd) {
    return false;
  }
  // A parked backup is kept on an interrupt: it is no leftover.
  place.removal.release();
  place.fd.reset();
  if (!move(path, place.path)) {
    ::unlink(place.path.c_str());
    return false;
  }
  // Locked under its parked name, so that no other save takes it for a
  // leftover temporary file.
  parkedFd_.reset(::open(place.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (parkedFd_) {
    ::flock(parkedFd_.get(), LOCK_EX | LOCK_NB);
  }
  parked_ = place.path;
  return true;
}

// The old file under its backup name: a hard link where the file system
// allows one (the old file stays in place and unchanged), else a copy.
bool BackupRotation::keep(const std::filesystem::path& original,
                          const std::filesystem::path& backup, mode_t mode) const {
  if (faultInjected()) {
    return false;
  }
  if (::link(original.c_str(), backup.c_str()) == 0) {
    return true;
  }
  if (errno == EEXIST) {
    return false;
  }
  return copyFile(original, backup, mode);
}

}  // namespace kestrion::foundation
