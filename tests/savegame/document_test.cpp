// The document: chunk order and tag checks, the modified flag and its
// notifications, progress areas and Cancel, the version question, and the
// game and alarm records whose sizes come from the file.
//
// Whole files are composed with the fixture builder (tools/fixture).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "fixture/games.h"
#include "fixture/saved_game.h"
#include "fixture/writer.h"
#include "savegame/fixed_chunks.h"
#include "savegame/object_list.h"
#include "savegame/players.h"

namespace kestrion::savegame {
namespace {

using test::CoreDocument;

// For tests that need only the file's bytes; those that also need the chunk offsets call
// fixture::write themselves.
foundation::Bytes bytesOf(const fixture::SavedGame& game) {
  return fixture::write(game).bytes;
}

/// A progress dialog that records the calls and presses Cancel after a given
/// number of NextArea calls.
class FakeProgress : public foundation::IProgress {
 public:
  // With the default of -1 Cancel is never pressed.
  explicit FakeProgress(int cancelAfterParts = -1) : cancelAfter_(cancelAfterParts) {}
  // Returns the index of the new area, 0 for the first. PopArea only counts and leaves pushed
  // alone, so the tests can still see each area after it was closed.
  std::int32_t PushArea(std::int32_t parts) override {
    pushed.push_back(parts);
    return static_cast<std::int32_t>(pushed.size()) - 1;
  }
  void NextArea() override {
    // Once pressed, Cancel stays pressed: cancelled_ is not reset, and both SetProgress and
    // Cancelled report it from then on.
    ++nextAreas;
    if (cancelAfter_ >= 0 && nextAreas >= cancelAfter_) {
      cancelled_ = true;
    }
  }
  void PopArea() override { ++popped; }
  bool SetProgress(std::uint8_t /*percent*/) override { return cancelled_; }
  bool Cancelled() const override { return cancelled_; }
  void SetAllowCancel(bool /*allow*/) override {}

  std::vector<std::int32_t> pushed;
  int popped = 0;
  int nextAreas = 0;

 private:
  int cancelAfter_;
  bool cancelled_ = false;
};

TEST(TLoM, NewDocumentIsEmptyAndUnmodified) {
  CoreDocument doc;
  int notifications = 0;
  // Attached after construction, so the count covers only the getters called below: reading must
  // not notify.
  doc.document.ModifiedNotification = [&](bool) { ++notifications; };
  EXPECT_FALSE(doc.document.Modified());
  EXPECT_EQ(doc.document.Version(), 0);
  EXPECT_EQ(doc.document.Plr().Count(), 0);
  EXPECT_EQ(doc.document.Spr().Count(), 0);
  EXPECT_EQ(notifications, 0);
}

TEST(TLoM, SetModifiedNotifiesOnlyOnAChange) {
  CoreDocument doc;
  std::vector<std::string> calls;
  doc.document.ModifiedNotification = [&](bool value) {
    calls.push_back(value ? "window:true" : "window:false");
  };
  doc.document.OnChange = [&](TLoM& sender) {
    calls.push_back(sender.Modified() ? "onchange:true" : "onchange:false");
  };
  // The document starts unmodified, so the first call changes nothing and the second true is a
  // repeat. Two real changes remain, each calling ModifiedNotification first and then OnChange,
  // which already sees the new value through the sender.
  doc.document.SetModified(false);
  doc.document.SetModified(true);
  doc.document.SetModified(true);
  doc.document.SetModified(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"window:true", "onchange:true", "window:false",
                                             "onchange:false"}));
}

TEST(TLoM, LoadAndSaveGiveTheSameBytesAndClearModified) {
  const foundation::Bytes bytes = bytesOf(fixture::minimal(93));
  CoreDocument doc;
  // Set beforehand so that the load has a flag to clear; the same is done before saving.
  doc.document.SetModified(true);
  ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
  EXPECT_FALSE(doc.document.Modified());
  EXPECT_EQ(doc.document.Version(), 93);
  EXPECT_EQ(doc.document.Game().GetRound(), 1);
  EXPECT_EQ(doc.document.Alrm().DataSize(), 0);

  doc.document.SetModified(true);
  // Starts as an error so that StatusOk can only come from the save.
  Status status = StatusError;
  EXPECT_EQ(test::saveImage(doc.document, &status), bytes);
  EXPECT_EQ(status, StatusOk);
  EXPECT_FALSE(doc.document.Modified());
}

// An export is no save: the flag must survive it, or unsaved changes would be taken for saved
// ones.
TEST(TLoM, SaveAsHexLeavesModifiedAndConvertsBackToTheFile) {
  const foundation::Bytes bytes = bytesOf(fixture::minimal(92));
  CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
  doc.document.SetModified(true);
  Status status = StatusError;
  const std::string text = test::saveHex(doc.document, &status);
  EXPECT_EQ(status, StatusOk);
  EXPECT_TRUE(doc.document.Modified());
  // The tag's eight bytes include the NUL, hence the final 00. The version 92 is 0x5C, written as
  // a little-endian 32-bit value.
  const std::string head = "(LS_VER_) \r\n4C535F5645525F00\r\n5C000000\t\r\n(LS_MAP_) \r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(test::hexImage(text), bytes);
}

TEST(TLoM, EveryChunkIsIntroducedByItsTagInHex) {
  const foundation::Bytes bytes = bytesOf(fixture::minimal(93));
  CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
  const std::string text = test::saveHex(doc.document);
  std::size_t from = 0;
  for (const ChunkInfo& row : ChunkTable) {
    std::string header = "(" + std::string(row.TagText()) + ") \r\n";
    // The length of 8 is given explicitly because a string built from the tag alone would end at
    // its NUL and lose the last two digits.
    for (char c : std::string(row.Tag, 8)) {
      char digits[3];
      // Without the cast to unsigned char, a negative char would be widened to more than two
      // digits.
      std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
      header += digits;
    }
    header += "\r\n";
    const std::size_t at = text.find(header, from);
    ASSERT_NE(at, std::string::npos) << row.TagText();
    EXPECT_TRUE(at == 0 || text.compare(at - 2, 2, "\r\n") == 0);
    // Each search begins behind the previous header, so headers in the wrong order fail as well as
    // missing ones.
    from = at + header.size();
  }
  // The players chunk of a game without players is the end marker alone.
  EXPECT_NE(text.find("(LS_PLR_) \r\n4C535F504C525F00\r\nFFFFFFFF\r\n\r\n(LS_REGN) "),
            std::string::npos);
}

// The stream holds the map tag where row 0, the version tag, is expected. The message names the
// expected tag and not the one found. A stream that ends inside the tag raises an error too.
TEST(TLoM, ExpectChunkTagNamesTheMisplacedTag) {
  CoreDocument doc;
  foundation::MemoryStream stream(foundation::Bytes{'L', 'S', '_', 'M', 'A', 'P', '_', 0});
  try {
    doc.document.ExpectChunkTag(stream, 0);
    FAIL() << "no error";
  } catch (const foundation::Exception& error) {
    EXPECT_EQ(error.Message(), "LS_VER_ ist nicht an der passenden Stelle");
  }
  foundation::MemoryStream shortStream(foundation::Bytes{'L', 'S', '_'});
  EXPECT_THROW(doc.document.ExpectChunkTag(shortStream, 0), foundation::Exception);
}

TEST(TLoM, ObjectListOneByteShortIsCaughtByTheNextTag) {
  // Index 3 is the user chunk. Everything from its tag on moves by one byte, so the fixed
  // distances from user to game and from region to alarm still hold.
  fixture::FileImage image = fixture::write(fixture::minimal(93));
  // One stray byte between the object list and the user chunk: the chunk check
  // still finds every tag, the document reads the list and misses the tag.
  image.bytes.insert(image.bytes.begin() + static_cast<std::ptrdiff_t>(image.chunkOffsets[3]),
                     0x5A);
  CoreDocument doc;
  try {
    test::loadImage(doc.document, image.bytes);
    FAIL() << "no error";
  } catch (const foundation::Exception& error) {
    EXPECT_EQ(error.Message(), "LS_USER ist nicht an der passenden Stelle");
  }
}

TEST(TLoM, UnknownVersionCancelledIsAReadingError) {
  fixture::SavedGame game = fixture::minimal(93);
  game.version = 94;
  // The stored number says 94 while the parties are laid out as in 93. The test leaves
  // versionChoice at its default, which must make the load fail after a single question.
  game.partyLayout = 93;
  CoreDocument doc;
  try {
    test::loadImage(doc.document, bytesOf(game));
    FAIL() << "no error";
  } catch (const foundation::Exception& error) {
    EXPECT_EQ(error.Message(), "Beim Lesen von LS_VER_ ist ein Fehler aufgetreten");
  }
  EXPECT_EQ(doc.services.versionQuestions, 1);
}

TEST(TLoM, UnknownVersionReadAsChosenIsWrittenWithItsStoredNumber) {
  for (std::int32_t layout : {92, 93}) {
    fixture::SavedGame game = fixture::varied(93);
    game.version = 94;
    game.partyLayout = layout;
    const foundation::Bytes bytes = bytesOf(game);
    CoreDocument doc;
    doc.services.versionChoice = layout;
    ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
    // Two numbers are kept apart: Version() gives the layout used for reading, GetVersionValue()
    // the number from the file. Saving must write the latter, or the bytes would differ.
    EXPECT_EQ(doc.document.Version(), layout);
    EXPECT_EQ(doc.document.Ver().GetVersionValue(), 94);
    EXPECT_EQ(test::saveImage(doc.document), bytes);
  }
}

TEST(TLoM, EmptyGameRecordHasRoundZero) {
  fixture::SavedGame game = fixture::minimal(93);
  // The players tag then follows the game tag directly, and GetRound must give 0 although there is
  // no record to read it from. The alarm record takes its three bytes from what is left of the
  // file.
  game.game.clear();
  game.alarm = {1, 2, 3};
  const foundation::Bytes bytes = bytesOf(game);
  CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
  EXPECT_EQ(doc.document.Game().DataSize(), 0);
  EXPECT_EQ(doc.document.Game().GetRound(), 0);
  EXPECT_EQ(doc.document.Alrm().DataSize(), 3);
  EXPECT_EQ(test::saveImage(doc.document), bytes);
}

TEST(TLoM, ReloadingReplacesTheLists) {
  fixture::SavedGame game = fixture::minimal(93);
  game.players.push_back(fixture::player(1, 1, "Eins"));
  const foundation::Bytes bytes = bytesOf(game);
  CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
  // A load that appended to the lists would give two players and two places here.
  ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
  EXPECT_EQ(doc.document.Plr().Count(), 1);
  EXPECT_EQ(doc.document.Spr().Count(), 1);
  EXPECT_EQ(doc.document.GetPlayer(0)->GetName(), "Eins");
  doc.document.ClearLists();
  EXPECT_EQ(doc.document.Plr().Count(), 0);
  EXPECT_EQ(doc.document.Spr().Count(), 0);
}

TEST(TLoM, ProgressHasSevenPartsAndEightSteps) {
  const foundation::Bytes bytes = bytesOf(fixture::minimal(93));
  CoreDocument doc;
  FakeProgress progress;
  savegame::ChunkOffsets offsets{};
  ASSERT_EQ(LocateChunks(bytes, offsets), 0);
  hexfile::TProgressFileStream in(&progress, std::make_unique<foundation::MemoryStream>(bytes));
  ASSERT_EQ(doc.document.LoadFromStream(in, offsets), StatusOk);
  EXPECT_EQ(progress.pushed, std::vector<std::int32_t>{7});
  // There is one step for each of the eight chunks, although the area is divided into only seven
  // parts. The single push must be matched by a single pop.
  EXPECT_EQ(progress.nextAreas, 8);
  EXPECT_EQ(progress.popped, 1);

  FakeProgress saving;
  hexfile::TProgressFileStream out(&saving, std::make_unique<foundation::MemoryStream>());
  EXPECT_EQ(doc.document.SaveToStream(out), StatusOk);
  EXPECT_EQ(saving.pushed, std::vector<std::int32_t>{7});
  EXPECT_EQ(saving.nextAreas, 8);
  EXPECT_EQ(saving.popped, 1);
}

TEST(TLoM, CancelledLoadReturnsWithoutError) {
  const foundation::Bytes bytes = bytesOf(fixture::minimal(93));
  CoreDocument doc;
  // Cancel is pressed at the second NextArea but acted on only once the object list has been read,
  // so the stream stops at the user tag. A cancelled load must leave the modified flag alone and
  // still close its progress area.
  FakeProgress progress(2);
  savegame::ChunkOffsets offsets{};
  ASSERT_EQ(LocateChunks(bytes, offsets), 0);
  hexfile::TProgressFileStream in(&progress, std::make_unique<foundation::MemoryStream>(bytes));
  doc.document.SetModified(true);
  EXPECT_EQ(doc.document.LoadFromStream(in, offsets), StatusCancelled);
  EXPECT_TRUE(doc.document.Modified());
  EXPECT_EQ(progress.popped, 1);
  // Version and map were read, the object list was read and then cancelled.
  EXPECT_EQ(in.position(),
            static_cast<std::int64_t>(fixture::write(fixture::minimal(93)).chunkOffsets[3]));
}

TEST(TLoM, CancelledSaveKeepsModified) {
  const foundation::Bytes bytes = bytesOf(fixture::minimal(93));
  CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
  doc.document.SetModified(true);
  FakeProgress progress(3);
  hexfile::TProgressFileStream out(&progress, std::make_unique<foundation::MemoryStream>());
  EXPECT_EQ(doc.document.SaveToStream(out), StatusCancelled);
  EXPECT_TRUE(doc.document.Modified());
  EXPECT_EQ(progress.popped, 1);
  // No further step is reported once the save has noticed Cancel.
  EXPECT_EQ(progress.nextAreas, 3);
}

TEST(TLoM, CancelledHexExportStops) {
  const foundation::Bytes bytes = bytesOf(fixture::minimal(93));
  CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
  FakeProgress progress(1);
  auto sink = std::make_unique<foundation::MemoryStream>();
  // The pointer is taken before the stream is moved into hex, which owns it from then on; it may
  // be used only while hex exists.
  foundation::MemoryStream* text = sink.get();
  hexfile::THexFileStream hex(&progress, std::move(sink));
  EXPECT_EQ(doc.document.SaveAsHex(hex), StatusCancelled);
  EXPECT_EQ(progress.popped, 1);
  const std::string written(text->bytes().begin(), text->bytes().end());
  // Cancel is seen after the chunk during which it was pressed.
  EXPECT_NE(written.find("(LS_MAP_) "), std::string::npos);
  EXPECT_EQ(written.find("LS_SPR_"), std::string::npos);
}

/// A stream that refuses every write after a number of bytes.
class FailingStream : public foundation::MemoryStream {
 public:
  explicit FailingStream(std::size_t limit) : limit_(limit) {}
  std::size_t write(const void* buffer, std::size_t count) override {
    // A write that would pass the limit is refused as a whole, so no part of it is stored.
    // Reaching the limit exactly is allowed.
    if (bytes().size() + count > limit_) {
      throw foundation::EWriteError("Die Datei X kann nicht geschrieben werden.");
    }
    return MemoryStream::write(buffer, count);
  }

 private:
  std::size_t limit_;
};

TEST(TLoM, WriteErrorsBecomeAStatus) {
  const foundation::Bytes bytes = bytesOf(fixture::minimal(93));
  // The limits fail the save at different places: at the first byte, inside the version tag, at
  // the map tag right behind the 12-byte version chunk, 48 bytes past the object list's tag, and
  // at the very last byte. Each time the error must come back as a status, not an exception, and
  // the document must stay modified.
  for (std::size_t limit :
       {std::size_t{0}, std::size_t{5}, std::size_t{12}, std::size_t{196700}, bytes.size() - 1}) {
    CoreDocument doc;
    ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
    doc.document.SetModified(true);
    FailingStream out(limit);
    EXPECT_NE(doc.document.SaveToStream(out), StatusOk) << limit;
    EXPECT_TRUE(doc.document.Modified());
  }
}

TEST(TLoM, RepeatedTagsThatMakeTheGameRecordNegativeAreRefused) {
  // A party's AddData carries a user tag, a user record, a game tag and a
  // players tag. The chunk check takes the first occurrences and succeeds;
  // the document reads the object list past them, so the players tag lies
  // before the real game record.
  fixture::SavedGame game = fixture::minimal(93);
  fixture::Party party = fixture::party(1);
  fixture::appendTag(party.addData, "LS_USER");
  // Tag and record together put the false game tag 8 + 6272 = 6280 bytes behind the false user
  // tag, the distance the chunk check demands.
  party.addData.resize(party.addData.size() + 6272, 0);
  fixture::appendTag(party.addData, "LS_GAME");
  fixture::appendTag(party.addData, "LS_PLR_");
  game.places.push_back(fixture::openAir(party));
  const foundation::Bytes bytes = bytesOf(game);
  savegame::ChunkOffsets offsets{};
  ASSERT_EQ(LocateChunks(bytes, offsets), 0);

  CoreDocument doc;
  try {
    test::loadImage(doc.document, bytes);
    FAIL() << "no error";
  } catch (const foundation::Exception& error) {
    EXPECT_EQ(error.Message(), "Beim Lesen von LS_GAME ist ein Fehler aufgetreten");
  }
  // The negative size must be refused before any record is set up, so the game record stays empty.
  EXPECT_EQ(doc.document.Game().DataSize(), 0);
}

}  // namespace
}  // namespace kestrion::savegame
