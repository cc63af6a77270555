#pragma once
// The temporary files of a save, and what becomes of them when the save does
// not end normally.
//
// A save writes into ".NAME.kestrion-XXXXXX" beside its target
// (createTemporaryFileBeside, file_descriptor.h). Three things keep such
// files from piling up and keep a signal from cutting a save in two:
//
//  - While a temporary file is held, it is recorded for removal on an
//    interrupt (RemovalOnInterrupt): SIGINT, SIGTERM or SIGHUP removes every
//    recorded file and then ends the process by the signal's default action.
//    The handler is installed before the first temporary file is made, and
//    only for a signal whose action is still the default (a signal the
//    program ignores, or handles itself, is left alone). It uses nothing but
//    the system calls unlink, sigaction and kill and atomic memory set aside
//    beforehand, so it may run at any moment, on any thread.
//  - The steps that must not be cut in two (making a temporary file and
//    recording it; moving the backups on and renaming the new file into
//    place) run as one stretch (InterruptsDeferred). An interrupt that comes
//    meanwhile, on whichever thread, waits until the last stretch ends and
//    then takes effect as above; a stretch may ask whether one is waiting, to
//    give up and put back what it did. No thread ends the process by an
//    interrupt while a temporary file of ours exists unrecorded.
//  - A holder keeps an exclusive lock (flock) on its temporary file until it
//    is renamed or removed. A temporary file of this naming that nobody holds
//    locked is a leftover of a process that was killed (SIGKILL, a power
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

/// A stretch of steps that an interrupt (SIGINT, SIGTERM, SIGHUP) must not
/// cut in two. While it lives, the interrupts are blocked for the calling
/// thread, and one taken by another thread waits: when the last stretch of
/// the process ends, the recorded files are removed and the process ends by
/// that interrupt. Stretches may nest and run on several threads at once.
/// Installs the interrupt handler first (see above), so it is in place
/// before the stretch makes any file.
class InterruptsDeferred {
 public:
  InterruptsDeferred();
  ~InterruptsDeferred();
  InterruptsDeferred(const InterruptsDeferred&) = delete;
  InterruptsDeferred& operator=(const InterruptsDeferred&) = delete;

  /// False when the process is already ending by an interrupt: the stretch
  /// must make nothing (the process is gone in a moment).
  bool entered() const { return entered_; }
  /// True when an interrupt is waiting for the stretches to end: a stretch
  /// that has not yet done its decisive step gives up and puts back what it
  /// did, so that the interrupt finds everything as it was.
  static bool interruptWaiting();

 private:
  sigset_t saved_{};  // the calling thread's mask before
  bool entered_ = false;
};

/// Lets a write beyond the process's file size limit (RLIMIT_FSIZE, as
/// `ulimit -f` sets it) fail with EFBIG, which the writer reports as a write
/// error, instead of ending the process by SIGXFSZ. For the programs' main.
void ignoreFileSizeSignal();

/// True for a file name of the temporary files: ".", a name, ".kestrion-" and
/// six letters or digits.
bool isTemporaryFileName(std::string_view name);

/// Removes, in folder, every regular file of the temporary naming that belongs
/// to this user and that no process holds locked. Returns how many went.
/// Errors are ignored: a file that cannot be examined stays.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace kestrion::foundation
