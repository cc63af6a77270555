// Comparing two saved games chunk by chunk: the count of differing bytes
// (plus the difference of the lengths), the offset of the first difference
// in the first game, and the same result whether both images are at hand or
// one document's bytes are compared as it writes them.

#include "savegame/chunk_compare.h"

#include <gtest/gtest.h>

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
