#pragma once
// What is remembered of a file to tell later whether it changed on disk: its
// size, modification and change time as the system reports them, its
// identity, and a hash of its content. The open of a saved game stamps the
// bytes it read (readWholeFile) and compares the stamp after the read, so that
// a file rewritten meanwhile is not taken; the editor's watch on the open file
// compares the file on disk with that stamp before a save overwrites it.
// Stamps and hashes are plain values.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace kestrion::foundation {

/// The 64-bit content hash of the stamps: XXH64 with seed 0, fed in pieces of
/// any size (the result depends only on the bytes, not on how they came).
class ContentHash {
 public:
  ContentHash();
  void update(const void* data, std::size_t size);
  std::uint64_t digest() const;

  /// The hash of one block of bytes.
  static std::uint64_t of(const void* data, std::size_t size);

 private:
  std::uint64_t lanes_[4];
  std::uint8_t pending_[32];  // bytes of an unfinished stripe
  std::size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;
};

struct FileStamp {
  bool exists = false;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;  // last modification, nanoseconds since the epoch
  /// Last change of the file or of its inode (st_ctim), nanoseconds since
  /// the epoch. Any program can set the modification time back after a
  /// write; the change time only the system sets, to the moment of the write
  /// (and of a chmod or a new hard link), in steps of its clock's tick.
  std::int64_t changedNs = 0;
  std::uint64_t device = 0;  // the file's identity: its file system
  std::uint64_t inode = 0;   // and its number there
  /// ContentHash of the file's bytes; nothing when they were not hashed (or
  /// could not be read).
  std::optional<std::uint64_t> hash;

  /// The file at path now (following links), without its hash; exists is
  /// false when there is no file to examine.
  static FileStamp of(const std::filesystem::path& path);
  /// Size and time of an open descriptor (exists true), without hash.
  static FileStamp ofDescriptor(int fd);

  /// Size and modification time agree (the change time and the hashes are
  /// not looked at): where the content's hash decides, a change of the
  /// change time alone (a chmod, the hard link of a backup) is no change.
  bool sameSizeAndTime(const FileStamp& other) const {
    return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs;
  }
  /// Size and both times agree, and the name still stands for the same file
  /// (not one put in its place): nothing was written to it, not even with
  /// its modification time put back afterwards.
  bool sameFileUnchanged(const FileStamp& other) const {
    return sameSizeAndTime(other) && changedNs == other.changedNs && device == other.device &&
           inode == other.inode;
  }
};

/// The ContentHash of the file at path, read in pieces; nothing when it cannot
/// be opened (or is no regular file) or read.
std::optional<std::uint64_t> hashFile(const std::filesystem::path& path);

}  // namespace kestrion::foundation
