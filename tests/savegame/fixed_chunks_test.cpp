// The six raw-record chunks: the version choice, the round, the record sizes
// taken from the file, and the alarm record that runs to the end of the file.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "core_test_support.h"
#include "savegame/fixed_chunks.h"

namespace kestrion::savegame {
namespace {

using test::CoreDocument;

// Drives single chunks of a fresh document directly and checks what reading, editing and clearing
// do to them. The version and alarm tests feed a memory stream to ReadFromStream and then look at
// the stored record, the effective version, the number of questions asked and the Modified flag. A
// version read has to come first, since it both creates the stored number and settles the
// effective version. The game tests size the record themselves before they set values in it.
foundation::Bytes int32Bytes(std::int32_t value) {
  foundation::Bytes bytes(4);
  // Copies in the host's byte order, so 94 becomes 5E 00 00 00 on a little-endian machine.
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

TEST(TLS_VER, RecordSizesComeFromTheChunkTable) {
  // Nothing is read here, so these are the sizes right after construction, and version 0 stands
  // for "none settled yet".
  CoreDocument doc;
  EXPECT_EQ(doc.document.Ver().DataSize(), 4);
  EXPECT_EQ(doc.document.Map().DataSize(), 196624);
  EXPECT_EQ(doc.document.User().DataSize(), 6272);
  EXPECT_EQ(doc.document.Game().DataSize(), 0);
  EXPECT_EQ(doc.document.Regn().DataSize(), 108092);
  EXPECT_EQ(doc.document.Alrm().DataSize(), 0);
  EXPECT_EQ(doc.document.Version(), 0);
}

struct VersionCase {
  std::int32_t stored;
  // An empty choice acts as a dismissed question and ends the read with StatusCancelled.
  std::optional<std::int32_t> choice;
  Status status;
  std::int32_t version;  // effective version after the read
  int questions;
};

class VersionRead : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionRead, AsksOnlyForUnknownNumbers) {
  const VersionCase& c = GetParam();
  CoreDocument doc;
  // Must be set before the read, because the read itself asks the question.
  doc.services.versionChoice = c.choice;
  foundation::MemoryStream stream(int32Bytes(c.stored));
  EXPECT_EQ(doc.document.Ver().ReadFromStream(stream), c.status);
  EXPECT_EQ(doc.services.versionQuestions, c.questions);
  EXPECT_EQ(doc.document.Version(), c.version);
  // The stored number survives even a cancelled read: 94 without a choice still gives 94 here
  // while Version() stays 0.
  EXPECT_EQ(doc.document.Ver().GetVersionValue(), c.stored);
  EXPECT_FALSE(doc.document.Modified());
}

// The first two rows offer a choice that differs from the stored number, so a needless question
// would show in the version: 92 stored with 93 offered must stay 92.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionRead,
    ::testing::Values(VersionCase{92, 93, StatusOk, 92, 0}, VersionCase{93, 92, StatusOk, 93, 0},
                      VersionCase{94, 93, StatusOk, 93, 1}, VersionCase{91, 92, StatusOk, 92, 1},
                      VersionCase{0, 93, StatusOk, 93, 1}, VersionCase{-1, 92, StatusOk, 92, 1},
                      VersionCase{94, std::nullopt, StatusCancelled, 0, 1},
                      // A chooser can only give the two versions.
                      VersionCase{94, 94, StatusCancelled, 0, 1}));

TEST(TLS_VER, ChosenVersionKeepsTheStoredNumberForWriting) {
  CoreDocument doc;
  doc.services.versionChoice = 93;
  foundation::MemoryStream in(int32Bytes(94));
  ASSERT_EQ(doc.document.Ver().ReadFromStream(in), StatusOk);
  foundation::MemoryStream out;
  EXPECT_EQ(doc.document.Ver().WriteToStream(out), StatusOk);
  EXPECT_EQ(out.bytes(), int32Bytes(94));
}

TEST(TLS_VER, EditedNumberTakesEffectOnlyOnTheNextRead) {
  CoreDocument doc;
  foundation::MemoryStream in(int32Bytes(92));
  ASSERT_EQ(doc.document.Ver().ReadFromStream(in), StatusOk);
  // Setting the number it already holds is no edit and must leave the document unmarked.
  doc.document.Ver().SetVersionValue(92);
  EXPECT_FALSE(doc.document.Modified());
  doc.document.Ver().SetVersionValue(93);
  EXPECT_TRUE(doc.document.Modified());
  EXPECT_EQ(doc.document.Ver().GetVersionValue(), 93);
  EXPECT_EQ(doc.document.Version(), 92);
}

TEST(TLS_VER, ClearForgetsVersionAndRecord) {
  CoreDocument doc;
  foundation::MemoryStream in(int32Bytes(93));
  ASSERT_EQ(doc.document.Ver().ReadFromStream(in), StatusOk);
  doc.document.Ver().Clear();
  EXPECT_EQ(doc.document.Version(), 0);
  EXPECT_EQ(doc.document.Ver().GetVersionValue(), 0);
  // Without a record there is nothing to store the number in.
  doc.document.Ver().SetVersionValue(5);
  EXPECT_EQ(doc.document.Ver().GetVersionValue(), 0);
  EXPECT_FALSE(doc.document.Modified());
}

TEST(TLS_GAME, RoundIsTheFirstValue) {
  CoreDocument doc;
  TLS_GAME& game = doc.document.Game();
  EXPECT_EQ(game.GetRound(), 0);
  // A new game record has no bytes, so it needs a size before a value can be stored at index 0.
  game.SetDataSize(12);
  game.SetInt32At(0, 7);
  EXPECT_EQ(game.GetRound(), 7);
  // Zero and negative rounds are refused, and 7 is already the current round; none of them may
  // mark the document.
  for (std::int32_t unchanged : {0, -5, 7}) {
    game.SetRound(unchanged);
    EXPECT_EQ(game.GetRound(), 7);
    EXPECT_FALSE(doc.document.Modified()) << unchanged;
  }
  game.SetRound(8);
  EXPECT_EQ(game.GetRound(), 8);
  EXPECT_TRUE(doc.document.Modified());
}

TEST(TLS_GAME, SetRoundOnAShortRecordDoesNothing) {
  // Both sizes are below the four bytes of the round, so neither record can hold it.
  for (std::int32_t size : {0, 3}) {
    CoreDocument doc;
    TLS_GAME& game = doc.document.Game();
    game.SetDataSize(size);
    if (size > 0) {
      // The pattern makes a partial write visible: each of the three bytes must still be 0xAB
      // afterwards.
      std::memset(game.Data(), 0xAB, static_cast<std::size_t>(size));
    }
    game.SetRound(5);
    EXPECT_EQ(game.GetRound(), 0);
    EXPECT_EQ(game.DataSize(), size);
    EXPECT_FALSE(doc.document.Modified());
    for (std::int32_t i = 0; i < size; ++i) {
      EXPECT_EQ(game.Data()[i], 0xAB);
    }
  }
}

TEST(TLS_ALRM, TakesTheRestOfTheStream) {
  CoreDocument doc;
  foundation::MemoryStream stream(foundation::Bytes{1, 2, 3, 4, 5, 6});
  // Reading starts at the stream's position, so of six bytes the last four, 3 to 6, become the
  // record.
  stream.setPosition(2);
  EXPECT_EQ(doc.document.Alrm().ReadFromStream(stream), StatusOk);
  EXPECT_EQ(doc.document.Alrm().DataSize(), 4);
  EXPECT_EQ(doc.document.Alrm().Data()[0], 3);
  EXPECT_EQ(doc.document.Alrm().Data()[3], 6);
}

TEST(TLS_ALRM, EmptyAtTheEndOfTheStream) {
  CoreDocument doc;
  foundation::MemoryStream stream(foundation::Bytes{1, 2});
  stream.setPosition(2);
  // No bytes left is a valid empty record, not an error, and it is written back as nothing at all,
  // without a length.
  EXPECT_EQ(doc.document.Alrm().ReadFromStream(stream), StatusOk);
  EXPECT_EQ(doc.document.Alrm().DataSize(), 0);
  foundation::MemoryStream out;
  EXPECT_EQ(doc.document.Alrm().WriteToStream(out), StatusOk);
  EXPECT_TRUE(out.bytes().empty());
}

TEST(FixedChunks, HexFormIsABlockOfGroupsOfFourBytes) {
  CoreDocument doc;
  TLS_GAME& game = doc.document.Game();
  // Ten bytes give two full groups and a remainder of two, which is written short and not padded.
  game.SetDataSize(10);
  for (std::uint8_t i = 0; i < 10; ++i) {
    game.Data()[i] = i;
  }
  EXPECT_EQ(test::hexText([&](hexfile::THexFileStream& hex) { game.WriteHex(1, hex); }),
            "\t00010203\t04050607\t0809\r\n");
  game.SetDataSize(0);
  // An empty record still produces its indentation and line end.
  EXPECT_EQ(test::hexText([&](hexfile::THexFileStream& hex) { game.WriteHex(1, hex); }), "\t\r\n");
}

}  // namespace
}  // namespace kestrion::savegame
