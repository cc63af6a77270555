#pragma once
// The temporary files of a save, and what becomes of them when the save does
// not end normally.
//
// A save writes into ".NAME.kestrion-XXXXXX" beside its target
// (createTemporaryFileBeside, file_descriptor.h). Two things keep such files
// from piling up:
//
//  - While a temporary file is held, it is recorded for removal on an
//    interrupt (RemovalOnInterrupt): SIGINT, SIGTERM or SIGHUP removes every
//    recorded file and then ends the process by the signal's default action.
//    The handler is installed the first time a file is recorded, and only for
//    a signal whose action is still the default (a signal the program ignores,
//    or handles itself, is left alone). It uses nothing but the system calls
//    unlink and raise on memory set aside beforehand, so it may run at any
//    moment.
//  - A holder keeps an exclusive lock (flock) on its temporary file for as
//    long as the file is open. A temporary file of this naming that nobody
//    holds locked is a leftover of a process that was killed (SIGKILL, a power
//    cut); removeStaleTemporaryFiles removes such files of the user's own
//    before a save writes into their folder.

#include <signal.h>

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace kestrion::foundation {

/// Records a path for removal when the process is interrupted, until the
/// record is released or destroyed. Moved, never copied. A path too long for
/// the space set aside, or more files than there are places for, are simply
/// not recorded (the next save into the folder removes what is left).
class RemovalOnInterrupt {
 public:
  RemovalOnInterrupt() = default;
  explicit RemovalOnInterrupt(const std::filesystem::path& path);
  ~RemovalOnInterrupt() { release(); }
  RemovalOnInterrupt(RemovalOnInterrupt&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  RemovalOnInterrupt& operator=(RemovalOnInterrupt&& other) noexcept;
  RemovalOnInterrupt(const RemovalOnInterrupt&) = delete;
  RemovalOnInterrupt& operator=(const RemovalOnInterrupt&) = delete;

  /// The path is no longer removed on an interrupt (it was renamed or removed).
  void release() noexcept;
  bool recorded() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

/// Blocks SIGINT, SIGTERM and SIGHUP for the calling thread while it lives,
/// so that a temporary file is created and recorded as one step.
class InterruptsBlocked {
 public:
  InterruptsBlocked();
  ~InterruptsBlocked();
  InterruptsBlocked(const InterruptsBlocked&) = delete;
  InterruptsBlocked& operator=(const InterruptsBlocked&) = delete;

 private:
  sigset_t saved_{};  // the mask before
};

/// True for a file name of the temporary files: ".", a name, ".kestrion-" and
/// six letters or digits.
bool isTemporaryFileName(std::string_view name);

/// Removes, in folder, every regular file of the temporary naming that belongs
/// to this user and that no process holds locked. Returns how many went.
/// Errors are ignored: a file that cannot be examined stays.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace kestrion::foundation
