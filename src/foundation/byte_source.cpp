/*
 * Hands out bytes by offset, as a whole or as a stream, from memory or from a file opened once.
 * The file side takes its stamp from the open descriptor and later compares it with what the name
 * then leads to. With hashing on, reads by offset also feed a running hash that needs the bytes in
 * file order. A memory source gives its bytes away to its stream, so other reads must come first.
 */
#include "foundation/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "foundation/large_memory.h"

namespace kestrion::foundation {

namespace {

// The piece a hash reads at a time where no one else read the bytes.
constexpr std::size_t HashStep = std::size_t{256} * 1024;

}  // namespace

// ---------------------------------------------------------------------------
// MemorySource

MemorySource::MemorySource(Bytes bytes, std::filesystem::path name)
    : ByteSource(std::move(name)), bytes_(std::move(bytes)) {}

std::int64_t MemorySource::readAt(std::uint8_t* buffer, std::size_t count, std::int64_t offset) {
  if (offset < 0) {
    return -1;
  }
  const auto size = static_cast<std::uint64_t>(bytes_.size());
  if (static_cast<std::uint64_t>(offset) >= size) {
    return 0;
  }
  // The check above keeps the difference positive; with 10 bytes, offset 8 and count 5, this gives
  // 2.
  const std::size_t got = std::min<std::uint64_t>(count, size - static_cast<std::uint64_t>(offset));
  std::memcpy(buffer, bytes_.data() + offset, got);
  return static_cast<std::int64_t>(got);
}

std::unique_ptr<TStream> MemorySource::takeStream() {
  // Read once from start to end: what is read goes back to the system for
  // the objects made from it.
  auto stream = std::make_unique<MemoryStream>(std::move(bytes_));
  stream->giveBackWhatIsRead();
  // From here on the source is empty: size() gives 0 and readAt() finds nothing.
  bytes_.clear();
  return stream;
}

// ---------------------------------------------------------------------------
// FileSource

FileSource::FileSource(const std::filesystem::path& file, bool hashContent)
    : ByteSource(file), fd_(openRegularFile(file)), stamp_(FileStamp::ofDescriptor(fd_.get())) {
  if (hashContent) {
    hash_.emplace();
  }
}


std::int64_t FileSource::readAt(std::uint8_t* buffer, std::size_t count, std::int64_t offset) {
  const std::int64_t got = foundation::readAt(fd_.get(), buffer, count, offset);
  if (got > 0 && hash_) {
    hashAlong(buffer, static_cast<std::size_t>(got), offset);
  }
  return got;
}

Bytes FileSource::readAll() {
  Bytes bytes;
  const std::int64_t size = stamp_.size;
  if (size > 0) {
    noteReadAllocation(static_cast<std::size_t>(size));
    ReserveLarge(bytes, static_cast<std::size_t>(size));
    bytes.resize(static_cast<std::size_t>(size));
  }
  // Goes through readAt() so that these bytes reach the hash as well.
  const std::int64_t got = readAt(bytes.data(), bytes.size(), 0);
  if (got < 0) {
    throw EReadError(cannotReadMessage(name()));
  }
  // A file that shrank since it was opened is cut; the check for changes
  // tells the caller.
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

// The duplicate has its own descriptor to close but names the same open file. What the stream
// reads does not pass through hashAlong(), so contentHash() reads it again.
std::unique_ptr<TStream> FileSource::takeStream() {
  const int copy = ::dup(fd_.get());
  if (copy < 0) {
    throw EReadError(cannotReadMessage(name()));
  }
  return std::make_unique<FileReader>(name(), FileDescriptor(copy));
}

bool FileSource::unchanged() {
  return FileStamp::of(name()).sameFileUnchanged(stamp_);
}

std::optional<std::uint64_t> FileSource::contentHash() {
  if (!hash_ || !hashUpTo(stamp_.size)) {
    return std::nullopt;
  }
  stamp_.hash = hash_->digest();
  return stamp_.hash;
}

void FileSource::hashAlong(const std::uint8_t* bytes, std::size_t count, std::int64_t offset) {
  // A read that starts beyond hashed_ waits here until the gap before it is read and hashed.
  if (hashFailed_ || (offset > hashed_ && !hashUpTo(offset))) {
    return;
  }
  const std::int64_t end = offset + static_cast<std::int64_t>(count);
  if (end > hashed_) {
    // Skips the part already hashed: with hashed_ at 100, a read of 50 bytes at 80 adds only its
    // last 30.
    hash_->update(bytes + (hashed_ - offset), static_cast<std::size_t>(end - hashed_));
    hashed_ = end;
  }
}

bool FileSource::hashUpTo(std::int64_t end) {
  std::vector<std::uint8_t> piece;
  while (!hashFailed_ && hashed_ < end) {
    piece.resize(static_cast<std::size_t>(std::min<std::int64_t>(HashStep, end - hashed_)));
    const std::int64_t got = foundation::readAt(fd_.get(), piece.data(), piece.size(), hashed_);
    // An early end counts as a failure too. It stays set for good, since the hash would otherwise
    // miss bytes.
    if (got <= 0) {
      hashFailed_ = true;
      break;
    }
    hash_->update(piece.data(), static_cast<std::size_t>(got));
    hashed_ += got;
  }
  return !hashFailed_;
}

}  // namespace kestrion::foundation
