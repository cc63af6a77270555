// The one open and save of the program: the rule that tells a saved game from
// its hex text, the refusals with their exact texts, the steps an observer is
// told, the stamp of the bytes read, and saves that leave the file and the
// document's Modified as they were on every failure.

#include "savegame/saved_game_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "fixture/games.h"
#include "fixture/writer.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "hexfile/hex_convert.h"
#include "savegame/document.h"
#include "savegame/fixed_chunks.h"
#include "support/test_support.h"

namespace kestrion::savegame {
namespace {

namespace fs = std::filesystem;
using namespace foundation::literals;

foundation::Bytes gameBytes(std::int32_t version = 93) {
  return fixture::write(fixture::varied(version)).bytes;
}

std::string hexTextOf(const foundation::Bytes& bytes) {
  test::CoreDocument doc;
  EXPECT_EQ(test::loadImage(doc.document, bytes), StatusOk);
  return test::saveHex(doc.document);
}

foundation::Bytes bytesOfText(const std::string& text) {
  return foundation::Bytes(text.begin(), text.end());
}

// A folder with the varied game as a saved game and as hex text, under the
// names given.
struct GameFiles {
  GameFiles(const char* savedGame, const char* hexText) {
    test::writeFileBytes(dir / savedGame, bytes);
    test::writeFileText(dir / hexText, hexTextOf(bytes));
  }
  test::TempDir dir;
  foundation::Bytes bytes = gameBytes();
  test::RecordingServices services;
};

// Writes down what an open tells.
class StepLog : public IOpenObserver {
 public:
  void FormKnown(bool hexText) override { steps.push_back(hexText ? "hex" : "binary"); }
  void Step(OpenStep step) override {
    static const char* const names[] = {"converting", "analysing", "creating", "freeing"};
    steps.push_back(names[static_cast<int>(step)]);
  }
  std::vector<std::string> steps;
};

// Cancel pressed before the first report.
class CancelledProgress : public foundation::IProgress {
 public:
  std::int32_t PushArea(std::int32_t /*parts*/) override { return 0; }
  void NextArea() override {}
  void PopArea() override {}
  bool SetProgress(std::uint8_t /*percent*/) override { return true; }
  bool Cancelled() const override { return true; }
  void SetAllowCancel(bool /*allow*/) override {}
};

class FaultGuard {
 public:
  explicit FaultGuard(foundation::AtomicFileWriter::FaultHook hook) {
    foundation::AtomicFileWriter::setFaultHook(std::move(hook));
  }
  ~FaultGuard() { foundation::AtomicFileWriter::setFaultHook(nullptr); }
};

TEST(SavedGameFile, TheContentTellsASavedGameFromHexText) {
  const std::string text = hexTextOf(gameBytes());
  struct Case {
    const char* name;
    foundation::Bytes bytes;
    bool savedGame;
  };
  const Case cases[] = {
      {"a saved game", gameBytes(), true},
      {"its hex text", bytesOfText(text), false},
      {"the version tag alone", bytesOfText(std::string("LS_VER_\0", 8)), true},
      {"a NUL byte anywhere", bytesOfText(std::string("00 11\0 22", 9)), true},
      {"text without NUL", bytesOfText("LS_VER_ 00"), false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(looksLikeSavedGame(c.bytes), c.savedGame) << c.name;
  }
}

TEST(SavedGameFile, OpensBothFormsByContentToTheSameDocument) {
  GameFiles files("Spiel.sav", "Spiel.hex");
  const test::TempDir& dir = files.dir;
  for (const char* name : {"Spiel.sav", "Spiel.hex"}) {
    SCOPED_TRACE(name);
    const OpenedGame opened = openSavedGame(dir / name, files.services.services(),
                                            {FileForm::ByContent, nullptr, nullptr, true});
    ASSERT_TRUE(opened.document);
    EXPECT_EQ(opened.fromHex, std::string(name) == "Spiel.hex");
    EXPECT_EQ(test::saveImage(*opened.document), files.bytes);
    EXPECT_EQ(opened.offsets, opened.document->Offsets());
    EXPECT_FALSE(opened.document->Modified());
    // The stamp is that of the bytes read: the file as it is on disk.
    const foundation::Bytes read = test::readFileBytes(dir / name);
    EXPECT_TRUE(opened.stamp.sameSizeAndTime(foundation::FileStamp::of(dir / name)));
    EXPECT_EQ(opened.stamp.hash, foundation::ContentHash::of(read.data(), read.size()));
    // Unasked, the bytes are not hashed.
    EXPECT_FALSE(openSavedGame(dir / name, files.services.services()).stamp.hash.has_value());
  }
}

TEST(SavedGameFile, ANamedFormIsTakenAsNamed) {
  GameFiles files("Spiel.txt", "Spiel.sav");
  const test::TempDir& dir = files.dir;
  test::RecordingServices& services = files.services;
  try {
    openSavedGame(dir / "Spiel.sav", services.services(), {FileForm::SavedGame});
    FAIL() << "hex text opened as a saved game";
  } catch (const ENotASavedGame& error) {
    EXPECT_EQ(std::string(error.what()), (dir / "Spiel.sav").string() + " ist keine LoM-Datei.");
  }
  EXPECT_THROW(openSavedGame(dir / "Spiel.txt", services.services(), {FileForm::HexText}),
               hexfile::EHexConvertException);
  EXPECT_TRUE(
      openSavedGame(dir / "Spiel.txt", services.services(), {FileForm::SavedGame}).document);
  EXPECT_TRUE(openSavedGame(dir / "Spiel.sav", services.services(), {FileForm::HexText}).document);
}

// The name stands in the refusal as it was given, also where Windows-1252
// has no character for it.
TEST(SavedGameFile, RefusalsNameTheFileAsGiven) {
  test::TempDir dir;
  const fs::path notAGame = dir / "Spielstände ☃.sav";
  const fs::path special = dir / "Größe.sav";
  test::writeFileBytes(notAGame, foundation::Bytes(200000, 0));
  test::writeFileBytes(special, fixture::specialEdition(111));
  test::RecordingServices services;
  try {
    openSavedGame(notAGame, services.services());
    FAIL() << "no refusal";
  } catch (const ENotASavedGame& error) {
    EXPECT_EQ(std::string(error.what()), notAGame.string() + " ist keine LoM-Datei.");
    EXPECT_EQ(error.SpecialEditionVersion(), std::nullopt);
  }
  try {
    openSavedGame(special, services.services());
    FAIL() << "no refusal";
  } catch (const ENotASavedGame& error) {
    EXPECT_EQ(std::string(error.what()),
              special.string() +
                  " ist ein Spielstand der Special Edition (Version 111); diese Spielstände "
                  "kann Kestrion nicht bearbeiten.");
    EXPECT_EQ(error.SpecialEditionVersion(), 111);
  }
  EXPECT_THROW(openSavedGame(dir / "fehlt.sav", services.services()), foundation::EFOpenError);
}

TEST(SavedGameFile, TheObserverIsToldEachStep) {
  GameFiles files("Spiel.sav", "Spiel.txt");
  const test::TempDir& dir = files.dir;
  test::RecordingServices& services = files.services;
  struct Case {
    const char* file;
    FileForm form;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"Spiel.sav", FileForm::SavedGame, {"binary", "analysing", "creating"}},
      {"Spiel.sav", FileForm::ByContent, {"binary", "analysing", "creating"}},
      {"Spiel.txt", FileForm::HexText, {"hex", "converting", "analysing", "creating"}},
      {"Spiel.txt", FileForm::ByContent, {"hex", "converting", "analysing", "creating"}},
      // The form named is told before the file is read; the content's only
      // once it is read.
      {"fehlt.sav", FileForm::SavedGame, {"binary", "analysing"}},
      {"fehlt.sav", FileForm::ByContent, {}},
  };
  for (const Case& c : cases) {
    StepLog log;
    try {
      openSavedGame(dir / c.file, services.services(), {c.form, nullptr, &log});
    } catch (const foundation::EFOpenError&) {
    }
    EXPECT_EQ(log.steps, c.steps) << c.file;
  }
}

// Without an observer of the steps, a saved game's chunks are looked for
// while its objects are read. What the open shows, asks and raises is the
// same as when they are looked for first (as with an observer); a file that
// turns out no saved game shows and asks nothing from its objects.
TEST(SavedGameFile, ChunksLookedForWhileTheObjectsAreReadOpenAsBefore) {
  const foundation::Bytes intact = gameBytes();
  ChunkOffsets offsets{};
  ASSERT_EQ(LocateChunks(intact, offsets), 0);
  const auto put32 = [](foundation::Bytes& bytes, std::size_t at, std::int32_t value) {
    std::memcpy(&bytes[at], &value, sizeof value);
  };
  const auto breakTag = [&](foundation::Bytes& bytes, int k) {
    bytes[static_cast<std::size_t>(offsets[static_cast<std::size_t>(k)]) + 6] = 'X';
  };
  constexpr std::size_t firstPlaceType = ObjectsTagOffset + 8 + 4;
  struct Case {
    const char* what;
    std::function<void(foundation::Bytes&)> damage;
    bool noSavedGame;
  };
  const Case cases[] = {
      {"intact", [](foundation::Bytes&) {}, false},
      {"unknown place type", [&](foundation::Bytes& b) { put32(b, firstPlaceType, 99); }, false},
      {"unknown place type, no user tag",
       [&](foundation::Bytes& b) {
         put32(b, firstPlaceType, 99);
         breakTag(b, ChunkUser);
       },
       true},
      {"other version", [&](foundation::Bytes& b) { put32(b, VersionTagOffset + 8, 95); }, false},
      {"other version, no player tag",
       [&](foundation::Bytes& b) {
         put32(b, VersionTagOffset + 8, 95);
         breakTag(b, ChunkPlayers);
       },
       true},
      {"cut before the region chunk",
       [&](foundation::Bytes& b) { b.resize(static_cast<std::size_t>(offsets[ChunkRegion])); },
       true},
      {"no object tag", [&](foundation::Bytes& b) { breakTag(b, ChunkObjects); }, true},
  };
  test::TempDir dir;
  const fs::path file = dir / "Spiel.sav";
  struct Outcome {
    std::string result;
    std::vector<std::string> messages;
    int versionQuestions = 0;
  };
  const auto open = [&](IOpenObserver* observer) {
    test::RecordingServices services;
    services.versionChoice = 93;
    Outcome outcome;
    try {
      const OpenedGame opened = openSavedGame(file, services.services(), {{}, nullptr, observer});
      // The bytes written back and the chunk offsets, as numbers.
      outcome.result = std::to_string(test::saveImage(*opened.document).size());
      for (const std::int32_t offset : opened.offsets) {
        outcome.result.append(1, ' ').append(std::to_string(offset));
      }
    } catch (const std::exception& error) {
      outcome.result = error.what();
    }
    outcome.messages = services.messages;
    outcome.versionQuestions = services.versionQuestions;
    return outcome;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    foundation::Bytes bytes = intact;
    c.damage(bytes);
    test::writeFileBytes(file, bytes);
    StepLog log;
    const Outcome first = open(&log);
    const Outcome meanwhile = open(nullptr);
    EXPECT_EQ(meanwhile.result, first.result);
    EXPECT_EQ(meanwhile.messages, first.messages);
    EXPECT_EQ(meanwhile.versionQuestions, first.versionQuestions);
    if (c.noSavedGame) {
      EXPECT_EQ(meanwhile.result, file.string() + " ist keine LoM-Datei.");
      EXPECT_TRUE(meanwhile.messages.empty());
      EXPECT_EQ(meanwhile.versionQuestions, 0);
    } else {
      EXPECT_NE(meanwhile.result, file.string() + " ist keine LoM-Datei.");
    }
  }
}

TEST(SavedGameFile, AReadThatEndsWithAStatusFailsToOpen) {
  test::TempDir dir;
  test::writeFileBytes(dir / "Spiel.sav", gameBytes());
  // A version the program does not know, and a version dialog cancelled.
  test::writeFileBytes(dir / "Neu.sav", fixture::write(fixture::minimal(94)).bytes);
  test::RecordingServices services;
  StepLog log;
  CancelledProgress cancelled;
  const std::string failed = "Öffnen mißlungen"_ansi;
  try {
    openSavedGame(dir / "Spiel.sav", services.services(), {FileForm::ByContent, &cancelled, &log});
    FAIL() << "a cancelled open succeeded";
  } catch (const foundation::Exception& error) {
    EXPECT_EQ(error.Message(), failed);
  }
  EXPECT_EQ(log.steps.back(), "freeing");
  try {
    openSavedGame(dir / "Neu.sav", services.services());
    FAIL() << "an unknown version was read without an answer";
  } catch (const foundation::Exception& error) {
    EXPECT_EQ(error.Message(), "Beim Lesen von LS_VER_ ist ein Fehler aufgetreten");
  }
}

TEST(SavedGameFile, BytesInMemoryTakeTheSameRoad) {
  const foundation::Bytes bytes = gameBytes(92);
  test::RecordingServices services;
  const OpenedGame fromText =
      openSavedGameBytes(bytesOfText(hexTextOf(bytes)), "im Speicher", services.services());
  EXPECT_TRUE(fromText.fromHex);
  EXPECT_FALSE(fromText.stamp.exists);
  EXPECT_FALSE(fromText.stamp.hash.has_value());
  EXPECT_EQ(fromText.document->Version(), 92);
  EXPECT_EQ(test::saveImage(*fromText.document), bytes);
  try {
    openSavedGameBytes(foundation::Bytes(10, 0), "im Speicher", services.services());
    FAIL() << "no refusal";
  } catch (const ENotASavedGame& error) {
    EXPECT_STREQ(error.what(), "im Speicher ist keine LoM-Datei.");
  }
}

class SavedGameSave : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = gameBytes();
    ASSERT_EQ(test::loadImage(doc_.document, bytes_), StatusOk);
  }

  // An edit that the history can take back: the round.
  void edit() {
    TEditStep step(doc_.document);
    doc_.document.Game().SetRound(doc_.document.Game().GetRound() + 1);
  }

  test::TempDir dir_;
  foundation::Bytes bytes_;
  test::CoreDocument doc_;
};

TEST_F(SavedGameSave, BinaryAndHexWithAndWithoutBackups) {
  const fs::path target = dir_ / "Spiel.sav";
  test::writeFileText(target, "alt");
  edit();
  const foundation::Bytes edited = test::saveImage(doc_.document);
  doc_.document.SetModified(true);

  // A hex save is an export: Modified and the history stay.
  const fs::path text = dir_ / "Spiel.txt";
  ASSERT_EQ(saveSavedGame(doc_.document, text, {true, 0, nullptr}), StatusOk);
  EXPECT_EQ(test::readFileText(text), test::saveHex(doc_.document));
  EXPECT_TRUE(doc_.document.Modified());
  EXPECT_TRUE(doc_.document.CanUndo());

  ASSERT_EQ(saveSavedGame(doc_.document, target, {false, 5, nullptr}), StatusOk);
  EXPECT_EQ(test::readFileBytes(target), edited);
  EXPECT_EQ(test::readFileText(dir_ / "Spiel.sav.bak"), "alt");
  EXPECT_FALSE(doc_.document.Modified());
  EXPECT_FALSE(doc_.document.CanUndo()) << "the history starts at the saved file";

  ASSERT_EQ(saveSavedGame(doc_.document, target, {false, 0, nullptr}), StatusOk);
  EXPECT_EQ(test::readFileText(dir_ / "Spiel.sav.bak"), "alt");
  EXPECT_FALSE(fs::exists(dir_ / "Spiel.sav.bak2"));
}

// A save that fails after the document has written every chunk (the commit)
// or in the middle (a write the record classes report as a status) raises
// the writer's error, leaves the old file, no other file and Modified as it
// was.
TEST_F(SavedGameSave, AFailedSaveRaisesItsCauseAndKeepsTheFileAndTheMark) {
  // A game of several megabytes: the writer's buffer is written out while
  // the record classes write.
  fixture::SavedGame large = fixture::varied(93);
  const std::vector<fixture::Place> places = large.places;
  for (int copy = 0; copy < 60; ++copy) {
    large.places.insert(large.places.end(), places.begin(), places.end());
  }
  test::CoreDocument big;
  ASSERT_EQ(test::loadImage(big.document, fixture::write(large).bytes), StatusOk);

  const fs::path target = dir_ / "Spiel.sav";
  for (const bool asHex : {false, true}) {
    for (const foundation::WriteStage stage :
         {foundation::WriteStage::Write, foundation::WriteStage::Rename}) {
      SCOPED_TRACE(std::string(asHex ? "hex " : "binary ") +
                   (stage == foundation::WriteStage::Write ? "write" : "rename"));
      test::writeFileText(target, "alt");
      for (const bool modified : {false, true}) {
        big.document.SetModified(modified);
        int writes = 0;
        const FaultGuard fault([&](foundation::WriteStage asked) {
          // The first write goes through, the second fails: the record
          // classes are in the middle of the document then.
          return asked == stage && (stage != foundation::WriteStage::Write || ++writes == 2) ? EIO
                                                                                             : 0;
        });
        try {
          static_cast<void>(saveSavedGame(big.document, target, {asHex, 5, nullptr}));
          FAIL() << "the save succeeded";
        } catch (const foundation::EWriteError& error) {
          EXPECT_EQ(error.Message(), foundation::cannotWriteMessage(target));
        }
        if (stage == foundation::WriteStage::Write) {
          EXPECT_EQ(writes, 2) << "the failure came after the record classes began";
        }
        EXPECT_EQ(big.document.Modified(), modified);
        EXPECT_EQ(test::readFileText(target), "alt");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
      }
    }
  }
}

// The folder cannot be synced after the rename: the new file and its backup
// are in place, but the save raises EWrittenNotSynced, and the document
// keeps its mark and its history, so that nobody takes it for safely saved.
// The notice of a backup name that could not be used is told all the same.
TEST_F(SavedGameSave, AFolderThatCannotBeSyncedKeepsTheMark) {
  const fs::path target = dir_ / "Spiel.sav";
  test::writeFileText(target, "alt");
  fs::create_directory(dir_ / "Spiel.sav.bak2");
  edit();
  const foundation::Bytes edited = test::saveImage(doc_.document);
  doc_.document.SetModified(true);
  const FaultGuard fault([](foundation::WriteStage stage) {
    return stage == foundation::WriteStage::FolderSync ? EIO : 0;
  });
  test::RecordingServices notices;
  try {
    static_cast<void>(saveSavedGame(doc_.document, target, {false, 5, nullptr, &notices}));
    FAIL() << "the save succeeded";
  } catch (const foundation::EWrittenNotSynced& error) {
    EXPECT_EQ(error.Message(), foundation::writtenNotSyncedMessage(target));
  }
  EXPECT_TRUE(doc_.document.Modified());
  EXPECT_TRUE(doc_.document.CanUndo());
  EXPECT_EQ(test::readFileBytes(target), edited);
  EXPECT_EQ(test::readFileText(dir_ / "Spiel.sav.bak"), "alt");
  EXPECT_EQ(notices.messages,
            std::vector<std::string>{foundation::backupNotAFileMessage(dir_ / "Spiel.sav.bak2")});
}

TEST_F(SavedGameSave, ACancelledSaveIsAStatus) {
  const fs::path target = dir_ / "Spiel.sav";
  test::writeFileText(target, "alt");
  doc_.document.SetModified(true);
  CancelledProgress cancelled;
  for (const bool asHex : {false, true}) {
    EXPECT_EQ(saveSavedGame(doc_.document, target, {asHex, 5, &cancelled}), StatusCancelled);
    EXPECT_TRUE(doc_.document.Modified());
    EXPECT_EQ(test::readFileText(target), "alt");
  }
  EXPECT_THROW(static_cast<void>(
                   saveSavedGame(doc_.document, dir_ / "fehlt" / "x.sav", {false, 0, nullptr})),
               foundation::EFOpenError);
  EXPECT_TRUE(doc_.document.Modified());
}

}  // namespace
}  // namespace kestrion::savegame

namespace kestrion::savegame {
namespace {

class AfterReadGuard {
 public:
  explicit AfterReadGuard(std::function<void(const fs::path&)> hook) {
    setAfterReadHook(std::move(hook));
  }
  ~AfterReadGuard() { setAfterReadHook(nullptr); }
};

// Rewrites a file in place, as another program saving it would: another
// size and another time.
void rewriteInPlace(const fs::path& file, const foundation::Bytes& bytes, int second) {
  test::writeFileBytes(file, bytes);
  const timespec times[2] = {{second, 0}, {second, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

std::string openError(const fs::path& file, test::RecordingServices& services,
                      const OpenOptions& options = {}) {
  try {
    openSavedGame(file, services.services(), options);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(opened)";
}

// A hex text is converted as it is read; a zero byte, even one in a comment
// that the conversion skips, still tells a saved game by the content.
TEST(SavedGameFile, AZeroByteInACommentTellsASavedGameByContent) {
  test::TempDir dir;
  const fs::path file = dir / "Spiel.txt";
  test::writeFileText(file, hexTextOf(gameBytes()) + std::string("(\0)\r\n", 5));
  test::RecordingServices services;
  EXPECT_EQ(openError(file, services), file.string() + " ist keine LoM-Datei.");
  const OpenedGame named =
      openSavedGame(file, services.services(), {FileForm::HexText, nullptr, nullptr, false});
  EXPECT_EQ(test::saveImage(*named.document), gameBytes());
}

// A file rewritten while it is read: the read that saw the change is not
// taken; the file is read once more, and if it changed again, the open
// fails rather than take a mix of two versions. Alike for a saved game (its
// chunks found while it is read) and a hex text (converted while it is read).
TEST(SavedGameFileRace, AFileThatChangesWhileItIsReadIsReadAgainOrRefused) {
  GameFiles files("live.sav", "live.txt");
  const foundation::Bytes other = fixture::write(fixture::minimal()).bytes;
  for (const bool hex : {false, true}) {
    SCOPED_TRACE(hex ? "hex text" : "saved game");
    const fs::path live = files.dir / (hex ? "live.txt" : "live.sav");
    const auto form = [hex](const foundation::Bytes& game) {
      return hex ? bytesOfText(hexTextOf(game)) : game;
    };
    int reads = 0;
    {
      // Changed during the first read only: the second read is the open's.
      const AfterReadGuard guard([&](const fs::path& file) {
        if (++reads == 1) {
          rewriteInPlace(file, form(other), 1000);
        }
      });
      const OpenedGame opened = openSavedGame(live, files.services.services(), {});
      EXPECT_EQ(reads, 2);
      EXPECT_EQ(opened.fromHex, hex);
      EXPECT_EQ(test::saveImage(*opened.document), other);
      EXPECT_EQ(opened.stamp.size, static_cast<std::int64_t>(form(other).size()));
    }
    {
      reads = 0;
      const AfterReadGuard guard([&](const fs::path& file) {
        ++reads;
        rewriteInPlace(file, form(reads % 2 == 1 ? files.bytes : other), 2000 + reads);
      });
      EXPECT_EQ(openError(live, files.services),
                "Die Datei " + live.string() + " hat sich beim Lesen ver\xE4ndert.");
      EXPECT_EQ(reads, 2);
    }
    // Another file put in place under the name (a save by rename) counts too.
    {
      const AfterReadGuard guard([&](const fs::path& file) {
        const fs::path fresh = file.parent_path() / "fresh";
        test::writeFileBytes(fresh, test::readFileBytes(file));
        fs::rename(fresh, file);
      });
      EXPECT_EQ(openError(live, files.services),
                "Die Datei " + live.string() + " hat sich beim Lesen ver\xE4ndert.");
    }
    // Unchanged, it is read once.
    reads = 0;
    const AfterReadGuard counting([&](const fs::path&) { ++reads; });
    EXPECT_EQ(openError(live, files.services), "(opened)");
    EXPECT_EQ(reads, 1);
  }
}

// A file rewritten in place while it is read, with bytes of the same size
// and its times put back, as a program that hides its write does: size,
// modification time and identity agree, the change time does not. The read
// that saw the change is not taken (it could hold parts of both versions);
// the file is read once more.
TEST(SavedGameFileRace, ARewriteWithItsTimesPutBackIsReadAgain) {
  GameFiles files("live.sav", "live.txt");
  fixture::SavedGame changed = fixture::varied();
  changed.setRound(77);
  const foundation::Bytes other = fixture::write(changed).bytes;
  ASSERT_EQ(other.size(), files.bytes.size());
  for (const bool hex : {false, true}) {
    SCOPED_TRACE(hex ? "hex text" : "saved game");
    const fs::path live = files.dir / (hex ? "live.txt" : "live.sav");
    const foundation::Bytes rewrite = hex ? bytesOfText(hexTextOf(other)) : other;
    ASSERT_EQ(rewrite.size(), test::readFileBytes(live).size());
    int reads = 0;
    const AfterReadGuard guard([&](const fs::path& file) {
      if (++reads == 1) {
        test::rewriteKeepingTimes(file, rewrite);
      }
    });
    const OpenedGame opened = openSavedGame(live, files.services.services(), {});
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(test::saveImage(*opened.document), other);
  }
}

// The objects of a saved game are read from the file a second time, after
// the whole read that found its chunks. A file changed in between is refused
// too, whether the second read then fails or not.
TEST(SavedGameFileRace, AFileThatChangesBeforeItsObjectsAreReadIsRefused) {
  GameFiles files("live.sav", "live.txt");
  const fs::path live = files.dir / "live.sav";
  // Changes made when the objects are about to be read.
  class ChangingObserver : public IOpenObserver {
   public:
    explicit ChangingObserver(std::function<void()> change) : change_(std::move(change)) {}
    void FormKnown(bool /*hexText*/) override {}
    void Step(OpenStep step) override {
      if (step == OpenStep::CreatingObjects) {
        change_();
      }
    }

   private:
    std::function<void()> change_;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"cut to half", [&] { fs::resize_file(live, files.bytes.size() / 2); }},
      {"rewritten in place",
       [&] { rewriteInPlace(live, fixture::write(fixture::minimal()).bytes, 3000); }},
      {"another file under the name",
       [&] {
         const fs::path fresh = files.dir / "fresh";
         test::writeFileBytes(fresh, files.bytes);
         fs::rename(fresh, live);
       }},
  };
  for (const auto& [name, change] : changes) {
    test::writeFileBytes(live, files.bytes);
    ChangingObserver observer(change);
    OpenOptions options;
    options.observer = &observer;
    EXPECT_EQ(openError(live, files.services, options),
              "Die Datei " + live.string() + " hat sich beim Lesen ver\xE4ndert.")
        << name;
  }
}

// Memory that runs out is told in the program's words, naming the file,
// whatever the form; nothing of the open remains.
TEST(SavedGameFileLimits, AnAllocationThatFailsIsToldInGerman) {
  GameFiles files("Spiel.sav", "Spiel.txt");
  foundation::setReadAllocationHook([](std::size_t) { throw std::bad_alloc(); });
  for (const char* name : {"Spiel.sav", "Spiel.txt"}) {
    const fs::path file = files.dir / name;
    EXPECT_EQ(openError(file, files.services),
              "Nicht genug Arbeitsspeicher f\xFCr " + file.string() + ".");
  }
  // The chunk check of a hex text converts it first.
  try {
    checkSavedGameFile(files.dir / "Spiel.txt");
    ADD_FAILURE() << "checked";
  } catch (const foundation::EOutOfMemory& error) {
    EXPECT_EQ(error.Message(),
              "Nicht genug Arbeitsspeicher f\xFCr " + (files.dir / "Spiel.txt").string() + ".");
  }
  foundation::setReadAllocationHook(nullptr);
  EXPECT_EQ(openError(files.dir / "Spiel.sav", files.services), "(opened)");
}

// A saved game beyond the format's 2 GiB is refused from its size: a sparse
// file of 3 GiB takes no disk space and must not be read.
TEST(SavedGameFileLimits, ASavedGameOverTwoGibibytesIsRefusedBeforeItIsRead) {
  test::TempDir dir;
  const fs::path big = dir / "big.sav";
  test::writeFileBytes(big, gameBytes());
  fs::resize_file(big, std::uintmax_t{3} << 30);
  const fs::path zeros = dir / "zeros.sav";
  test::writeFileText(zeros, "");
  fs::resize_file(zeros, (std::uintmax_t{2} << 30) + 1);
  std::size_t allocations = 0;
  foundation::setReadAllocationHook([&](std::size_t) { ++allocations; });
  test::RecordingServices services;
  for (const fs::path& file : {big, zeros}) {
    for (const FileForm form : {FileForm::ByContent, FileForm::SavedGame}) {
      EXPECT_EQ(openError(file, services, {form}),
                file.string() + " ist zu gro\xDF f\xFCr einen Spielstand.");
    }
  }
  foundation::setReadAllocationHook(nullptr);
  EXPECT_EQ(allocations, 0u);

  // Exactly the largest size the offsets reach is still read, a piece at a
  // time, and refused for what it holds.
  fs::resize_file(zeros, (std::uintmax_t{2} << 30) - 1);
  EXPECT_EQ(openError(zeros, services), zeros.string() + " ist keine LoM-Datei.");
}

TEST_F(SavedGameSave, ABackupNameThatCannotExistIsToldAndTheSaveGoesOn) {
  const fs::path target = dir_ / std::string(253, 's');
  test::writeFileText(target, "alt");
  test::RecordingServices told;
  ASSERT_EQ(saveSavedGame(doc_.document, target, {false, 5, nullptr, &told}), StatusOk);
  EXPECT_EQ(test::readFileBytes(target), bytes_);
  ASSERT_EQ(told.messages.size(), 1u);
  EXPECT_EQ(told.messages[0], "Sicherungskopie nicht m\xF6glich: Der Dateiname " + target.string() +
                                  ".bak ist zu lang.");
  // Without backups asked for, nothing is told.
  told.messages.clear();
  ASSERT_EQ(saveSavedGame(doc_.document, target, {false, 0, nullptr, &told}), StatusOk);
  EXPECT_TRUE(told.messages.empty());
}

// A game of several megabytes: the writer behind the load has places to
// wait for and the load has places left when it fails.
foundation::Bytes largeGameBytes() {
  fixture::SavedGame large = fixture::varied(93);
  const std::vector<fixture::Place> places = large.places;
  for (int copy = 0; copy < 60; ++copy) {
    large.places.insert(large.places.end(), places.begin(), places.end());
  }
  return fixture::write(large).bytes;
}

std::size_t fileCount(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// An open that a SaveBehind follows.
OpenOptions followedBy(SaveBehind& behind) {
  OpenOptions options;
  options.saveBehind = &behind;
  return options;
}

// The file written behind the load is the one the usual save writes, from a
// saved game (read from the file) and from hex text (read from its image),
// with the same backup; without side threads the usual save writes it.
TEST(SaveBehind, WritesWhatTheUsualSaveWrites) {
  const std::pair<const char*, foundation::Bytes> games[] = {
      {"92", gameBytes(92)}, {"93", gameBytes(93)}, {"large", largeGameBytes()}};
  for (const auto& [name, bytes] : games) {
    for (const bool hex : {false, true}) {
      for (const bool threads : {true, false}) {
        SCOPED_TRACE(std::string(name) + (hex ? " from hex text" : " from a saved game") +
                     (threads ? "" : " without side threads"));
        const test::SideThreads sideThreads(threads);
        test::TempDir dir;
        const fs::path in = dir / "Spiel";
        const fs::path target = dir / "Ziel.sav";
        test::writeFileBytes(in, hex ? bytesOfText(hexTextOf(bytes)) : bytes);
        test::writeFileText(target, "alt");
        test::RecordingServices services;
        SaveBehind behind(target, {false, 5, nullptr});
        const OpenedGame opened = openSavedGame(in, services.services(), followedBy(behind));
        // Marked as an edit marks it, so that the save is seen to clear the mark.
        opened.document->SetModified(true);
        ASSERT_EQ(behind.Finish(*opened.document), StatusOk);
        EXPECT_EQ(test::readFileBytes(target), bytes);
        EXPECT_EQ(test::readFileText(dir / "Ziel.sav.bak"), "alt");
        EXPECT_EQ(fileCount(dir.path()), 3u);
        EXPECT_FALSE(opened.document->Modified());
        EXPECT_EQ(test::saveImage(*opened.document), bytes) << "the document is as read";
        EXPECT_TRUE(services.messages.empty());
      }
    }
  }
}

// An open that fails, early or late, leaves the target as it was and no
// temporary file, whatever the writer behind it had written.
TEST(SaveBehind, AnOpenThatFailsLeavesTheTargetAlone) {
  const foundation::Bytes intact = largeGameBytes();
  ChunkOffsets offsets{};
  ASSERT_EQ(LocateChunks(intact, offsets), 0);
  const auto at = [&](int chunk) { return static_cast<std::size_t>(offsets[chunk]); };
  struct Case {
    const char* what;
    std::function<void(foundation::Bytes&)> damage;
  };
  const Case cases[] = {
      {"an unknown version", [](foundation::Bytes& b) { b[VersionTagOffset + 8] = 95; }},
      {"the user tag broken", [&](foundation::Bytes& b) { b[at(ChunkUser) + 6] = 'X'; }},
      {"cut in the player chunk", [&](foundation::Bytes& b) { b.resize(at(ChunkPlayers) + 20); }},
      {"the alarm tag broken", [&](foundation::Bytes& b) { b[at(ChunkAlarm) + 6] = 'X'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    foundation::Bytes bytes = intact;
    c.damage(bytes);
    test::writeFileBytes(dir / "Spiel.sav", bytes);
    test::writeFileText(dir / "Ziel.sav", "alt");
    test::RecordingServices services;
    {
      SaveBehind behind(dir / "Ziel.sav", {false, 5, nullptr});
      EXPECT_THROW(openSavedGame(dir / "Spiel.sav", services.services(), followedBy(behind)),
                   std::exception);
    }
    EXPECT_EQ(test::readFileText(dir / "Ziel.sav"), "alt");
    EXPECT_EQ(fileCount(dir.path()), 2u);
  }
}

// Finish saves the document it is given: the one followed from the writing
// behind, any other (one the writer did not follow, or followed before
// another) the usual way.
TEST(SaveBehind, FinishSavesTheDocumentItIsGiven) {
  const foundation::Bytes bytes = largeGameBytes();
  const foundation::Bytes other = gameBytes(92);
  test::TempDir dir;
  const fs::path target = dir / "Ziel.sav";
  // Two documents, the large game and another; the followed ones in order,
  // the one finished.
  struct Case {
    const char* what;
    std::vector<int> followed;
    int finished;
  };
  const Case cases[] = {
      {"the other followed, then the large one", {1, 0}, 0},
      {"the large one followed, the other finished", {0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::CoreDocument documents[2];
    const foundation::Bytes* const games[2] = {&bytes, &other};
    SaveBehind behind(target, {false, 0, nullptr});
    LoadTracker* trackers[2] = {nullptr, nullptr};
    for (const int k : c.followed) {
      trackers[k] = behind.Follow(documents[k].document);
    }
    // A writer that followed an earlier document gave up: its tracker is not
    // told any more.
    if (c.followed.size() == 2) {
      trackers[c.followed[0]] = nullptr;
    }
    for (int k = 0; k < 2; ++k) {
      ASSERT_EQ(test::loadImage(documents[k].document, *games[k], trackers[k]), StatusOk);
    }
    ASSERT_EQ(behind.Finish(documents[c.finished].document), StatusOk);
    EXPECT_EQ(test::readFileBytes(target), *games[c.finished]);
  }
  {
    // Edited after its open: the writer wrote it as it was read, so it is
    // saved the usual way, as edited.
    test::CoreDocument edited;
    SaveBehind behind(dir / "Bearbeitet.sav", {false, 0, nullptr});
    LoadTracker* tracker = behind.Follow(edited.document);
    ASSERT_EQ(test::loadImage(edited.document, bytes, tracker), StatusOk);
    {
      TEditStep step(edited.document);
      edited.document.Game().SetRound(edited.document.Game().GetRound() + 1);
    }
    ASSERT_EQ(behind.Finish(edited.document), StatusOk);
    EXPECT_EQ(test::readFileBytes(dir / "Bearbeitet.sav"), test::saveImage(edited.document));
    EXPECT_NE(test::readFileBytes(dir / "Bearbeitet.sav"), bytes);
    fs::remove(dir / "Bearbeitet.sav");
  }
  {
    // Followed but never read: no writer to wait for, the usual save.
    test::CoreDocument unread;
    test::CoreDocument fresh;
    SaveBehind behind(dir / "Leer.sav", {false, 0, nullptr});
    behind.Follow(unread.document);
    const Status usual = saveSavedGame(fresh.document, dir / "Frisch.sav", {false, 0, nullptr});
    ASSERT_EQ(behind.Finish(unread.document), usual);
    if (usual == StatusOk) {
      EXPECT_EQ(test::readFileBytes(dir / "Leer.sav"), test::readFileBytes(dir / "Frisch.sav"));
      fs::remove(dir / "Leer.sav");
      fs::remove(dir / "Frisch.sav");
    }
  }
  EXPECT_EQ(test::readFileBytes(target), other);
  EXPECT_EQ(fileCount(dir.path()), 1u);
}

// A write or a commit that fails behind the load is told as the usual save
// tells it, and leaves the file, the document's mark and no other file.
TEST(SaveBehind, AFailedWriteIsToldAsTheUsualSaveTellsIt) {
  const foundation::Bytes bytes = largeGameBytes();
  for (const foundation::WriteStage stage :
       {foundation::WriteStage::Write, foundation::WriteStage::Rename}) {
    SCOPED_TRACE(stage == foundation::WriteStage::Write ? "write" : "rename");
    test::TempDir dir;
    const fs::path target = dir / "Ziel.sav";
    test::writeFileBytes(dir / "Spiel.sav", bytes);
    test::writeFileText(target, "alt");
    int writes = 0;
    const FaultGuard fault([&](foundation::WriteStage asked) {
      // Every write after the first fails: the record classes are in the
      // middle of the document then.
      return asked == stage && (stage != foundation::WriteStage::Write || ++writes >= 2) ? EIO : 0;
    });
    test::RecordingServices services;
    SaveBehind behind(target, {false, 5, nullptr});
    const OpenedGame opened =
        openSavedGame(dir / "Spiel.sav", services.services(), followedBy(behind));
    opened.document->SetModified(true);
    try {
      static_cast<void>(behind.Finish(*opened.document));
      FAIL() << "the save succeeded";
    } catch (const foundation::EWriteError& error) {
      EXPECT_EQ(error.Message(), foundation::cannotWriteMessage(target));
    }
    EXPECT_TRUE(opened.document->Modified());
    EXPECT_EQ(test::readFileText(target), "alt");
    EXPECT_EQ(fileCount(dir.path()), 2u);
  }
  // A folder that cannot be synced after the rename: the file is in place.
  {
    test::TempDir dir;
    const fs::path target = dir / "Ziel.sav";
    test::writeFileBytes(dir / "Spiel.sav", bytes);
    const FaultGuard fault([](foundation::WriteStage asked) {
      return asked == foundation::WriteStage::FolderSync ? EIO : 0;
    });
    test::RecordingServices services;
    SaveBehind behind(target, {false, 5, nullptr});
    const OpenedGame opened =
        openSavedGame(dir / "Spiel.sav", services.services(), followedBy(behind));
    EXPECT_THROW(static_cast<void>(behind.Finish(*opened.document)), foundation::EWrittenNotSynced);
    EXPECT_EQ(test::readFileBytes(target), bytes);
    EXPECT_EQ(fileCount(dir.path()), 2u);
  }
  test::TempDir dir;
  test::writeFileBytes(dir / "Spiel.sav", bytes);
  test::RecordingServices services;
  SaveBehind behind(dir / "fehlt" / "Ziel.sav", {false, 0, nullptr});
  const OpenedGame opened =
      openSavedGame(dir / "Spiel.sav", services.services(), followedBy(behind));
  EXPECT_THROW(static_cast<void>(behind.Finish(*opened.document)), foundation::EFOpenError);
  EXPECT_EQ(fileCount(dir.path()), 1u);
}

}  // namespace
}  // namespace kestrion::savegame
