// Comparing two saved games chunk by chunk: the count of differing bytes
// (plus the difference of the lengths), the offset of the first difference
// in the first game, and the same result whether both images are at hand or
// one document's bytes are compared as it writes them.

#include "savegame/chunk_compare.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "core_test_support.h"
#include "fixture/games.h"
#include "fixture/writer.h"
#include "savegame/fixed_chunks.h"

namespace kestrion::savegame {

void PrintTo(const ChunkDifference& d, std::ostream* out) {
  *out << "{" << d.chunk << ", " << d.count << ", " << d.offset << "}";
}

namespace {

struct Loaded {
  explicit Loaded(const fixture::SavedGame& game) : bytes(fixture::write(game).bytes) {
    EXPECT_EQ(test::loadImage(core.document, bytes), StatusOk);
  }
  test::CoreDocument core;
  foundation::Bytes bytes;
};

TEST(ChunkCompareTest, CountsDifferingBytesAndLengthsWithTheFirstOffsetInA) {
  fixture::SavedGame gameA = fixture::minimal();
  gameA.fillPatterns();
  gameA.setRound(3);
  gameA.alarm = {1, 2, 3};
  fixture::SavedGame gameB = gameA;
  gameB.map[100] ^= 0xFF;
  gameB.map[200] ^= 0x01;
  gameB.game.push_back(9);  // one byte longer, nothing else changed
  gameB.alarm = {1, 9, 3, 4, 5};
  Loaded a(gameA);
  Loaded b(gameB);

  const ChunkImage imageA = WriteChunkImage(a.core.document);
  const ChunkImage imageB = WriteChunkImage(b.core.document);
  EXPECT_EQ(imageA.bytes, a.bytes);
  EXPECT_EQ(imageB.bytes, b.bytes);
  ChunkOffsets located{};
  ASSERT_EQ(LocateChunks(a.bytes, located), 0);
  EXPECT_EQ(imageA.offsets, located);

  const std::vector<ChunkDifference> expected = {
      {ChunkMap, 2, MapTagOffset + TagSize + 100},
      {ChunkGame, 1, located[ChunkGame] + TagSize + 4},
      {ChunkAlarm, 3, located[ChunkAlarm] + TagSize + 1},
  };
  EXPECT_EQ(CompareChunks(imageA, imageB), expected);
  EXPECT_EQ(CompareChunks(a.core.document, imageB), expected);
  EXPECT_EQ(CompareChunks(imageA, b.core.document), expected);

  // From b's side the offsets are b's.
  ASSERT_EQ(LocateChunks(b.bytes, located), 0);
  const std::vector<ChunkDifference> reverse = {
      {ChunkMap, 2, MapTagOffset + TagSize + 100},
      {ChunkGame, 1, located[ChunkGame] + TagSize + 4},
      {ChunkAlarm, 3, located[ChunkAlarm] + TagSize + 1},
  };
  EXPECT_EQ(CompareChunks(b.core.document, imageA), reverse);
  EXPECT_EQ(CompareChunks(imageB, imageA), reverse);

  EXPECT_TRUE(CompareChunks(imageA, a.core.document).empty());
  EXPECT_TRUE(CompareChunks(a.core.document, imageA).empty());
}

// Differences at the edges, where a byte loop that stops one short would
// miss them: the first and last byte of a record, the last byte of a chunk
// before the next tag and of the whole image, both sides of a 4096-byte
// block boundary (blocks count from the tag when two images are compared,
// from the record when a document writes it), and chunks of different
// lengths. Each row changes b alone; its one difference is given from the
// start of the chunk's record, the same in both images.
TEST(ChunkCompareTest, DifferencesAtTheEdgesOfRecordsAndBlocksAreCounted) {
  constexpr std::size_t Block = 4096;
  constexpr std::size_t FromTag = Block - TagSize;
  using Change = std::function<void(fixture::SavedGame&)>;
  const auto flipMap = [](std::vector<std::size_t> positions) -> Change {
    return [positions](fixture::SavedGame& game) {
      for (const std::size_t i : positions) {
        game.map[i] ^= 0x01;
      }
    };
  };
  const auto alarm = [](fixture::Bytes bytes) -> Change {
    return [bytes](fixture::SavedGame& game) { game.alarm = bytes; };
  };
  const Change lastOfRegion = [](fixture::SavedGame& game) { game.region.back() ^= 0x01; };
  const Change longerGame = [](fixture::SavedGame& game) { game.game.push_back(9); };
  struct Case {
    const char* what;
    Change change;
    int chunk;
    std::int64_t count;
    std::size_t offset;
  };
  constexpr std::size_t LastOfMap = fixture::kMapRecordSize - 1;
  constexpr std::size_t LastOfRegion = fixture::kRegionRecordSize - 1;
  const Case cases[] = {
      {"the first byte of a record", flipMap({0}), ChunkMap, 1, 0},
      {"the last byte of a record", flipMap({LastOfMap}), ChunkMap, 1, LastOfMap},
      {"the last byte before the next tag", lastOfRegion, ChunkRegion, 1, LastOfRegion},
      {"the last byte of the image", alarm({1, 2, 9}), ChunkAlarm, 1, 2},
      {"the end of the first block from the tag", flipMap({FromTag - 1}), ChunkMap, 1, FromTag - 1},
      {"the start of the second block from the tag", flipMap({FromTag}), ChunkMap, 1, FromTag},
      {"both sides of a block boundary from the tag", flipMap({FromTag - 1, FromTag}), ChunkMap, 2,
       FromTag - 1},
      {"the end of the first block from the record", flipMap({Block - 1}), ChunkMap, 1, Block - 1},
      {"both sides of a block boundary from the record", flipMap({Block - 1, Block}), ChunkMap, 2,
       Block - 1},
      {"the ends of two blocks far apart", flipMap({Block - 1, 40 * Block - 1}), ChunkMap, 2,
       Block - 1},
      {"b one byte longer", longerGame, ChunkGame, 1, 4},
      {"b one byte shorter", alarm({1, 2}), ChunkAlarm, 1, 2},
      {"b longer and its last common byte changed", alarm({1, 2, 9, 4, 5}), ChunkAlarm, 3, 2},
  };
  fixture::SavedGame gameA = fixture::minimal();
  gameA.fillPatterns();
  gameA.setRound(3);
  gameA.alarm = {1, 2, 3};
  Loaded a(gameA);
  const ChunkImage imageA = WriteChunkImage(a.core.document);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::SavedGame gameB = gameA;
    c.change(gameB);
    Loaded b(gameB);
    const ChunkImage imageB = WriteChunkImage(b.core.document);
    const auto difference = [&](const ChunkImage& first) {
      const std::int64_t record = first.offsets[static_cast<std::size_t>(c.chunk)] + TagSize;
      return std::vector<ChunkDifference>{
          {c.chunk, c.count, record + static_cast<std::int64_t>(c.offset)}};
    };
    EXPECT_EQ(CompareChunks(imageA, imageB), difference(imageA));
    EXPECT_EQ(CompareChunks(a.core.document, imageB), difference(imageA));
    EXPECT_EQ(CompareChunks(imageA, b.core.document), difference(imageA));
    EXPECT_EQ(CompareChunks(imageB, imageA), difference(imageB));
    EXPECT_EQ(CompareChunks(b.core.document, imageA), difference(imageB));
  }
}

// Writing for a comparison is no save: Modified and the history stay.
TEST(ChunkCompareTest, WritingTheImageLeavesTheDocumentAsItWas) {
  fixture::SavedGame game = fixture::varied();
  Loaded a(game);
  TLoM& document = a.core.document;
  document.BeginEdit();
  document.Game().SetRound(77);
  document.EndEdit();
  ASSERT_TRUE(document.Modified());
  const ChunkImage image = WriteChunkImage(document);
  EXPECT_TRUE(document.Modified());
  ASSERT_TRUE(document.Undo());
  EXPECT_FALSE(document.Modified());
  EXPECT_EQ(WriteChunkImage(document).bytes, a.bytes);
  EXPECT_EQ(CompareChunks(document, image).size(), 1u);
}

}  // namespace
}  // namespace kestrion::savegame
