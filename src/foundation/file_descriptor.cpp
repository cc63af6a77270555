#include "foundation/file_descriptor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kestrion::foundation {

namespace {

// Longest part of the target's name kept in the temporary name, so that the
// prefix and suffix still fit into a file name of 255 bytes.
constexpr std::size_t TempNameStemLimit = 200;
// A file removed as a leftover between its creation and its lock is made
// anew; more than a few such losses in a row mean something else is wrong.
constexpr int TempFileAttempts = 8;

// Locks the new file; false when it was removed as a leftover before the
// lock was had (it has no name any more).
bool lockNewFile(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      return true;  // no locks on this file system: nothing takes it for a leftover either
    }
  }
  struct stat info {};
  return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    reset(other.release());
  }
  return *this;
}

int FileDescriptor::release() noexcept {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void FileDescriptor::reset(int fd) noexcept {
  if (fd_ >= 0 && fd_ != fd) {
    // The descriptor is gone whatever close reports (also after EINTR on
    // Linux), so it is never closed a second time.
    ::close(fd_);
  }
  fd_ = fd;
}

int FileDescriptor::close() noexcept {
  const int fd = release();
  return fd >= 0 ? ::close(fd) : 0;
}

TemporaryFile createTemporaryFileBeside(const std::filesystem::path& path,
                                        const std::function<int()>& madeCheck) {
  std::string stem = path.filename().string();
  if (stem.size() > TempNameStemLimit) {
    stem.resize(TempNameStemLimit);
  }
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string pattern = (folder / ("." + stem + ".kestrion-XXXXXX")).string();
  // An interrupt between the creation and the record would leave the file.
  const InterruptsDeferred deferred;
  if (!deferred.entered()) {
    errno = EINTR;
    return {};
  }
  for (int attempt = 0; attempt < TempFileAttempts; ++attempt) {
    std::string name = pattern;
    FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd) {
      return {};
    }
    if (!lockNewFile(fd.get())) {
      continue;
    }
    if (const int fault = madeCheck ? madeCheck() : 0; fault != 0) {
      ::unlink(name.c_str());
      errno = fault;
      return {};
    }
    TemporaryFile file;
    file.removal = RemovalOnInterrupt(name);
    file.fd = std::move(fd);
    file.path = std::move(name);
    return file;
  }
  errno = EEXIST;
  return {};
}

}  // namespace kestrion::foundation
