/*
 * Checks the search for the chunk tags of a saved game: the table of tags and sizes, the offsets
 * found in valid images, and the refusal of damaged ones. Images come from makeChunkImage, which
 * also supplies the offsets to compare with. The LocateChunks tests go through locate, which runs
 * the search in memory and again through a file, so each image there tests both. The last test
 * opens files by path and separates a refused file (-1) from one that cannot be opened (an
 * exception).
 */
#include "savegame/chunk_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/byte_source.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "support/chunk_image.h"
#include "support/test_support.h"

namespace kestrion::savegame {
namespace {

using test::ChunkImageShape;
using test::makeChunkImage;

// Overwrites in place and does not grow the buffer, so at + length must lie within bytes. A length
// of 7 leaves the NUL behind a tag as it was; 8 writes the NUL too.
void putText(foundation::Bytes& bytes, std::size_t at, const char* text, std::size_t length) {
  std::memcpy(bytes.data() + at, text, length);
}

// LocateChunks of bytes, checked against the search in a file a piece at a
// time, which must find the same.
std::int32_t locate(const foundation::Bytes& bytes, ChunkOffsets& offsets) {
  const std::int32_t whole = LocateChunks(bytes, offsets);
  test::TempDir dir;
  const std::filesystem::path file = dir / "chunks.sav";
  test::writeFileBytes(file, bytes);
  foundation::FileSource source(file);
  ChunkOffsets inPieces{};
  // Starts as true so that the check below proves the search itself reports a good read.
  bool readFailed = true;
  EXPECT_EQ(LocateChunksInSource(source, inPieces, readFailed), whole);
  EXPECT_FALSE(readFailed);
  // Offsets are compared only after success; what a failed search leaves in them is not part of
  // the contract tested here.
  if (whole == 0) {
    EXPECT_EQ(inPieces, offsets);
  }
  // A file that became shorter than it was when opened is a failed read.
  std::filesystem::resize_file(file, bytes.size() / 2);
  EXPECT_EQ(LocateChunksInSource(source, inPieces, readFailed), -1);
  // Only an image that was valid as a whole must end in a failed read. A damaged one may be
  // refused before the search reaches the missing half.
  EXPECT_TRUE(readFailed || whole != 0);
  return whole;
}

TEST(ChunkTable, RowsAndFixedSizes) {
  static_assert(sizeof(ChunkInfo) == 16);
  const char* tags[] = {"LS_VER_", "LS_MAP_", "LS_SPR_", "LS_USER",
                        "LS_GAME", "LS_PLR_", "LS_REGN", "LS_ALRM"};
  const std::int32_t counts[] = {1, 1, 10000, 1, 1, 9, 1, 1};
  // -1 marks the chunks whose length differs from file to file; the others give the bytes behind
  // the 8-byte tag.
  const std::int32_t sizes[] = {4, 196624, -1, 6272, -1, -1, 108092, -1};
  for (std::size_t k = 0; k < ChunkTable.size(); ++k) {
    EXPECT_EQ(std::memcmp(ChunkTable[k].Tag, tags[k], 8), 0) << k;  // the NUL included
    EXPECT_EQ(ChunkTable[k].Count, counts[k]) << k;
    EXPECT_EQ(ChunkTable[k].Size, sizes[k]) << k;
  }
  // These follow from the sizes above with 8 bytes for each tag: 8 + 4 = 12, 12 + 8 + 196624 =
  // 196644, 8 + 6272 = 6280, 8 + 108092 = 108100. The minimum size is the end of the object list's
  // tag, 196644 + 8 = 196652.
  EXPECT_EQ(MapTagOffset, 12);
  EXPECT_EQ(ObjectsTagOffset, 196644);
  EXPECT_EQ(UserToGameDistance, 6280);
  EXPECT_EQ(RegionToAlarmDistance, 108100);
  EXPECT_EQ(MinimumFileSize, 196652);
}

TEST(LocateChunks, FindsEveryTagOfASavedGame) {
  ChunkImageShape shape;
  shape.objectList.assign(1000, 0x5A);
  shape.gameRecordSize = 333;
  const auto image = makeChunkImage(shape);
  ChunkOffsets offsets{};
  ASSERT_EQ(locate(image.bytes, offsets), 0);
  EXPECT_EQ(offsets, image.offsets);
  // The offsets are also worked out by hand, so that an error shared by the image builder and the
  // search would show: user tag at 197652, game tag at 203932, players tag at 204273.
  EXPECT_EQ(offsets[ChunkUser], 196652 + 1000);
  EXPECT_EQ(offsets[ChunkGame], offsets[ChunkUser] + 6280);
  EXPECT_EQ(offsets[ChunkPlayers], offsets[ChunkGame] + 8 + 333);
}

TEST(LocateChunks, AcceptsEmptyGameAndAlarmRecords) {
  ChunkImageShape shape;
  shape.gameRecordSize = 0;   // "LS_PLR_" directly behind "LS_GAME"
  shape.alarmRecordSize = 0;  // the file ends with the "LS_ALRM" tag
  const auto image = makeChunkImage(shape);
  ChunkOffsets offsets{};
  ASSERT_EQ(locate(image.bytes, offsets), 0);
  EXPECT_EQ(offsets, image.offsets);
  EXPECT_EQ(offsets[ChunkPlayers], offsets[ChunkGame] + 8);
  EXPECT_EQ(image.bytes.size(), static_cast<std::size_t>(offsets[ChunkAlarm]) + 8);
}

TEST(LocateChunks, RejectsWhatIsNoSavedGame) {
  const auto valid = makeChunkImage();
  const auto& at = valid.offsets;
  struct Case {
    const char* name;
    std::function<void(foundation::Bytes&)> damage;
  };
  // Each entry breaks one rule of the layout. Index 6 is the last character of the version tag and
  // 19 is the NUL of the map tag (12 + 7). The user tag put into the object list is found first,
  // and no game tag stands 6280 bytes behind it.
  const Case cases[] = {
      {"empty file", [](foundation::Bytes& b) { b.clear(); }},
      {"shorter than 196652 bytes", [](foundation::Bytes& b) { b.resize(196651); }},
      {"only the first three chunks", [](foundation::Bytes& b) { b.resize(196652 + 4); }},
      {"version tag damaged", [](foundation::Bytes& b) { b[6] = 'X'; }},
      {"NUL of the map tag missing", [](foundation::Bytes& b) { b[19] = ' '; }},
      {"object list tag damaged", [](foundation::Bytes& b) { b[196644] = 'l'; }},
      {"lower-case user tag",
       [&](foundation::Bytes& b) {
         putText(b, static_cast<std::size_t>(at[ChunkUser]), "ls_user", 7);
       }},
      {"lower-case alarm tag",
       [&](foundation::Bytes& b) {
         putText(b, static_cast<std::size_t>(at[ChunkAlarm]), "ls_alrm", 7);
       }},
      {"game tag not 6280 bytes behind the user tag",
       [&](foundation::Bytes& b) {
         b.insert(b.begin() + at[ChunkUser] + 8, 0);  // user record one byte too long
       }},
      {"region record one byte short",
       [&](foundation::Bytes& b) { b.erase(b.begin() + at[ChunkRegion] + 8); }},
      {"user tag inside the object list",
       [](foundation::Bytes& b) {
         b.insert(b.begin() + 196652 + 4, {'L', 'S', '_', 'U', 'S', 'E', 'R', 0});
       }},
      {"no player tag",
       [&](foundation::Bytes& b) { b[static_cast<std::size_t>(at[ChunkPlayers]) + 3] = 'p'; }},
      {"region present, file ends before the alarm tag",
       [&](foundation::Bytes& b) { b.resize(static_cast<std::size_t>(at[ChunkAlarm]) + 7); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case damages its own copy, because the offsets in at describe the undamaged image.
    foundation::Bytes bytes = valid.bytes;
    c.damage(bytes);
    ChunkOffsets offsets{};
    EXPECT_EQ(locate(bytes, offsets), -1);
  }
}

TEST(LocateChunks, TakesTheFirstOccurrenceBehindThePreviousTag) {
  ChunkImageShape shape;
  shape.gameRecordSize = 32;
  auto image = makeChunkImage(shape);
  const auto gameRecord = static_cast<std::size_t>(image.offsets[ChunkGame]) + 8;
  ChunkOffsets offsets{};

  // A user tag behind the real one is searched no more.
  putText(image.bytes, gameRecord, "LS_USER", 8);
  ASSERT_EQ(locate(image.bytes, offsets), 0);
  EXPECT_EQ(offsets, image.offsets);

  // A player tag inside the game record ends the game record there.
  putText(image.bytes, gameRecord + 4, "LS_PLR_", 8);
  ASSERT_EQ(locate(image.bytes, offsets), 0);
  EXPECT_EQ(offsets[ChunkPlayers], static_cast<std::int32_t>(gameRecord + 4));
  // The search for the region tag goes on from the early player tag and still reaches the real
  // one; the rest of the game record just counts as players data.
  EXPECT_EQ(offsets[ChunkRegion], image.offsets[ChunkRegion]);
}

// Read a piece at a time, a tag may lie across two pieces: the user tag is
// searched from behind the object list's tag in pieces of 256 KiB.
TEST(LocateChunks, FindsATagAcrossTwoPiecesOfTheFile) {
  // A piece has 262144 bytes and the tag begins length bytes into the search. At 262136 it ends
  // exactly with the first piece, from 262137 to 262143 it is split, and at 262144 it begins the
  // second piece.
  for (std::size_t length = 262130; length <= 262150; ++length) {
    SCOPED_TRACE(length);
    ChunkImageShape shape;
    shape.objectList.assign(length, 0x4C);  // "L", like the tags' first byte
    const auto image = makeChunkImage(shape);
    ChunkOffsets offsets{};
    ASSERT_EQ(locate(image.bytes, offsets), 0);
    EXPECT_EQ(offsets, image.offsets);
  }
}

TEST(LocateChunksInFile, ReadsTheFileAndRaisesItsErrors) {
  test::TempDir dir;
  const auto image = makeChunkImage();
  test::writeFileBytes(dir / "a.sav", image.bytes);
  ChunkOffsets offsets{};
  EXPECT_EQ(LocateChunksInFile(dir / "a.sav", offsets), 0);
  EXPECT_EQ(offsets, image.offsets);

  test::writeFileBytes(dir / "short.sav", {'L', 'S'});
  EXPECT_EQ(LocateChunksInFile(dir / "short.sav", offsets), -1);

  const auto missing = dir / "fehlt.sav";
  try {
    LocateChunksInFile(missing, offsets);
    ADD_FAILURE() << "no error";
  } catch (const foundation::EFOpenError& error) {
    // The literal is UTF-8 while the message is in code page 1252, where the umlaut is a single
    // byte, so the expected text is converted first.
    EXPECT_EQ(error.Message(), foundation::utf8ToCp1252("Die Datei " + missing.string() +
                                                        " kann nicht geöffnet werden."));
  }
}

}  // namespace
}  // namespace kestrion::savegame
