#include "savegame/chunk_table.h"

#include <algorithm>
#include <cstring>
#include <functional>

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

/// The position of the first occurrence of tag k that begins at or behind the
/// NUL byte ending the tag at previous (previous + 7), or -1.
std::int64_t searchTag(const foundation::Bytes& image, std::int64_t previous, int k) {
  const std::int64_t start = previous + TagSize - 1;
  if (start > static_cast<std::int64_t>(image.size())) {
    return -1;
  }
  const auto* tag = reinterpret_cast<const std::uint8_t*>(ChunkTable[k].Tag);
  const std::boyer_moore_horspool_searcher searcher(tag, tag + TagSize);
  const auto found = std::search(image.begin() + start, image.end(), searcher);
  return found == image.end() ? -1 : found - image.begin();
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
