// Comparing two trees and two games: which lines, in which order, with which
// texts; and that the comparison of a document leaves it as it was.

#include "ui/core/tree_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/cp1252.h"
#include "sample_games.h"
#include "savegame/document.h"
#include "text_rows.h"
#include "ui/core/diff_text.h"
#include "ui/core/tree_builder.h"
#include "ui/core/tree_paths.h"

namespace kestrion::ui {
namespace {

using namespace foundation::literals;
using test::RecordingServices;

using test::addText;

// Each line becomes one string, so an EXPECT_EQ on the vector checks kinds, paths, values and
// order at once. A changed row reads as sign, path, row name, a's value and b's value, parted by
// tabs; a node on one side only has just its sign and path.
std::vector<std::string> texts(const std::vector<DiffLine>& lines) {
  std::vector<std::string> result;
  for (const DiffLine& line : lines) {
    result.push_back(DiffLineText(line));
  }
  return result;
}

// The snapshots are temporaries that live until the end of the full expression, so the lines are
// turned into text while both still exist.
std::vector<std::string> compare(const TreeNode& a, const TreeNode& b) {
  return texts(CompareTrees(TreeSnapshot(a), TreeSnapshot(b)));
}

// A small tree: the game data, a player with two parties of the same caption
// and a third one.
struct Sample {
  Sample() : top("Spieldaten") {
    addText(top, "Runde", "5");
    TreeNode& player = top.addChild("Leben");
    addText(player, "Name", "Anna");
    parties = &player.addChild("Parties");
    for (const char* caption : {"Party Ann", "Party Ann", "Party Bob"}) {
      TreeNode& party = parties->addChild(caption);
      addText(party, "Standort", "Burg");
      TreeNode& actor = party.addChild("Tod: Krieger");
      // Skips the six characters of "Party ", so "Party Ann" gives the name "Ann".
      addText(actor, "Name", caption + 6);
      addText(actor, "Treffer", "10");
    }
  }
  TreeNode top;
  // Points into the tree under top and is valid only as long as that tree is.
  TreeNode* parties;
};

// The two samples are built separately, so equality has to come from captions and rows, not from
// the identity of the nodes.
TEST(CompareTreesTest, EqualTreesGiveNoLine) {
  const Sample a;
  const Sample b;
  EXPECT_TRUE(compare(a.top, b.top).empty());
}

// Lines about a's nodes come first, in a's order, and branches only in b follow at the end. In the
// reversed comparison "+ Party Bob" therefore stands after "- Tod", although Parties comes before
// Tod in the tree.
TEST(CompareTreesTest, LinesInTheOrderOfEachTree) {
  const Sample a;
  // Changed rows, a row only on one side, a branch only in a, a branch only
  // in b, and shared captions numbered.
  TreeNode topB("Spieldaten");
  addText(topB, "Runde", "6");
  TreeNode& playerB = topB.addChild("Leben");
  addText(playerB, "Name", "Anna");
  // A row only in b is no branch of its own: it gives a "~" line with an empty value for a, and an
  // empty value for b when the sides are swapped.
  addText(playerB, "Index", "2");
  TreeNode& partiesB = playerB.addChild("Parties");
  for (const char* caption : {"Party Ann", "Party Ann", "Party Cid"}) {
    TreeNode& party = partiesB.addChild(caption);
    addText(party, "Standort", "Burg");
    TreeNode& actor = party.addChild("Tod: Krieger");
    addText(actor, "Name", caption + 6);
    // Only the second "Party Ann" gets 12: the first has index 0, and "Party Cid" fails the test
    // for 'A'. The expected path must therefore carry the number [2].
    addText(actor, "Treffer", caption[6] == 'A' && party.indexInParent() == 1 ? "12" : "10");
  }
  // Tod has a child, yet one line is expected: a branch on one side only is reported by its
  // uppermost node, without the nodes and rows below it.
  topB.addChild("Tod").addChild("Parties");
  EXPECT_EQ(compare(a.top, topB),
            (std::vector<std::string>{
                "~ Spieldaten\tRunde\t5\t6",
                "~ Spieldaten\\Leben\tIndex\t\t2",
                "~ Spieldaten\\Leben\\Parties\\Party Ann[2]\\Tod: Krieger\tTreffer\t10\t12",
                "- Spieldaten\\Leben\\Parties\\Party Bob",
                "+ Spieldaten\\Leben\\Parties\\Party Cid",
                "+ Spieldaten\\Tod",
            }));
  // The other way round, with a's paths and a's order.
  EXPECT_EQ(compare(topB, a.top),
            (std::vector<std::string>{
                "~ Spieldaten\tRunde\t6\t5",
                "~ Spieldaten\\Leben\tIndex\t2\t",
                "~ Spieldaten\\Leben\\Parties\\Party Ann[2]\\Tod: Krieger\tTreffer\t12\t10",
                "- Spieldaten\\Leben\\Parties\\Party Cid",
                "- Spieldaten\\Tod",
                "+ Spieldaten\\Leben\\Parties\\Party Bob",
            }));
}

// "X" and "X[1]" name one node: a caption that becomes shared keeps its node.
TEST(CompareTreesTest, ChildrenMatchByCaptionAndNumberWhereverTheyStand) {
  // In a the parties stand as Ann, Ann, Bob, in b as Bob, Ann, Bob, Ann. Both Anns and the first
  // Bob find their partners despite the new order, so only b's second Bob is left. Its number
  // comes from b, where the caption is shared; in a it is not.
  Sample a;
  TreeNode b("Spieldaten");
  addText(b, "Runde", "5");
  TreeNode& player = b.addChild("Leben");
  addText(player, "Name", "Anna");
  TreeNode& parties = player.addChild("Parties");
  for (const char* caption : {"Party Bob", "Party Ann", "Party Bob", "Party Ann"}) {
    TreeNode& party = parties.addChild(caption);
    addText(party, "Standort", "Burg");
    TreeNode& actor = party.addChild("Tod: Krieger");
    addText(actor, "Name", caption + 6);
    addText(actor, "Treffer", "10");
  }
  EXPECT_EQ(compare(a.top, b),
            (std::vector<std::string>{"+ Spieldaten\\Leben\\Parties\\Party Bob[2]"}));
}

// The first Wert is 1 on both sides, the second is 2 against 3, and Name has merely moved. Neu
// stands before the second Wert in b, but rows only in b come after the changed rows of a. The
// line names the row without its number.
TEST(CompareTreesTest, RowsMatchByNameAndNumber) {
  TreeNode a("Spieldaten");
  addText(a, "Name", "x");
  addText(a, "Wert", "1");
  addText(a, "Wert", "2");
  TreeNode b("Spieldaten");
  addText(b, "Wert", "1");
  addText(b, "Neu", "n");
  addText(b, "Wert", "3");
  addText(b, "Name", "x");
  EXPECT_EQ(compare(a, b),
            (std::vector<std::string>{"~ Spieldaten\tWert\t2\t3", "~ Spieldaten\tNeu\t\tn"}));
}

TEST(MarkDifferencesTest, NodesOnlyOnOneSideAndChunksMarkWhatTheEditorHas) {
  const Sample a;
  TreeNode b("Spieldaten");
  addText(b, "Runde", "5");
  TreeNode& player = b.addChild("Leben");
  addText(player, "Name", "Anna");
  player.addChild("Parties").addChild("Party Neu");
  // Unlike compare(), which needs only the texts, this asks for lines that carry pointers to a's
  // nodes; b's nodes are not needed for marking.
  std::vector<DiffLine> lines = CompareTrees(TreeSnapshot(a.top, true), TreeSnapshot(b));
  ASSERT_EQ(texts(lines), (std::vector<std::string>{"- Spieldaten\\Leben\\Parties\\Party Ann[1]",
                                                    "- Spieldaten\\Leben\\Parties\\Party Ann[2]",
                                                    "- Spieldaten\\Leben\\Parties\\Party Bob",
                                                    "+ Spieldaten\\Leben\\Parties\\Party Neu"}));
  // "Party Neu" has no node in a, so its line points at the node in a that would be its parent.
  EXPECT_EQ(lines[3].nodeA, a.parties);
  ComparisonMarks marks = MarkDifferences(lines, a.top);
  // The three parties and their ancestors Parties, Leben and Spieldaten make six. The "+" line
  // adds none, as Parties is marked already.
  EXPECT_EQ(marks.nodes.size(), 6u);
  EXPECT_TRUE(marks.nodeMark(&a.parties->child(2))->onlyHere);
  EXPECT_FALSE(marks.nodeMark(a.parties)->onlyHere);
  // The mark stands at the uppermost node of a branch only in a; nodes below it get none of their
  // own.
  EXPECT_EQ(marks.nodeMark(&a.parties->child(2).child(0)), nullptr);
  // A chunk line alone marks the top node.
  DiffLine chunk;
  chunk.kind = DiffKind::Chunk;
  marks = MarkDifferences({chunk}, a.top);
  EXPECT_EQ(marks.nodes.size(), 1u);
  EXPECT_NE(marks.nodeMark(&a.top), nullptr);
}

TEST(DiffTextTest, ControlCharactersAreWrittenAsHexEscapes) {
  // The space after \x7F is needed: 'c' is a hex digit and would otherwise be read as part of the
  // escape. A backslash already in the text stays as it is, so "c\x" comes out unchanged.
  EXPECT_EQ(EscapeControls(std::string("a\tb\r\n\x01\x1F\x7F c\\x", 12)),
            "a\\x09b\\x0D\\x0A\\x01\\x1F\\x7F c\\x");
  // The explicit length keeps the leading zero byte in the string; without it the constructor
  // would stop there and give an empty text.
  EXPECT_EQ(EscapeControls(std::string("\0z", 2)), "\\x00z");
  // Bytes from 0x80 up pass unchanged, so letters such as the ü of "Hütte" are not escaped.
  const std::string high = "Hütte"_ansi + "\x80\x81\xFF";
  EXPECT_EQ(EscapeControls(high), high);
  TreeNode a("Spieldaten");
  // Tabs part the fields of a diff line, so a raw tab in a name or value would look like a further
  // field. Captions in paths are escaped as well.
  addText(a, "Na\tme", "Tab\there");
  a.addChild("Party A\nB");
  TreeNode b("Spieldaten");
  addText(b, "Na\tme", "neu");
  EXPECT_EQ(compare(a, b), (std::vector<std::string>{"~ Spieldaten\tNa\\x09me\tTab\\x09here\tneu",
                                                     "- Spieldaten\\Party A\\x0AB"}));
  EXPECT_EQ(FindLineText("Spieldaten\\A\x7F"), "Spieldaten\\A\\x7F");
  DiffLine chunk;
  chunk.kind = DiffKind::Chunk;
  chunk.chunk = savegame::ChunkMap;
  chunk.count = 1;
  chunk.offset = 20;
  EXPECT_EQ(DiffLineText(chunk), "# LS_MAP_\t1\t20");
  EXPECT_EQ(ChunkNoteText(chunk), "Chunk LS_MAP_: 1 Byte verschieden, das erste bei Offset 20");
  // The count also chooses the word: 1 gives "Byte", 3 gives "Bytes".
  chunk.count = 3;
  EXPECT_EQ(ChunkNoteText(chunk), "Chunk LS_MAP_: 3 Bytes verschieden, das erste bei Offset 20");
}

// The lines of the editor's comparison point at the open game's nodes and
// rows; the comparison leaves the document, its history and Modified alone.
TEST(CompareGameTest, LinksIntoTheOpenTreeAndTheDocumentStaysAsItWas) {
  RecordingServices services;
  const auto other = test::loadGame(test::sampleGame(), services);
  const auto otherTree = BuildTree(*other, nullptr);
  const GameSnapshot snapshot = TakeGameSnapshot(*other, *otherTree);

  const auto document = test::loadGame(test::sampleGame(), services);
  const auto top = BuildTree(*document, nullptr);
  // Two separate loads of the same game give no line, so whatever is found further down stems from
  // the edit made in between.
  EXPECT_TRUE(CompareGame(*document, *top, snapshot).empty());

  TreeNode* party = FindNodeByPath(*top, "Spieldaten\\Leben\\Parties\\Party Held");
  ASSERT_NE(party, nullptr);
  const std::unique_ptr<TVIList> partyRows = party->makeRows();
  // Gives Count() when no row has the name, which the ASSERT_LT checks below catch before the
  // position is used. Count() is tested first in the loop, so Get is not called past the end.
  const auto position = [&partyRows](const std::string& name) {
    std::int32_t i = 0;
    while (i < partyRows->Count() && partyRows->Get(i).Name() != name) {
      ++i;
    }
    return i;
  };
  const std::int32_t average = position("Trefferdurchschnitt");
  const std::int32_t place = position("Standort");
  ASSERT_LT(average, partyRows->Count());
  ASSERT_LT(place, partyRows->Count());
  // The row is bound to the document, so setting it changes the game itself and adds a step to
  // undo. The cast to a reference throws if the row is of another type.
  dynamic_cast<TVIListItemInt&>(partyRows->Get(average)).SetValue(7);
  ASSERT_TRUE(document->Modified());
  ASSERT_TRUE(document->CanUndo());
  // Taken after the edit and before the comparison, so that equal bytes at the end show that
  // comparing wrote nothing.
  const savegame::ChunkImage before = savegame::WriteChunkImage(*document);

  const std::vector<DiffLine> lines = CompareGame(*document, *top, snapshot);
  ASSERT_FALSE(lines.empty());
  bool sawAverage = false;
  for (const DiffLine& line : lines) {
    if (line.kind == DiffKind::Chunk) {
      EXPECT_EQ(line.chunk, savegame::ChunkObjects);
      EXPECT_EQ(line.nodeA, nullptr);
      // Chunk lines have no node, and the checks below dereference nodeA.
      continue;
    }
    ASSERT_EQ(line.kind, DiffKind::Changed);
    EXPECT_EQ(NodeSetPath(*line.nodeA), line.path);
    ASSERT_GE(line.rowA, 0);
    // rowA is an index into the rows as makeRows() lists them, so it holds for a newly made list
    // too.
    EXPECT_EQ(line.nodeA->makeRows()->Get(line.rowA).Name(), line.row);
    sawAverage = sawAverage || (line.nodeA == party && line.rowA == average);
  }
  EXPECT_TRUE(sawAverage);
  // The marks: every node with a change in or below it, the other values.
  const ComparisonMarks marks = MarkDifferences(lines, *top);
  // Climbs from the edited party to the top node, whose parent is null. Each node on the way has a
  // mark, but none counts as being only here.
  for (const TreeNode* node = party; node != nullptr; node = node->parent()) {
    ASSERT_NE(marks.nodeMark(node), nullptr) << node->caption();
    EXPECT_FALSE(marks.nodeMark(node)->onlyHere);
  }
  EXPECT_EQ(marks.nodeMark(&top->child(1)), nullptr);              // the other player
  EXPECT_EQ(marks.nodeMark(&party->parent()->child(1)), nullptr);  // another party
  ASSERT_NE(marks.otherValue(party, average), nullptr);
  // The value of the snapshot, 34, and not the 7 now in the open game.
  EXPECT_EQ(marks.otherValue(party, average)->text, "34");
  EXPECT_EQ(marks.otherValue(party, place), nullptr);
  // Chunk lines follow the lines of the tree.
  EXPECT_EQ(lines.back().kind, DiffKind::Chunk);
  EXPECT_TRUE(document->Modified());
  EXPECT_TRUE(document->CanUndo());
  EXPECT_EQ(savegame::WriteChunkImage(*document).bytes, before.bytes);
  // One step back suffices because comparing added none to the history. The same tree can be
  // compared again, since its rows read the document anew.
  ASSERT_TRUE(document->Undo());
  EXPECT_FALSE(document->Modified());
  EXPECT_TRUE(CompareGame(*document, *top, snapshot).empty());
}

}  // namespace
}  // namespace kestrion::ui
