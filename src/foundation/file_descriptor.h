#pragma once
// FileDescriptor: the one owner of an open file descriptor of the system.
//
// Every file the program opens at the system level (the whole-file reader,
// the buffered reader, the atomic writer and its temporary file, the copy of a
// backup) is held by one of these, so that no path out of a function, also an
// error raised half-way (a failed allocation among them), can leave a
// descriptor open. The object owns the descriptor it was given until it is
// destroyed, reset, closed or released; it is moved, never copied.

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/temporary_files.h"

namespace kestrion::foundation {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  /// Takes over fd (a negative value holds nothing).
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }
  explicit operator bool() const noexcept { return valid(); }

  /// Gives up ownership without closing; the caller closes what it gets.
  int release() noexcept;
  /// Closes the descriptor held (if any) and takes over fd.
  void reset(int fd = -1) noexcept;
  /// Closes the descriptor held and reports how: 0, or -1 with errno set
  /// (where the close of a written file reports a late write error). Holds
  /// nothing afterwards, also when the close failed. 0 when nothing was held.
  int close() noexcept;

 private:
  int fd_ = -1;
};

/// A new, empty file of a unique hidden name beside path, in path's folder:
/// ".NAME.kestrion-XXXXXX", NAME the file name of path cut to 200 bytes so
/// that the whole name fits into 255 bytes. Opened for reading and writing,
/// mode 0600, closed on exec, and locked (flock, exclusive) for as long as fd
/// stays open, so that no other save takes it for a leftover
/// (temporary_files.h). It is removed when the process is interrupted for as
/// long as removal is held; whoever renames or removes the file releases it.
/// Made and recorded as one stretch that no interrupt cuts in two.
///
/// madeCheck, when given, is asked once the file exists, before it is
/// recorded: a non-zero errno value makes the creation fail as if the system
/// had returned it, and the file goes again. The fault seam of the tests.
struct TemporaryFile {
  FileDescriptor fd;  // not valid when the file could not be made (errno tells why)
  std::filesystem::path path;
  RemovalOnInterrupt removal;
};
TemporaryFile createTemporaryFileBeside(const std::filesystem::path& path,
                                        const std::function<int()>& madeCheck = {});

}  // namespace kestrion::foundation
