#pragma once
// Comparing two saved games byte by byte, chunk by chunk.
//
// Every value the editor shows is in one of the eight chunks, but most bytes
// of a saved game are shown nowhere (the map, the user, game, region and alarm
// records, most of every actor's record). A comparison of the documents' trees
// sees only what the rows show; this one sees every byte, so no change is
// missed.
//
// The bytes compared are what the documents write now (TLoM::SaveCopyToStream): for
// a document read and not edited, exactly the file it was read from (the
// binary image of a hex text); for an edited one, what saving would write.

#include <cstdint>
#include <vector>

#include "foundation/byte_stream.h"
#include "savegame/chunk_table.h"

namespace kestrion::savegame {

class TLoM;

/// A document's bytes with the positions of its eight tags.
struct ChunkImage {
  foundation::Bytes bytes;
  ChunkOffsets offsets{};
};

/// What document writes now, without touching its Modified or its history.
/// Raises foundation::Exception "Speichern mißlungen" when a chunk cannot be
/// written (and the stream errors of a chunk that raises).
ChunkImage WriteChunkImage(TLoM& document);

/// One chunk whose bytes differ.
struct ChunkDifference {
  /// The chunk's index in ChunkTable (ChunkIndex).
  int chunk = 0;
  /// The number of positions where the bytes differ, over the length both
  /// chunks have, plus the difference of the two lengths.
  std::int64_t count = 0;
  /// The position of the first difference in a's image (for a chunk that is
  /// only longer in b: the end of a's chunk).
  std::int64_t offset = 0;

  bool operator==(const ChunkDifference&) const = default;
};

/// The chunks whose bytes differ, in file order. A chunk spans from its tag to
/// the next tag (the last one to the end of the image); the tags are part of
/// it and equal in both.
std::vector<ChunkDifference> CompareChunks(const ChunkImage& a, const ChunkImage& b);

/// The same for what document a writes now against b's image. a's bytes are
/// compared as they are written and never held as a whole. Raises as
/// WriteChunkImage.
std::vector<ChunkDifference> CompareChunks(TLoM& a, const ChunkImage& b);
/// The same with b the document written.
std::vector<ChunkDifference> CompareChunks(const ChunkImage& a, TLoM& b);

}  // namespace kestrion::savegame
