#pragma once
// File streams: a buffered reader, and an atomic writer that never leaves a
// partly written file behind. Each holds its open file in a FileDescriptor
// (file_descriptor.h); the writer keeps its backups with a BackupRotation
// (backup_rotation.h).

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundation/byte_stream.h"
#include "foundation/file_descriptor.h"
#include "foundation/file_stamp.h"

namespace kestrion::foundation {

class BackupRotation;

/// Opens a regular file for reading. The open itself never blocks (a named
/// pipe, which would wait for a writer, is opened without waiting); folders,
/// devices, pipes and sockets are refused with EFOpenError ("Die Datei FILE
/// kann nicht geöffnet werden.").
FileDescriptor openRegularFile(const std::filesystem::path& path);

/// Reads a whole file into memory. Raises EFOpenError when the file cannot be
/// opened (also when it is a folder or any other thing than a regular file)
/// and EReadError when it cannot be read to its end. The memory for the bytes
/// is asked for at once, by the size the file has when it is opened.
Bytes readWholeFile(const std::filesystem::path& path);
/// The same, and stamp becomes the file's size and modification time as they
/// were when it was opened (without a hash: ContentHash::of the bytes gives
/// it, where it is wanted).
Bytes readWholeFile(const std::filesystem::path& path, FileStamp& stamp);

/// Fault seam for tests: called by readWholeFile, and by every other read that
/// sizes its memory by the file (noteReadAllocation), with the number of bytes
/// about to be allocated; it may raise (std::bad_alloc) as a failing
/// allocation would. Pass nullptr to remove it.
using ReadAllocationHook = std::function<void(std::size_t)>;
void setReadAllocationHook(ReadAllocationHook hook);
/// Calls the seam, if set, for size bytes about to be allocated.
void noteReadAllocation(std::size_t size);

/// Reads up to count bytes of fd at offset into buffer (pread, again after an
/// interruption); fewer only at the end of the file. Returns the number read,
/// or -1 on an input error.
std::int64_t readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset);

/// A read-only, buffered file stream over a regular file. Reads go through a
/// buffer of 256 KiB; a read at the end of the file delivers what is there.
/// Writing raises EWriteError, resizing EStreamError; an input error raises
/// EReadError ("Die Datei FILE kann nicht gelesen werden."). The bytes of
/// the buffer ahead of the position are lent to takeBuffered.
class FileReader final : public TStream {
 public:
  /// Raises EFOpenError ("Die Datei FILE kann nicht geöffnet werden."), also
  /// for a folder, a device or a pipe.
  explicit FileReader(const std::filesystem::path& path);
  /// Reads the file open in fd from its start; path names it in messages.
  FileReader(const std::filesystem::path& path, FileDescriptor fd);
  ~FileReader() override;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  std::size_t read(void* buffer, std::size_t count) override;
  std::size_t write(const void* buffer, std::size_t count) override;
  std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;
  void setSize(std::int64_t size) override;

  const std::filesystem::path& path() const { return path_; }

 private:
  void fill();
  // Counts the bytes taken through the window into position_ and closes it;
  // opens it over the buffer's bytes from position_ on.
  void settle();
  void openWindow();

  std::filesystem::path path_;
  FileDescriptor fd_;
  std::int64_t fileSize_ = 0;
  std::int64_t position_ = 0;         // logical position in the file (window settled)
  std::vector<std::uint8_t> buffer_;  // bytes of the file from bufferStart_
  std::int64_t bufferStart_ = 0;
  Window window_;
};

/// The stages of an atomic write, for the fault seam of the tests. Create is
/// asked once the temporary file exists; Backup before each step of keeping
/// backups (preparing the old file's backup, parking the oldest, moving an
/// earlier backup on, keeping the old file under its backup name); Rename
/// before the rename; FolderSync before the folder is synced after it.
enum class WriteStage { Create, Write, Sync, Backup, Rename, FolderSync };

/// Writes a file atomically: the bytes go to a temporary file in the target's
/// folder (the folder of the file a symbolic link points to, so that the link
/// stays a link), which commit() flushes, syncs and renames over the target,
/// and then syncs the folder, so that the rename is on the disk too.
/// The permissions of a replaced file are kept; a new file gets 0666 less the
/// umask. Until the rename the target is untouched; destroying the writer
/// without commit, or a commit that fails before the rename, removes the
/// temporary file, and so does an interrupt of the process (SIGINT, SIGTERM,
/// SIGHUP; see temporary_files.h). The writer holds its temporary file locked
/// until the rename; before it writes, it removes the leftovers of saves into
/// the same folder that were killed (temporary files that no running process
/// holds).
///
/// Writes go through a buffer of 1 MiB, whose free room is lent to
/// putBuffered. A failed write, sync or rename removes the
/// temporary file and raises EWriteError ("Die Datei FILE kann nicht
/// geschrieben werden.", FILE the target as given); the writer is then dead and
/// every later write or commit raises the same error. (A write beyond the
/// process's file size limit is such a failed write where SIGXFSZ is ignored,
/// ignoreFileSizeSignal.) A folder that cannot be synced after the rename
/// raises EWrittenNotSynced: the new file is in place then, and the writer
/// committed. Seeking works anywhere, but only position queries come without
/// a flush. Reading raises EReadError.
///
/// Backups (setBackupCount): when the commit replaces an existing file, the
/// file as it was is kept as TARGET.bak, TARGET as given, so the backup of the
/// file a link names lies next to the link. Earlier backups move on:
/// TARGET.bak -> TARGET.bak2 -> ... -> TARGET.bakN, N the count; the oldest
/// beyond N is dropped. This happens only once the new file is complete and
/// synced, just before the rename: the backup is a hard link to the old file
/// (a copy where no link reaches, made beforehand), so the target stays the
/// old, complete file until the rename replaces it. The rotation and the
/// rename run as one stretch that no interrupt cuts in two; when a backup
/// step or the rename fails, or an interrupt came meanwhile, every backup is
/// put back as it was and no other file remains. A backup name that cannot
/// exist in the folder (a name too long for it), or that holds something else
/// than a file (a folder), does not stop the save: the backups end before
/// it, those before it are kept, and it stays where it is (backupNotice
/// tells). See backup_rotation.h.
class AtomicFileWriter final : public TStream {
 public:
  /// Creates the temporary file; raises EFOpenError naming the target when the
  /// folder is missing or not writable, the target is a folder or no regular
  /// file, or an existing target is write-protected.
  explicit AtomicFileWriter(const std::filesystem::path& target);
  ~AtomicFileWriter() override;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  std::size_t read(void* buffer, std::size_t count) override;
  std::size_t write(const void* buffer, std::size_t count) override;
  std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;
  void setSize(std::int64_t size) override;

  /// Flushes, syncs and renames the temporary file over the target, then
  /// syncs the folder. Raises EWriteError naming the target on failure; the
  /// target stays as it was, unless the failure is EWrittenNotSynced (the
  /// folder's sync): the new file is in place then.
  void commit();
  /// Removes the temporary file; the target stays as it was.
  void discard();

  const std::filesystem::path& target() const { return target_; }
  bool committed() const { return committed_; }

  /// How many backups commit() keeps of a file it replaces (0, the default:
  /// none; at most MaxBackups).
  void setBackupCount(int count);
  /// True once a commit has replaced an existing file and kept its backup.
  bool backupMade() const { return backupMade_; }
  /// After a commit that kept backups: the first backup name of the rotation
  /// that cannot exist in the folder (too long a name) or holds something
  /// else than a file, whose step and every later one were skipped; empty
  /// when every name could be used.
  const std::filesystem::path& backupSkipped() const { return backupSkipped_; }
  /// The notice for backupSkipped, Windows-1252 like every message:
  /// "Sicherungskopie nicht möglich: Der Dateiname BACKUP ist zu lang." or
  /// "Sicherungskopie nicht möglich: BACKUP ist keine Datei."; empty when
  /// nothing was skipped.
  const std::string& backupNotice() const { return backupNotice_; }
  static constexpr int MaxBackups = 99;
  /// The number of backups the editor and the command-line tool keep.
  static constexpr int DefaultBackups = 5;

  /// The name of the n-th backup (1-based) of target: TARGET.bak for 1,
  /// TARGET.bak2 and so on after it (foundation::backupName).
  static std::filesystem::path backupName(const std::filesystem::path& target, int n);

  /// Fault seam for tests: called before each stage; a non-zero errno value
  /// makes that stage fail as if the system had returned it. For the Write
  /// stage it is asked once per system write. Pass nullptr to remove it.
  using FaultHook = std::function<int(WriteStage)>;
  static void setFaultHook(FaultHook hook);

 protected:
  std::string writeErrorMessage() const override;

 private:
  void flushBuffer();
  void writeAll(const std::uint8_t* data, std::size_t count);
  // Counts the bytes put through the window into buffered_ and closes it;
  // opens it over the free room of the buffer of a writer still writing.
  void settle();
  void openWindow();
  [[noreturn]] void fail();  // removes the temporary file and raises EWriteError
  bool renameIntoPlace(BackupRotation& backups, bool backingUp);

  std::filesystem::path target_;     // as given
  std::filesystem::path finalPath_;  // the file that is replaced (link resolved)
  std::filesystem::path tempPath_;
  RemovalOnInterrupt tempRemoval_;  // tempPath_ goes on SIGINT, SIGTERM, SIGHUP
  FileDescriptor fd_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // WriterBufferSize bytes, buffered_ of them in use
  std::size_t buffered_ = 0;
  std::int64_t written_ = 0;      // file offset at which the buffered bytes go
  std::int64_t size_ = 0;         // size of the temporary file without the buffer
  std::int64_t unsubmitted_ = 0;  // bytes written since the last write-back start
  bool committed_ = false;
  int backupCount_ = 0;
  bool backupMade_ = false;
  std::filesystem::path backupSkipped_;
  std::string backupNotice_;
  Window window_;
};

}  // namespace kestrion::foundation
