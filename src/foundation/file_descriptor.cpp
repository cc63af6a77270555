#include "foundation/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kestrion::foundation {

namespace {

// Longest part of the target's name kept in the temporary name, so that the
// prefix and suffix still fit into a file name of 255 bytes.
constexpr std::size_t TempNameStemLimit = 200;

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

TemporaryFile createTemporaryFileBeside(const std::filesystem::path& path) {
  std::string stem = path.filename().string();
  if (stem.size() > TempNameStemLimit) {
    stem.resize(TempNameStemLimit);
  }
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string pattern = (folder / ("." + stem + ".kestrion-XXXXXX")).string();
  TemporaryFile file;
  file.fd.reset(::mkostemp(pattern.data(), O_CLOEXEC));
  if (file.fd) {
    file.path = std::move(pattern);
  }
  return file;
}

}  // namespace kestrion::foundation
