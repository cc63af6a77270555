#pragma once
// The backups a save keeps of the file it replaces, and their rotation.
//
// On disk, beside the saved file TARGET (the name as the user gave it, so the
// backups of a file that a link names lie next to the link): TARGET.bak is the
// newest backup, TARGET.bak2 ... TARGET.bakN the older ones, N the count. A
// rotation moves every backup one place on (the oldest beyond N is dropped)
// and keeps the file about to be replaced as TARGET.bak: a hard link to it
// where the file system allows one, so the file itself stays in place and
// unchanged until the save renames the new file over it, else a copy.
//
// The chain of backups holds only regular files and links to them. It ends
// before the first name that holds anything else (a folder, a pipe, a link to
// no file), which stays where it is, and before the first name too long for
// the folder; skipped() names it, and the save goes on without the backups
// from there on.
//
// The atomic writer (file_stream.h) runs a rotation once the new file is
// complete and synced: prepare() first (it may copy, which takes time), then
// make() and the writer's rename as one stretch that no interrupt cuts in two
// (temporary_files.h); when the rename fails or an interrupt waits, undo()
// puts every backup back as it was. From prepare() to finish() or undo() the
// rotation holds a lock on the backups' folder, so that two saves into one
// folder rotate one after the other. A BackupRotation owns nothing but the
// record of the steps it made, the lock and a prepared copy; its owner calls
// finish() or undo() once.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/file_descriptor.h"

namespace kestrion::foundation {

/// The name of the n-th backup (1-based) of target: TARGET.bak for 1,
/// TARGET.bak2 and so on after it.
std::filesystem::path backupName(const std::filesystem::path& target, int n);

class BackupRotation {
 public:
  /// Asked before each step (preparing the backup of the old file, parking
  /// the oldest backup, moving a backup on, keeping the old file); a non-zero
  /// errno value makes that step fail as if the system had returned it. The
  /// fault seam of the tests.
  using FaultCheck = std::function<int()>;

  explicit BackupRotation(FaultCheck fault = {}) : fault_(std::move(fault)) {}
  ~BackupRotation();
  BackupRotation(const BackupRotation&) = delete;
  BackupRotation& operator=(const BackupRotation&) = delete;

  /// The first part, before the stretch: locks the backups' folder, finds
  /// how far the chain of the backup names of base reaches (count of them at
  /// most), and, where original (the file to be replaced, with its links
  /// resolved) cannot be kept as a hard link beside them (it lies on another
  /// file system, or this one has no links), copies it there under a
  /// temporary name, with mode and synced. False when the copy fails (errno
  /// tells why); nothing of it remains then.
  bool prepare(const std::filesystem::path& base, const std::filesystem::path& original, int count,
               mode_t mode);
  /// The second part, in the stretch: moves every backup of the chain one
  /// place on, the oldest parked under a temporary name, and keeps the old
  /// file as TARGET.bak. False, with every step undone, when one fails
  /// (errno tells why).
  bool make();
  /// The first backup name of the chain that could not be used; empty when
  /// none.
  const std::filesystem::path& skipped() const { return skipped_; }
  /// True when the name skipped() holds something other than a file; false
  /// when the name is too long for the folder.
  bool skippedNotAFile() const { return skippedNotAFile_; }
  /// True when make() kept the old file as a backup.
  bool made() const { return made_; }
  /// Reverses every step in the opposite order: the new first backup goes,
  /// the others move back, the oldest comes back from where it was parked.
  void undo();
  /// The save succeeded: the parked oldest backup goes for good.
  void finish();

 private:
  int chainLength(int count);
  bool faultInjected() const;
  bool move(const std::filesystem::path& from, const std::filesystem::path& to);
  bool park(const std::filesystem::path& path);
  bool keep(const std::filesystem::path& backup);
  void release();

  FaultCheck fault_;
  std::filesystem::path base_;
  std::filesystem::path original_;
  int count_ = 0;
  mode_t mode_ = 0;
  FileDescriptor folderLock_;
  TemporaryFile copy_;  // the prepared copy of the old file, while it has its temporary name
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moves_;  // from, to
  std::filesystem::path parked_;   // the oldest backup under its temporary name
  std::filesystem::path created_;  // the new first backup
  std::filesystem::path skipped_;
  bool skippedNotAFile_ = false;
  bool made_ = false;
  // The parked oldest backup stays open and locked, so that no other save
  // takes it for a leftover temporary file while it is parked.
  FileDescriptor parkedFd_;
};

}  // namespace kestrion::foundation
