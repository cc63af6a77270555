#pragma once
// The layout of a saved game: eight chunks, each introduced by an 8-byte tag
// (seven ASCII characters and a NUL byte), in a fixed order, no header, no
// padding, no checksum, little-endian integers.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "foundation/byte_stream.h"

namespace kestrion::savegame {

inline constexpr int ChunkCount = 8;

/// One row of the chunk table: the tag, the largest element count of a list
/// chunk, and the record size of a fixed chunk (-1 for a variable size).
struct ChunkTableRow {
  char Tag[8];
  std::int32_t Count;
  std::int32_t Size;

  /// The tag's seven characters, without the NUL byte.
  std::string_view TagText() const { return {Tag, 7}; }
};

/// "LS_VER_", "LS_MAP_", "LS_SPR_", "LS_USER", "LS_GAME", "LS_PLR_", "LS_REGN",
/// "LS_ALRM", in file order.
extern const std::array<ChunkTableRow, ChunkCount> ChunkTable;

/// The 0-based file positions of the eight tags of one file, in table order.
using ChunkOffsets = std::array<std::int32_t, ChunkCount>;

/// 0 when the image is a saved game (every tag where the layout puts it),
/// -1 otherwise; fills offsets.
std::int32_t LocateChunks(const foundation::Bytes& image, ChunkOffsets& offsets);
/// Reads the whole file and runs LocateChunks on it; raises the stream errors
/// when the file cannot be opened or read.
std::int32_t LocateChunksInFile(const std::filesystem::path& fileName, ChunkOffsets& offsets);

}  // namespace kestrion::savegame
