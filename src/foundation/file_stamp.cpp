/*
 * Builds the two halves of a file's stamp: the metadata the system reports and a 64-bit hash of
 * the content. The hash mixes full 32-byte stripes into four lanes as they arrive and holds back
 * an unfinished stripe until more bytes come or the digest is taken. Stamps come from a path or an
 * open descriptor and leave their hash unset, so a caller that wants one computes it separately,
 * from memory or with hashFile.
 */
#include "foundation/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/file_descriptor.h"

namespace kestrion::foundation {

namespace {

constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t Prime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t Prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t Prime5 = 0x27D4EB2F165667C5ULL;
constexpr std::size_t Stripe = 32;

// bits must lie between 1 and 63: with 0 the right shift would be by the full 64 bits, which is
// undefined.
constexpr std::uint64_t rotateLeft(std::uint64_t value, int bits) {
  return (value << bits) | (value >> (64 - bits));
}

// Copied with memcpy because the bytes may start at any address, where a cast pointer could be
// misaligned.
std::uint64_t read64(const std::uint8_t* bytes) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes, sizeof value);  // little-endian, as byte_stream.h requires
  return value;
}

std::uint32_t read32(const std::uint8_t* bytes) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

constexpr std::uint64_t mixRound(std::uint64_t lane, std::uint64_t input) {
  return rotateLeft(lane + input * Prime2, 31) * Prime1;
}

constexpr std::uint64_t mergeRound(std::uint64_t hash, std::uint64_t lane) {
  return (hash ^ mixRound(0, lane)) * Prime1 + Prime4;
}

void consumeStripe(std::uint64_t (&lanes)[4], const std::uint8_t* bytes) {
  for (int i = 0; i < 4; ++i) {
    lanes[i] = mixRound(lanes[i], read64(bytes + 8 * i));
  }
}

std::int64_t nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStamp stampOf(const struct stat& info) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.size = info.st_size;
  stamp.modifiedNs = nanoseconds(info.st_mtim);
  stamp.changedNs = nanoseconds(info.st_ctim);
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  return stamp;
}

}  // namespace

ContentHash::ContentHash() : lanes_{Prime1 + Prime2, Prime2, 0, 0 - Prime1}, pending_{} {}

void ContentHash::update(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  total_ += size;
  // An unfinished stripe is completed first, so the lanes see the same stripes however the bytes
  // were split. With 20 bytes pending and 50 arriving, 12 complete the stripe, 32 go in directly
  // and 6 become the new pending bytes.
  if (pendingSize_ > 0) {
    const std::size_t taken = std::min(size, Stripe - pendingSize_);
    std::memcpy(pending_ + pendingSize_, bytes, taken);
    pendingSize_ += taken;
    bytes += taken;
    size -= taken;
    if (pendingSize_ < Stripe) {
      return;
    }
    consumeStripe(lanes_, pending_);
    pendingSize_ = 0;
  }
  for (; size >= Stripe; bytes += Stripe, size -= Stripe) {
    consumeStripe(lanes_, bytes);
  }
  if (size > 0) {
    std::memcpy(pending_, bytes, size);
    pendingSize_ = size;
  }
}

std::uint64_t ContentHash::digest() const {
  std::uint64_t hash = 0;
  // The total decides, not pendingSize_: after exactly 64 bytes nothing is pending, yet the lanes
  // carry all the data.
  if (total_ >= Stripe) {
    hash = rotateLeft(lanes_[0], 1) + rotateLeft(lanes_[1], 7) + rotateLeft(lanes_[2], 12) +
           rotateLeft(lanes_[3], 18);
    for (const std::uint64_t lane : lanes_) {
      hash = mergeRound(hash, lane);
    }
  } else {
    hash = lanes_[2] + Prime5;  // lanes_[2] is still the seed, 0
  }
  hash += total_;

  // Works on the fewer than 32 bytes left over, and on locals only, so update may go on after a
  // digest. A rest of 15 bytes is taken as one step of 8, one of 4 and three of 1.
  const std::uint8_t* bytes = pending_;
  std::size_t rest = pendingSize_;
  for (; rest >= 8; bytes += 8, rest -= 8) {
    hash ^= mixRound(0, read64(bytes));
    hash = rotateLeft(hash, 27) * Prime1 + Prime4;
  }
  if (rest >= 4) {
    hash ^= static_cast<std::uint64_t>(read32(bytes)) * Prime1;
    hash = rotateLeft(hash, 23) * Prime2 + Prime3;
    bytes += 4;
    rest -= 4;
  }
  for (; rest > 0; ++bytes, --rest) {
    hash ^= static_cast<std::uint64_t>(*bytes) * Prime5;
    hash = rotateLeft(hash, 11) * Prime1;
  }

  hash ^= hash >> 33;
  hash *= Prime2;
  hash ^= hash >> 29;
  hash *= Prime3;
  hash ^= hash >> 32;
  return hash;
}

std::uint64_t ContentHash::of(const void* data, std::size_t size) {
  ContentHash hash;
  hash.update(data, size);
  return hash.digest();
}

FileStamp FileStamp::of(const std::filesystem::path& path) {
  struct stat info {};
  // Every failure gives the empty stamp, so a path that may not be searched looks the same as a
  // missing file.
  if (::stat(path.c_str(), &info) != 0) {
    return {};
  }
  return stampOf(info);
}

FileStamp FileStamp::ofDescriptor(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return {};
  }
  return stampOf(info);
}

std::optional<std::uint64_t> hashFile(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open from waiting on a named pipe, which the S_ISREG test then turns
  // away.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  ContentHash hash;
  std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    // Only a read of 0 bytes ends the file; a short read is simply hashed as a smaller piece. An
    // empty file thus yields the hash of no bytes, not nullopt.
    if (got == 0) {
      return hash.digest();
    }
    hash.update(chunk.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace kestrion::foundation
