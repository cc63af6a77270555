#pragma once
// The layout of a saved game and the check that runs before one is opened.
//
// A saved game is eight chunks in a fixed order, each an 8-byte tag (seven
// ASCII characters and a NUL byte) followed by its data; there is no header,
// no padding and no checksum, and all integers are little-endian:
//
//   position        length          content
//   0               8               "LS_VER_\0"
//   8               4               version record
//   12              8               "LS_MAP_\0"
//   20              196624          map record
//   196644          8               "LS_SPR_\0"
//   196652          variable        object list (int32 count, then the objects)
//   U               8               "LS_USER\0"
//   U + 8           6272            user record
//   G = U + 6280    8               "LS_GAME\0"
//   G + 8           P - G - 8       game record: every byte up to the next tag
//   P               8               "LS_PLR_\0"
//   P + 8           variable        player entries, ended by an int32 -1
//   R               8               "LS_REGN\0"
//   R + 8           108092          region record
//   A = R + 108100  8               "LS_ALRM\0"
//   A + 8           to the end      alarm record
//
// U, P and R are stored nowhere; LocateChunks finds them by searching for the
// tags.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "foundation/byte_stream.h"

namespace kestrion::foundation {
class ByteSource;
}

namespace kestrion::savegame {

/// One row of ChunkTable (16 bytes): the tag with its NUL byte, the largest
/// number of elements, and the record size of a fixed-size chunk (-1 for a
/// chunk of variable size).
struct ChunkInfo {
  char Tag[8];
  std::int32_t Count;
  std::int32_t Size;

  /// The tag's seven characters, without the NUL byte.
  constexpr std::string_view TagText() const { return {Tag, 7}; }
};

inline constexpr int ChunkCount = 8;
inline constexpr std::int32_t TagSize = 8;

/// Record sizes of the four fixed-size chunks.
inline constexpr std::int32_t VersionRecordSize = 4;
inline constexpr std::int32_t MapRecordSize = 196624;     // 0x30010
inline constexpr std::int32_t UserRecordSize = 6272;      // 0x1880
inline constexpr std::int32_t RegionRecordSize = 108092;  // 0x1A63C

/// Fixed positions and distances of the tags (the fixed sizes plus 8 tag bytes).
inline constexpr std::int32_t VersionTagOffset = 0;
inline constexpr std::int32_t MapTagOffset = TagSize + VersionRecordSize;                 // 12
inline constexpr std::int32_t ObjectsTagOffset = MapTagOffset + TagSize + MapRecordSize;  // 196644
inline constexpr std::int32_t UserToGameDistance = TagSize + UserRecordSize;              // 6280
inline constexpr std::int32_t RegionToAlarmDistance = TagSize + RegionRecordSize;         // 108100
/// No saved game is shorter than this: the object list's tag must fit.
inline constexpr std::int32_t MinimumFileSize = ObjectsTagOffset + TagSize;  // 196652

/// Indexes of the chunks in ChunkTable and ChunkOffsets, in file order.
enum ChunkIndex : int {
  ChunkVersion = 0,
  ChunkMap = 1,
  ChunkObjects = 2,
  ChunkUser = 3,
  ChunkGame = 4,
  ChunkPlayers = 5,
  ChunkRegion = 6,
  ChunkAlarm = 7,
};

/// The eight chunks in file order.
inline constexpr std::array<ChunkInfo, ChunkCount> ChunkTable = {{
    {{'L', 'S', '_', 'V', 'E', 'R', '_', '\0'}, 1, VersionRecordSize},
    {{'L', 'S', '_', 'M', 'A', 'P', '_', '\0'}, 1, MapRecordSize},
    {{'L', 'S', '_', 'S', 'P', 'R', '_', '\0'}, 10000, -1},
    {{'L', 'S', '_', 'U', 'S', 'E', 'R', '\0'}, 1, UserRecordSize},
    {{'L', 'S', '_', 'G', 'A', 'M', 'E', '\0'}, 1, -1},
    {{'L', 'S', '_', 'P', 'L', 'R', '_', '\0'}, 9, -1},
    {{'L', 'S', '_', 'R', 'E', 'G', 'N', '\0'}, 1, RegionRecordSize},
    {{'L', 'S', '_', 'A', 'L', 'R', 'M', '\0'}, 1, -1},
}};

/// The 0-based file positions of the eight tags of one file, in table order.
using ChunkOffsets = std::array<std::int32_t, ChunkCount>;

/// Returns 0 when image is a saved game, with the position of every tag in
/// offsets, and -1 otherwise (too short, a tag missing, or a tag not where the
/// fixed sizes put it); after -1 the offsets are of no use. Shows nothing.
std::int32_t LocateChunks(const foundation::Bytes& image, ChunkOffsets& offsets);

/// The version number of a saved game of the Special Edition, whose layout
/// this program cannot read: the version tag at 0, its record (signed 32-bit,
/// little-endian) at 8, and directly after it, at 12, the tag "LS_MULT\0"
/// where the map's tag would be; the version is 108 or more. Returns nothing
/// for any other image (also one too short for these 20 bytes).
std::optional<std::int32_t> SpecialEditionVersion(const foundation::Bytes& image);
inline constexpr std::int32_t FirstSpecialEditionVersion = 108;

/// LocateChunks of the bytes of source, read a piece at a time as the search
/// goes (never all at once): the same result as LocateChunks of those bytes
/// read whole. A read that fails or comes short sets readFailed and returns
/// -1.
std::int32_t LocateChunksInSource(foundation::ByteSource& source, ChunkOffsets& offsets,
                                  bool& readFailed);

/// Reads the whole file and returns LocateChunks of it. Raises the stream's
/// error (EFOpenError, EReadError) when the file cannot be opened or read.
std::int32_t LocateChunksInFile(const std::filesystem::path& path, ChunkOffsets& offsets);

}  // namespace kestrion::savegame
