#pragma once
// What is remembered of a file to tell later whether it changed on disk: its
// size and modification time as the system reports them, and a hash of its
// content. The open of a saved game stamps the bytes it read (readWholeFile);
// the editor's watch on the open file compares the file on disk with that
// stamp before a save overwrites it. Stamps and hashes are plain values.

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
  std::uint64_t device = 0;     // the file's identity: its file system
  std::uint64_t inode = 0;      // and its number there
  /// ContentHash of the file's bytes; nothing when they were not hashed (or
  /// could not be read).
  std::optional<std::uint64_t> hash;

  /// The file at path now (following links), without its hash; exists is
  /// false when there is no file to examine.
  static FileStamp of(const std::filesystem::path& path);
  /// Size and time of an open descriptor (exists true), without hash.
  static FileStamp ofDescriptor(int fd);

  /// Size and time agree (the hashes are not looked at).
  bool sameSizeAndTime(const FileStamp& other) const {
    return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs;
  }
  /// Size and time agree, and the name still stands for the same file (not
  /// one put in its place).
  bool sameFileUnchanged(const FileStamp& other) const {
    return sameSizeAndTime(other) && device == other.device && inode == other.inode;
  }
};

/// The ContentHash of the file at path, read in pieces; nothing when it cannot
/// be opened (or is no regular file) or read.
std::optional<std::uint64_t> hashFile(const std::filesystem::path& path);

}  // namespace kestrion::foundation
