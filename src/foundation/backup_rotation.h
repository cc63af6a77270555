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
// The atomic writer (file_stream.h) runs a rotation once the new file is
// complete and synced, just before its rename; when the rename fails, undo()
// puts every backup back as it was. A BackupRotation owns nothing but the
// record of the steps it made; its owner calls finish() or undo() once.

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
  /// Asked before each step (parking the oldest backup, moving a backup on,
  /// keeping the old file); a non-zero errno value makes that step fail as if
  /// the system had returned it. The fault seam of the tests.
  using FaultCheck = std::function<int()>;

  explicit BackupRotation(FaultCheck fault = {}) : fault_(std::move(fault)) {}

  /// Makes the backups of original (the file to be replaced, with its links
  /// resolved) under the names of base, count of them, a copy getting mode.
  /// False, with every step undone, when one fails (errno tells why). Names
  /// that cannot exist in the folder (longer than its file system allows) are
  /// no failure: the rotation keeps only the backups before the first of them
  /// (none when TARGET.bak is too long), and skipped() names it.
  bool make(const std::filesystem::path& base, const std::filesystem::path& original, int count,
            mode_t mode);
  /// The first backup name that could not be used; empty when none.
  const std::filesystem::path& skipped() const { return skipped_; }
  /// True when make() kept the old file as a backup.
  bool made() const { return made_; }
  /// Reverses every step in the opposite order: the new first backup goes,
  /// the others move back, the oldest comes back from where it was parked.
  void undo();
  /// The save succeeded: the parked oldest backup goes for good.
  void finish();

 private:
  bool faultInjected() const;
  bool move(const std::filesystem::path& from, const std::filesystem::path& to);
  bool park(const std::filesystem::path& path);
  bool keep(const std::filesystem::path& original, const std::filesystem::path& backup,
            mode_t mode) const;

  FaultCheck fault_;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moves_;  // from, to
  std::filesystem::path parked_;   // the oldest backup under its temporary name
  std::filesystem::path created_;  // the new first backup
  std::filesystem::path skipped_;
  bool made_ = false;
  // The parked oldest backup stays open and locked, so that no other save
  // takes it for a leftover temporary file while it is parked.
  FileDescriptor parkedFd_;
};

}  // namespace kestrion::foundation
