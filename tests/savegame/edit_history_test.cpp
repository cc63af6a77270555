// The document's edit history on the paths the property rows do not take:
// records that change their size, lists of raw records, a list of objects
// that changes its elements (also after the history was discarded), nested
// and interrupted steps.

#include "savegame/edit_history.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "core_test_support.h"
#include "savegame/fixed_chunks.h"
#include "savegame/object_list.h"
#include "savegame/places.h"

namespace kestrion::savegame {
namespace {

using test::CoreDocument;

std::vector<std::uint8_t> recordOf(const TLoMDataObject& object) {
  const std::uint8_t* data = object.Data();
  return data == nullptr ? std::vector<std::uint8_t>{}
                         : std::vector<std::uint8_t>(data, data + object.DataSize());
}

std::vector<std::uint8_t> recordsOf(const TLoMList& list) {
  std::vector<std::uint8_t> bytes;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    bytes.insert(bytes.end(), list.GetRecord(i), list.GetRecord(i) + list.ItemSize());
  }
  return bytes;
}

TEST(EditHistory, RecordsThatChangeTheirSizeComeBackExactly) {
  CoreDocument doc;
  TLS_GAME& game = doc.document.Game();
  game.SetDataSize(8);
  for (std::uint8_t i = 0; i < 8; ++i) {
    game.Data()[i] = static_cast<std::uint8_t>(i + 1);
  }
  const std::vector<std::uint8_t> before = recordOf(game);
  doc.document.BeginEdit();
  game.SetDataSize(3);
  game.Data()[1] = 5;
  EXPECT_TRUE(doc.document.EndEdit());
  const std::vector<std::uint8_t> after{0, 5, 0};
  ASSERT_EQ(recordOf(game), after);

  ASSERT_TRUE(doc.document.Undo());
  EXPECT_EQ(recordOf(game), before);
  ASSERT_TRUE(doc.document.Redo());
  EXPECT_EQ(recordOf(game), after);

  // To no record at all and back.
  doc.document.BeginEdit();
  game.Clear();
  EXPECT_TRUE(doc.document.EndEdit());
  EXPECT_EQ(game.DataSize(), 0);
  ASSERT_TRUE(doc.document.Undo());
  EXPECT_EQ(recordOf(game), after);
  ASSERT_TRUE(doc.document.Undo());
  EXPECT_EQ(recordOf(game), before);
}

TEST(EditHistory, ListsOfRawRecordsComeBackExactly) {
  CoreDocument doc;
  TEigenschaftenList list(nullptr, doc.document);
  for (std::uint8_t i = 0; i < 3; ++i) {
    std::vector<std::uint8_t> record(28, static_cast<std::uint8_t>(i + 1));
    list.AddRecord(record.data());
  }
  const std::vector<std::uint8_t> before = recordsOf(list);
  {
    TEditStep step(doc.document);
    list.GetRecord(1)[3] = 0xEE;
    list.Delete(0);
    list.AddRecord(nullptr);
  }
  const std::vector<std::uint8_t> after = recordsOf(list);
  ASSERT_EQ(list.Count(), 3);
  ASSERT_TRUE(doc.document.Undo());
  EXPECT_EQ(recordsOf(list), before);
  ASSERT_TRUE(doc.document.Redo());
  EXPECT_EQ(recordsOf(list), after);
}

TEST(EditHistory, NestedStepsJoinAndAnInterruptedStepIsKept) {
  CoreDocument doc;
  TLS_GAME& game = doc.document.Game();
  game.SetDataSize(8);
  doc.document.BeginEdit();
  doc.document.BeginEdit();
  game.SetInt32At(0, 1);
  EXPECT_FALSE(doc.document.EndEdit());
  EXPECT_FALSE(doc.document.CanUndo());
  game.SetInt32At(4, 2);
  EXPECT_TRUE(doc.document.EndEdit());
  EXPECT_EQ(doc.document.History().StepCount(), 1U);
  EXPECT_TRUE(doc.document.Modified());

  // An edit that raises half-way keeps what it changed as a step.
  EXPECT_THROW(
      {
        TEditStep step(doc.document);
        game.SetInt32At(0, 3);
        throw std::runtime_error("abgebrochen");
      },
      std::runtime_error);
  EXPECT_EQ(doc.document.History().StepCount(), 2U);
  ASSERT_TRUE(doc.document.Undo());
  EXPECT_EQ(game.Int32At(0), 1);
  ASSERT_TRUE(doc.document.Undo());
  EXPECT_EQ(game.Int32At(0), 0);
  EXPECT_EQ(game.Int32At(4), 0);
  // The document was never saved, so no step is the saved state.
  EXPECT_TRUE(doc.document.Modified());
}

TEST(EditHistory, AListOfObjectsThatChangesItsElementsClearsTheHistory) {
  CoreDocument doc;
  TLS_GAME& game = doc.document.Game();
  game.SetDataSize(8);
  {
    TEditStep step(doc.document);
    game.SetInt32At(0, 1);
  }
  ASSERT_TRUE(doc.document.CanUndo());
  doc.document.BeginEdit();
  game.SetInt32At(0, 2);
  doc.document.Spr().Add(std::make_unique<TSeven>(doc.document));
  game.SetInt32At(0, 3);
  EXPECT_FALSE(doc.document.EndEdit());
  EXPECT_FALSE(doc.document.CanUndo());
  EXPECT_FALSE(doc.document.CanRedo());
  EXPECT_EQ(game.Int32At(0), 3);
}

// With nothing left to forget (a change outside a step discarded the history
// and the saved position), a step that a list of objects changes in still
// forgets what it copied: here the place it named goes, and a new place may
// take its memory. The step is not kept, and nothing undoes into either place.
TEST(EditHistory, AListOfObjectsThatChangesItsElementsAfterADiscardLeavesNoStep) {
  CoreDocument doc;
  TLoM& document = doc.document;
  TLS_GAME& game = document.Game();
  game.SetDataSize(8);
  TLS_SPR& places = document.Spr();
  places.Add(std::make_unique<TSeven>(document));
  ASSERT_FALSE(document.CanUndo());
  ASSERT_FALSE(document.History().AtSaved());

  document.BeginEdit();
  game.SetInt32At(0, 1);
  places.Item(0)->SetInt32At(4, 2);
  places.Delete(0);
  places.Add(std::make_unique<TSeven>(document));
  places.Item(0)->SetInt32At(4, 3);
  EXPECT_FALSE(document.EndEdit());
  EXPECT_FALSE(document.Undo());
  EXPECT_EQ(game.Int32At(0), 1);
  ASSERT_EQ(places.Count(), 1);
  EXPECT_EQ(places.Item(0)->Int32At(4), 3);
}

}  // namespace
}  // namespace kestrion::savegame
