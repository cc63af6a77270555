#pragma once
// A saved game reduced to its chunk layout: the eight tags at their places
// with zero-filled records of the right sizes between them. Enough for the
// pre-open check; the records hold no plausible game data.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "savegame/chunk_table.h"

namespace kestrion::test {

struct ChunkImage {
  std::vector<std::uint8_t> bytes;
  savegame::ChunkOffsets offsets{};  // where the tags were put
};

struct ChunkImageShape {
  std::vector<std::uint8_t> objectList = {0, 0, 0, 0};  // an empty list: count 0
  std::size_t gameRecordSize = 16;
  std::vector<std::uint8_t> players = {0xFF, 0xFF, 0xFF, 0xFF};  // no players: the -1 end mark
  std::size_t alarmRecordSize = 12;
};

/// Builds the bytes of a saved game of the given shape, tag by tag in file
/// order, each followed by its record.
inline ChunkImage makeChunkImage(const ChunkImageShape& shape = {}) {
  using savegame::ChunkTable;
  ChunkImage image;
  auto& bytes = image.bytes;
  const auto tag = [&](int k) {
    image.offsets[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(bytes.size());
    // Byte by byte: GCC 12 at -O3 reports a false -Wstringop-overflow for a
    // range insert of the tag into the growing vector.
    for (const char c : ChunkTable[static_cast<std::size_t>(k)].Tag) {
      bytes.push_back(static_cast<std::uint8_t>(c));
    }
  };
  const auto zeros = [&](std::size_t n) { bytes.insert(bytes.end(), n, 0); };
  const auto append = [&](const std::vector<std::uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
  };
  tag(savegame::ChunkVersion);
  append({93, 0, 0, 0});
  tag(savegame::ChunkMap);
  zeros(savegame::MapRecordSize);
  tag(savegame::ChunkObjects);
  append(shape.objectList);
  tag(savegame::ChunkUser);
  zeros(savegame::UserRecordSize);
  tag(savegame::ChunkGame);
  zeros(shape.gameRecordSize);
  tag(savegame::ChunkPlayers);
  append(shape.players);
  tag(savegame::ChunkRegion);
  zeros(savegame::RegionRecordSize);
  tag(savegame::ChunkAlarm);
  zeros(shape.alarmRecordSize);
  return image;
}

}  // namespace kestrion::test
