#include "savegame/chunk_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/byte_source.h"
#include "foundation/file_stream.h"

namespace kestrion::savegame {

namespace {

/// True when the 8 bytes of tag k stand at position.
bool tagAt(const foundation::Bytes& image, std::int64_t position, int k) {
  if (position < 0 || position + TagSize > static_cast<std::int64_t>(image.size())) {
    return false;
  }
  return std::memcmp(image.data() + position, ChunkTable[k].Tag, TagSize) == 0;
}

/// The first position at or after start where the 8 bytes of tag begin, or -1.
/// 16 positions at a time are tested for the first three bytes of the tag
/// ("LS_" in every tag) side by side, and only where they stand is the whole
/// tag compared. (A Boyer-Moore-Horspool search took 20 to 26 ms over the object
/// list of a large game, memmem 2 to 12 ms depending on its bytes, this one 2
/// to 3 ms.)
std::int64_t findTag(const std::uint8_t* bytes, std::size_t size, std::size_t start,
                     const char* tag) {
  using Lanes = std::uint8_t __attribute__((vector_size(16)));
  static_assert(sizeof(Lanes) == 16);
  std::size_t i = start;
  for (; i + sizeof(Lanes) + 2 <= size; i += sizeof(Lanes)) {
    Lanes first;
    Lanes second;
    Lanes third;
    std::memcpy(&first, bytes + i, sizeof first);
    std::memcpy(&second, bytes + i + 1, sizeof second);
    std::memcpy(&third, bytes + i + 2, sizeof third);
    const Lanes hits = (first == static_cast<std::uint8_t>(tag[0])) &
                       (second == static_cast<std::uint8_t>(tag[1])) &
                       (third == static_cast<std::uint8_t>(tag[2]));
    std::uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    if ((halves[0] | halves[1]) == 0) {
      continue;
    }
    for (std::size_t j = 0; j < sizeof(Lanes); ++j) {
      if (hits[j] != 0 && i + j + TagSize <= size &&
          std::memcmp(bytes + i + j, tag, TagSize) == 0) {
        return static_cast<std::int64_t>(i + j);
      }
    }
  }
  for (; i + TagSize <= size; ++i) {
    if (std::memcmp(bytes + i, tag, TagSize) == 0) {
      return static_cast<std::int64_t>(i);
    }
  }
  return -1;
}

// The bytes LocateChunks looks at: a whole image in memory.
class ImageBytes {
 public:
  explicit ImageBytes(const foundation::Bytes& image) : image_(image) {}
  std::int64_t size() const { return static_cast<std::int64_t>(image_.size()); }
  bool tagAt(std::int64_t position, int k) const { return savegame::tagAt(image_, position, k); }
  // The first position at or after start where tag k begins, or -1.
  std::int64_t find(std::int64_t start, int k) const {
    return findTag(image_.data(), image_.size(), static_cast<std::size_t>(start),
                   ChunkTable[k].Tag);
  }

 private:
  const foundation::Bytes& image_;
};

// The same bytes from a source, read a piece at a time as they are looked
// at; a piece of the search repeats the last bytes of the one before, so that
// a tag across two pieces is found. A read that fails or comes short leaves
// failed() set and finds nothing.
class SourceBytes {
 public:
  explicit SourceBytes(foundation::ByteSource& source) : source_(source), size_(source.size()) {}
  std::int64_t size() const { return size_; }
  bool failed() const { return failed_; }
  bool tagAt(std::int64_t position, int k) {
    std::uint8_t bytes[TagSize];
    if (position < 0 || position + TagSize > size_ || !readAt(position, bytes, TagSize)) {
      return false;
    }
    return std::memcmp(bytes, ChunkTable[k].Tag, TagSize) == 0;
  }
  std::int64_t find(std::int64_t start, int k) {
    piece_.resize(PieceSize);
    for (std::int64_t from = start; from + TagSize <= size_;) {
      const auto count = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(PieceSize), size_ - from));
      if (!readAt(from, piece_.data(), count)) {
        return -1;
      }
      const std::int64_t found = findTag(piece_.data(), count, 0, ChunkTable[k].Tag);
      if (found >= 0) {
        return from + found;
      }
      from += static_cast<std::int64_t>(count) - (TagSize - 1);
    }
    return -1;
  }

 private:
  static constexpr std::size_t PieceSize = std::size_t{256} * 1024;

  bool readAt(std::int64_t position, std::uint8_t* target, std::size_t count) {
    if (!failed_ && source_.readAt(target, count, position) != static_cast<std::int64_t>(count)) {
      failed_ = true;
    }
    return !failed_;
  }

  foundation::ByteSource& source_;
  std::int64_t size_;
  bool failed_ = false;
  std::vector<std::uint8_t> piece_;
};

/// The position of the first occurrence of tag k that begins at or behind the
/// NUL byte ending the tag at previous (previous + 7), or -1.
template <class Source>
std::int64_t searchTag(Source& bytes, std::int64_t previous, int k) {
  const std::int64_t start = previous + TagSize - 1;
  if (start + TagSize > bytes.size()) {
    return -1;
  }
  return bytes.find(start, k);
}

template <class Source>
std::int32_t locate(Source& bytes, ChunkOffsets& offsets) {
  // Positions beyond the int32 range cannot be reported; such an image is no
  // saved game.
  if (bytes.size() > std::int64_t{INT32_MAX}) {
    return -1;
  }
  const auto place = [&](int k, std::int64_t position) {
    if (!bytes.tagAt(position, k)) {
      return false;
    }
    offsets[k] = static_cast<std::int32_t>(position);
    return true;
  };
  if (!place(ChunkVersion, VersionTagOffset) || !place(ChunkMap, MapTagOffset) ||
      !place(ChunkObjects, ObjectsTagOffset) ||
      !place(ChunkUser, searchTag(bytes, offsets[ChunkObjects], ChunkUser)) ||
      !place(ChunkGame, std::int64_t{offsets[ChunkUser]} + UserToGameDistance) ||
      !place(ChunkPlayers, searchTag(bytes, offsets[ChunkGame], ChunkPlayers)) ||
      !place(ChunkRegion, searchTag(bytes, offsets[ChunkPlayers], ChunkRegion)) ||
      !place(ChunkAlarm, std::int64_t{offsets[ChunkRegion]} + RegionToAlarmDistance)) {
    return -1;
  }
  return 0;
}

}  // namespace

std::int32_t LocateChunks(const foundation::Bytes& image, ChunkOffsets& offsets) {
  ImageBytes bytes(image);
  return locate(bytes, offsets);
}

std::int32_t LocateChunksInSource(foundation::ByteSource& source, ChunkOffsets& offsets,
                                  bool& readFailed) {
  SourceBytes bytes(source);
  const std::int32_t result = locate(bytes, offsets);
  readFailed = bytes.failed();
  return readFailed ? -1 : result;
}

std::optional<std::int32_t> SpecialEditionVersion(const foundation::Bytes& image) {
  static constexpr char multiTag[TagSize] = {'L', 'S', '_', 'M', 'U', 'L', 'T', '\0'};
  constexpr std::size_t versionAt = VersionTagOffset + TagSize;
  constexpr std::size_t multiAt = versionAt + VersionRecordSize;
  if (image.size() < multiAt + TagSize || !tagAt(image, VersionTagOffset, ChunkVersion) ||
      std::memcmp(image.data() + multiAt, multiTag, TagSize) != 0) {
    return std::nullopt;
  }
  const std::uint32_t raw = static_cast<std::uint32_t>(image[versionAt]) |
                            static_cast<std::uint32_t>(image[versionAt + 1]) << 8 |
                            static_cast<std::uint32_t>(image[versionAt + 2]) << 16 |
                            static_cast<std::uint32_t>(image[versionAt + 3]) << 24;
  const auto version = static_cast<std::int32_t>(raw);
  if (version < FirstSpecialEditionVersion) {
    return std::nullopt;
  }
  return version;
}

std::int32_t LocateChunksInFile(const std::filesystem::path& path, ChunkOffsets& offsets) {
  return LocateChunks(foundation::readWholeFile(path), offsets);
}

}  // namespace kestrion::savegame
