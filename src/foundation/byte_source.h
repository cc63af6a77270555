#pragma once
// Where the bytes of an open come from: a file, read a piece at a time and
// never held whole, or bytes already in memory (the fuzz targets, the browser
// edition). The open of a saved game and of a hex text read every source the
// same way: pieces at given offsets, then a stream over the bytes from the
// start, and the whole bytes only where a piece cannot do (the place of an
// error in a hex text).
//
// A file is opened once; every read goes to the file that was opened, even
// when another file takes its name meanwhile. Whether the file is still the
// one opened (size, modification time, identity) is asked with unchanged().
// A file source can hash its bytes as they are read (ContentHash, for the
// editor's check for changes on disk); it must then be read from one thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "foundation/byte_stream.h"
#include "foundation/file_descriptor.h"
#include "foundation/file_stamp.h"

namespace kestrion::foundation {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  /// The name the messages give (the file as the caller named it).
  const std::filesystem::path& name() const { return name_; }
  /// The number of bytes: a file's size when it was opened.
  virtual std::int64_t size() const = 0;
  /// Reads up to count bytes at offset into buffer; fewer only at the end.
  /// Returns the number read, or -1 when the read failed.
  virtual std::int64_t readAt(std::uint8_t* buffer, std::size_t count, std::int64_t offset) = 0;
  /// Every byte in memory. Raises EReadError when a file cannot be read to
  /// its end.
  virtual Bytes readAll() = 0;
  /// A stream over the bytes from the start (takes the bytes of a memory
  /// source; call it once). Raises the errors of the file's reader.
  virtual std::unique_ptr<TStream> takeStream() = 0;
  /// Whether the bytes are still those the source began with.
  virtual bool unchanged() = 0;
  /// Whether every read must come from one thread, in any order.
  virtual bool oneThreadOnly() const { return false; }

 protected:
  explicit ByteSource(std::filesystem::path name) : name_(std::move(name)) {}

 private:
  std::filesystem::path name_;
};

/// Bytes in memory; they never change.
class MemorySource final : public ByteSource {
 public:
  MemorySource(Bytes bytes, std::filesystem::path name);

  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t readAt(std::uint8_t* buffer, std::size_t count, std::int64_t offset) override;
  Bytes readAll() override { return bytes_; }
  std::unique_ptr<TStream> takeStream() override;
  bool unchanged() override { return true; }

 private:
  Bytes bytes_;
};

/// A regular file, opened once. Raises EFOpenError ("Die Datei FILE kann
/// nicht geöffnet werden.") when it cannot be opened, also for a folder, a
/// device or a pipe.
class FileSource final : public ByteSource {
 public:
  /// With hashContent every byte read is hashed in file order (contentHash).
  explicit FileSource(const std::filesystem::path& file, bool hashContent = false);

  std::int64_t size() const override { return stamp_.size; }
  std::int64_t readAt(std::uint8_t* buffer, std::size_t count, std::int64_t offset) override;
  Bytes readAll() override;
  std::unique_ptr<TStream> takeStream() override;
  bool unchanged() override;
  bool oneThreadOnly() const override { return hash_.has_value(); }

  /// Size, time and identity of the file when it was opened; with
  /// hashContent and once contentHash was asked, the hash of its bytes.
  const FileStamp& stamp() const { return stamp_; }
  /// Reads what was not read yet and completes the stamp's hash; nothing
  /// without hashContent, or when a read failed.
  std::optional<std::uint64_t> contentHash();

 private:
  // Hashes the bytes of [offset, offset + count) that lie beyond what is
  // hashed, reading (and hashing) first what lies between.
  void hashAlong(const std::uint8_t* bytes, std::size_t count, std::int64_t offset);
  bool hashUpTo(std::int64_t end);

  FileDescriptor fd_;
  FileStamp stamp_;
  std::optional<ContentHash> hash_;
  std::int64_t hashed_ = 0;
  bool hashFailed_ = false;
};

}  // namespace kestrion::foundation
