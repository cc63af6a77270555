// Undo and redo of edits made through the property rows: every editable row
// of the varied game restores the exact bytes, party- and player-wide values
// are one step, and a sequence of steps behaves as the menu promises.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fake_dialog.h"
#include "fixture/games.h"
#include "fixture/writer.h"
#include "foundation/byte_stream.h"
#include "hexfile/file_streams.h"
#include "sample_games.h"
#include "savegame/document.h"
#include "savegame/fixed_chunks.h"
#include "ui/core/tree_builder.h"
#include "ui/core/tree_node.h"
#include "ui/core/vi_list.h"

namespace kestrion::ui {
namespace {

using savegame::TLoM;
using test::FakeEditDialog;
using Result = IEditDialog::ModalResult;

foundation::Bytes save(TLoM& document) {
  foundation::MemoryStream stream;
  EXPECT_EQ(document.SaveToStream(stream), StatusOk);
  return stream.takeBytes();
}

// Edits the row to value through the dialog, as the user does.
bool editNumber(TVIListItem& row, std::int32_t value) {
  FakeEditDialog dialog;
  dialog.user = [value](FakeEditDialog& d) {
    d.number = std::to_string(value);
    return Result::Ok;
  };
  return row.Edit(dialog);
}

bool editText(TVIListItem& row, const std::string& text) {
  FakeEditDialog dialog;
  dialog.user = [text](FakeEditDialog& d) {
    d.typeText(text);
    return Result::Ok;
  };
  return row.Edit(dialog);
}

// Values other than the row's own, in the order they are tried: an edit may
// leave the value as it was (an empty party has no hit points to set).
std::vector<std::int32_t> otherValues(TVIListItemInt& row) {
  const std::int32_t old = row.GetValue();
  std::vector<std::int32_t> values;
  for (const std::int64_t candidate :
       {std::int64_t{old} + 1, std::int64_t{old} - 1, std::int64_t{row.MinValue()} + 1,
        std::int64_t{row.MaxValue()}}) {
    if (candidate >= row.MinValue() && candidate <= row.MaxValue() && candidate != old) {
      values.push_back(static_cast<std::int32_t>(candidate));
    }
  }
  return values;
}

std::string otherText(const std::string& text) {
  if (text.empty()) {
    return "Neu";
  }
  std::string other = text;
  other.back() = other.back() == 'x' ? 'y' : 'x';
  return other;
}

// Tries the row's other values until one changes the document; true then.
// An edit may change the units of a party and still show the same average,
// so the history, not the row, tells whether something changed.
bool editToAnotherValue(TVIListItem& row, const TLoM& document) {
  if (auto* number = dynamic_cast<TVIListItemInt*>(&row)) {
    for (const std::int32_t value : otherValues(*number)) {
      editNumber(row, value);
      if (document.CanUndo()) {
        return true;
      }
    }
    return false;
  }
  editText(row, otherText(row.GetText()));
  return document.CanUndo();
}

void forEachNode(TreeNode& node, const std::function<void(TreeNode&)>& visit) {
  visit(node);
  for (std::int32_t i = 0; i < node.childCount(); ++i) {
    forEachNode(node.child(i), visit);
  }
}

class EveryRowTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(EveryRowTest, UndoAndRedoRestoreTheExactBytesAndTheModifiedState) {
  const foundation::Bytes original = fixture::write(fixture::varied(GetParam())).bytes;
  test::RecordingServices services;
  auto document = test::loadGame(original, services);
  std::unique_ptr<TreeNode> top = BuildTree(*document, nullptr);
  ASSERT_EQ(save(*document), original);

  std::set<std::string> editableNames;
  std::set<std::string> editedNames;
  int edited = 0;
  forEachNode(*top, [&](TreeNode& node) {
    const std::unique_ptr<TVIList> rows = node.makeRows();
    if (rows == nullptr) {
      return;
    }
    for (const auto& item : *rows) {
      TVIListItem& row = *item;
      if (row.ReadOnly()) {
        continue;
      }
      SCOPED_TRACE(NodePath(node) + row.Name());
      editableNames.insert(row.Name());
      const std::string oldText = row.GetText();
      if (!editToAnotherValue(row, *document)) {
        // Nothing changed, so there is nothing to undo either.
        EXPECT_FALSE(document->CanUndo());
        EXPECT_EQ(save(*document), original);
        continue;
      }
      ++edited;
      editedNames.insert(row.Name());
      const std::string newText = row.GetText();
      EXPECT_TRUE(document->Modified());
      EXPECT_TRUE(document->CanUndo());
      EXPECT_FALSE(document->CanRedo());

      ASSERT_TRUE(document->Undo());
      EXPECT_FALSE(document->Modified());
      EXPECT_FALSE(document->CanUndo());
      EXPECT_TRUE(document->CanRedo());
      EXPECT_EQ(row.GetText(), oldText);
      EXPECT_EQ(save(*document), original);

      ASSERT_TRUE(document->Redo());
      EXPECT_TRUE(document->Modified());
      EXPECT_EQ(row.GetText(), newText);
      const foundation::Bytes changed = save(*document);
      EXPECT_NE(changed, original);

      // Saved with the edit, the original is now the changed state.
      ASSERT_TRUE(document->Undo());
      EXPECT_TRUE(document->Modified());
      EXPECT_EQ(save(*document), original);
      ASSERT_TRUE(document->Redo());
      EXPECT_EQ(save(*document), changed);
      ASSERT_TRUE(document->Undo());
      EXPECT_EQ(save(*document), original);
    }
  });
  EXPECT_GT(edited, 100);
  // Every kind of editable row was edited at least once.
  EXPECT_EQ(editedNames, editableNames);
}

INSTANTIATE_TEST_SUITE_P(BothVersions, EveryRowTest, ::testing::Values(92, 93));

struct Fixture {
  explicit Fixture(const fixture::SavedGame& game) : original(fixture::write(game).bytes) {
    document = test::loadGame(original, services);
    top = BuildTree(*document, nullptr);
  }
  TVIListItem& row(const std::string& path, const std::string& name) {
    TreeNode* node = FindNodeByPath(*top, path);
    EXPECT_NE(node, nullptr) << path;
    TVIListItem* found = nullptr;
    if (node != nullptr) {
      made.push_back(node->makeRows());
      found = made.back()->Find(name);
    }
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }

  foundation::Bytes original;
  test::RecordingServices services;
  std::unique_ptr<TLoM> document;
  std::unique_ptr<TreeNode> top;
  // The rows row() made, bound to the document.
  std::vector<std::unique_ptr<TVIList>> made;
};

TEST(UndoTest, PartyAndPlayerWideEditsAreOneStep) {
  struct Case {
    const char* path;
    const char* row;
  };
  // Player 2 is "Leben"; its first party (of "Held") has a hero, a magician,
  // a troop of three fighters, a thief and a ship.
  const Case cases[] = {
      {"Spieldaten\\Leben\\Parties\\Party Held", "Trefferdurchschnitt"},
      {"Spieldaten\\Leben\\Parties\\Party Held", "Beweglichkeitsdurchschnitt"},
      {"Spieldaten\\Leben\\Parties", "Trefferdurchschnitt"},
      {"Spieldaten\\Leben\\Parties", "Beweglichkeitsdurchschnitt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.row);
    Fixture f(test::sampleGame());
    auto& row = dynamic_cast<TVIListItemInt&>(f.row(c.path, c.row));
    ASSERT_TRUE(editNumber(row, row.GetValue() + 25));
    const foundation::Bytes changed = save(*f.document);
    // The edit reached several objects: more than one run of bytes differs.
    int runs = 0;
    for (std::size_t i = 0; i < changed.size(); ++i) {
      if (changed[i] != f.original[i] && (i == 0 || changed[i - 1] == f.original[i - 1])) {
        ++runs;
      }
    }
    EXPECT_GT(runs, 1);
    EXPECT_EQ(f.document->History().StepCount(), 1U);
    ASSERT_TRUE(f.document->Undo());
    EXPECT_FALSE(f.document->CanUndo());
    EXPECT_EQ(save(*f.document), f.original);
    ASSERT_TRUE(f.document->Redo());
    EXPECT_EQ(save(*f.document), changed);
  }
}

TEST(UndoTest, StepsUndoRedoAndANewEditDropsTheRedoTail) {
  Fixture f(test::sampleGame());
  TVIListItem& round = f.row("Spieldaten", "Runde");
  TVIListItem& name = f.row("Spieldaten\\Leben", "Name");
  TVIListItem& hits = f.row("Spieldaten\\Leben\\Parties\\Party Held\\Tod: Krieger", "Treffer");
  TVIListItem& level = f.row("Spieldaten\\Leben\\Parties\\Party Held\\Tod: Krieger", "Level");
  const std::string oldHits = hits.GetText();

  // A step keeps only the bytes that changed, not a copy of the chunk.
  ASSERT_TRUE(editNumber(round, 6));
  EXPECT_LT(f.document->History().StoredBytes(), 100U);
  ASSERT_TRUE(editText(name, "Berta"));
  ASSERT_TRUE(editNumber(hits, 77));
  std::vector<foundation::Bytes> images{f.original};
  // The images of the three states, taken by undoing and redoing.
  ASSERT_TRUE(f.document->Undo());
  ASSERT_TRUE(f.document->Undo());
  ASSERT_TRUE(f.document->Undo());
  EXPECT_FALSE(f.document->Undo());
  EXPECT_EQ(save(*f.document), f.original);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(f.document->Redo());
    images.push_back(save(*f.document));
  }
  EXPECT_FALSE(f.document->Redo());
  EXPECT_EQ(round.GetText(), "6");
  EXPECT_EQ(name.GetText(), "Berta");
  EXPECT_EQ(hits.GetText(), "77");

  ASSERT_TRUE(f.document->Undo());
  ASSERT_TRUE(f.document->Undo());
  EXPECT_EQ(save(*f.document), images[1]);
  EXPECT_EQ(name.GetText(), "Anna");
  ASSERT_TRUE(f.document->Redo());
  EXPECT_EQ(save(*f.document), images[2]);

  // A new edit after an undo: the hit points can no longer be redone.
  ASSERT_TRUE(f.document->CanRedo());
  ASSERT_TRUE(editNumber(level, 12));
  EXPECT_FALSE(f.document->CanRedo());
  EXPECT_EQ(f.document->History().StepCount(), 3U);
  const foundation::Bytes last = save(*f.document);
  EXPECT_EQ(hits.GetText(), oldHits);

  while (f.document->Undo()) {
  }
  EXPECT_EQ(save(*f.document), f.original);
  while (f.document->Redo()) {
  }
  EXPECT_EQ(save(*f.document), last);
  EXPECT_EQ(level.GetText(), "12");
  EXPECT_EQ(round.GetText(), "6");
}

TEST(UndoTest, ModifiedFollowsTheSavedState) {
  Fixture f(test::sampleGame());
  TVIListItem& round = f.row("Spieldaten", "Runde");
  ASSERT_TRUE(editNumber(round, 6));
  ASSERT_TRUE(editNumber(round, 7));
  EXPECT_TRUE(f.document->Modified());
  save(*f.document);  // saved at round 7
  EXPECT_FALSE(f.document->Modified());
  ASSERT_TRUE(f.document->Undo());
  EXPECT_TRUE(f.document->Modified());
  ASSERT_TRUE(f.document->Redo());
  EXPECT_FALSE(f.document->Modified());

  // An edit after undoing drops the saved state with the redo steps.
  ASSERT_TRUE(f.document->Undo());
  ASSERT_TRUE(editNumber(round, 8));
  ASSERT_TRUE(f.document->Undo());
  EXPECT_EQ(round.GetText(), "6");
  EXPECT_TRUE(f.document->Modified());
  ASSERT_TRUE(f.document->Undo());
  EXPECT_TRUE(f.document->Modified());
  EXPECT_EQ(save(*f.document), f.original);
}

TEST(UndoTest, AnEditThatChangesNothingRecordsNothing) {
  Fixture f(test::sampleGame());
  // The party on open terrain has no actors: no hit points to set.
  EXPECT_FALSE(
      editNumber(f.row("Spieldaten\\Leben\\Parties\\Party Leere Party", "Trefferdurchschnitt"), 5));
  EXPECT_FALSE(f.document->CanUndo());
  EXPECT_FALSE(f.document->Modified());
  EXPECT_EQ(save(*f.document), f.original);
}

TEST(UndoTest, SavingKeepsTheHistoryReadingAndChangesOutsideAStepClearIt) {
  Fixture f(test::sampleGame());
  ASSERT_TRUE(editNumber(f.row("Spieldaten", "Runde"), 6));

  // Writing, in either form, changes nothing.
  save(*f.document);
  test::TempDir dir;
  {
    hexfile::THexFileStream hex(nullptr, dir.path() / "spiel.txt", hexfile::OpenMode::Create, '(',
                                ')');
    ASSERT_EQ(f.document->SaveAsHex(hex), StatusOk);
  }
  EXPECT_TRUE(f.document->CanUndo());

  // A change made without a step cannot be undone, nor the steps before it.
  f.document->Game().SetRound(9);
  EXPECT_FALSE(f.document->CanUndo());
  EXPECT_TRUE(f.document->Modified());

  ASSERT_TRUE(editNumber(f.row("Spieldaten", "Runde"), 10));
  ASSERT_TRUE(f.document->CanUndo());
  foundation::MemoryStream stream(f.original);
  savegame::ChunkOffsets offsets{};
  ASSERT_EQ(savegame::LocateChunks(f.original, offsets), 0);
  f.top.reset();
  ASSERT_EQ(f.document->LoadFromStream(stream, offsets), StatusOk);
  EXPECT_FALSE(f.document->CanUndo());
  EXPECT_FALSE(f.document->CanRedo());
  EXPECT_FALSE(f.document->Modified());
}

TEST(UndoTest, NamesInCaptionsAndPlaceRowsFollowRenamesUndoAndRedo) {
  using namespace foundation::literals;
  Fixture f(test::sampleGame());
  const std::string party = "Spieldaten\\Leben\\Parties\\Party Held";
  TreeNode* partyNode = FindNodeByPath(*f.top, party);
  ASSERT_NE(partyNode, nullptr);
  TVIListItem& place = f.row(party, "Standort");
  TVIListItem& hero = f.row(party + "\\Tod: Krieger", "Name");
  TVIListItem& city = f.row("Spieldaten\\Leben\\Städte\\Hauptstadt Tod"_ansi, "Name");
  ASSERT_EQ(place.GetText(), "Burg");
  EXPECT_TRUE(RefreshNames(*f.top, *f.document).empty());

  // Renaming the party's first hero renames the party; only that node is
  // reported. Renaming the city renames its parties' "Standort" at once, and
  // no caption.
  ASSERT_TRUE(editText(hero, "Heldin"));
  EXPECT_EQ(partyNode->caption(), "Party Held");  // until the tree is refreshed
  EXPECT_EQ(RefreshNames(*f.top, *f.document), std::vector<TreeNode*>{partyNode});
  EXPECT_EQ(partyNode->caption(), "Party Heldin");
  ASSERT_TRUE(editText(city, "Feste"));
  EXPECT_EQ(place.GetText(), "Feste");
  EXPECT_TRUE(RefreshNames(*f.top, *f.document).empty());
  EXPECT_EQ(NodePath(*partyNode), "Spieldaten\\Leben\\Parties\\Party Heldin\\");
  // A rename of something no caption shows changes no caption.
  ASSERT_TRUE(editText(f.row("Spieldaten\\Leben", "Name"), "Berta"));
  EXPECT_TRUE(RefreshNames(*f.top, *f.document).empty());

  ASSERT_TRUE(f.document->Undo());
  ASSERT_TRUE(f.document->Undo());
  RefreshNames(*f.top, *f.document);
  EXPECT_EQ(place.GetText(), "Burg");
  EXPECT_EQ(partyNode->caption(), "Party Heldin");
  ASSERT_TRUE(f.document->Undo());
  RefreshNames(*f.top, *f.document);
  EXPECT_EQ(partyNode->caption(), "Party Held");
  ASSERT_TRUE(f.document->Redo());
  ASSERT_TRUE(f.document->Redo());
  EXPECT_EQ(RefreshNames(*f.top, *f.document), std::vector<TreeNode*>{partyNode});
  EXPECT_EQ(partyNode->caption(), "Party Heldin");
  EXPECT_EQ(place.GetText(), "Feste");
}

}  // namespace
}  // namespace kestrion::ui
