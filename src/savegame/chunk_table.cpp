#include "savegame/chunk_table.h"

#include <cstdint>
#include <cstring>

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

/// The position of the first occurrence of tag k that begins at or behind the
/// NUL byte ending the tag at previous (previous + 7), or -1.
std::int64_t searchTag(const foundation::Bytes& image, std::int64_t previous, int k) {
  const std::int64_t start = previous + TagSize - 1;
  if (start + TagSize > static_cast<std::int64_t>(image.size())) {
    return -1;
  }
  return findTag(image.data(), image.size(), static_cast<std::size_t>(start), ChunkTable[k].Tag);
}

}  // namespace

std::int32_t LocateChunks(const foundation::Bytes& image, ChunkOffsets& offsets) {
  // Positions beyond the int32 range cannot be reported; such an image is no
  // saved game.
  if (image.size() > static_cast<std::size_t>(INT32_MAX)) {
    return -1;
  }
  const auto place = [&](int k, std::int64_t position) {
    if (!tagAt(image, position, k)) {
      return false;
    }
    offsets[k] = static_cast<std::int32_t>(position);
    return true;
  };
  if (!place(ChunkVersion, VersionTagOffset) || !place(ChunkMap, MapTagOffset) ||
      !place(ChunkObjects, ObjectsTagOffset) ||
      !place(ChunkUser, searchTag(image, offsets[ChunkObjects], ChunkUser)) ||
      !place(ChunkGame, std::int64_t{offsets[ChunkUser]} + UserToGameDistance) ||
      !place(ChunkPlayers, searchTag(image, offsets[ChunkGame], ChunkPlayers)) ||
      !place(ChunkRegion, searchTag(image, offsets[ChunkPlayers], ChunkRegion)) ||
      !place(ChunkAlarm, std::int64_t{offsets[ChunkRegion]} + RegionToAlarmDistance)) {
    return -1;
  }
  return 0;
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
