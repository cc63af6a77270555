// Paths in the form kestrion-cli set takes, the walk in tree order, and
// finding text as the editor's find bar and kestrion-cli find do.

#include "ui/core/tree_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/cp1252.h"
#include "hexfile/hex_convert.h"
#include "sample_games.h"
#include "text_rows.h"
#include "ui/core/tree_builder.h"
#include "ui/core/tree_paths.h"

namespace kestrion::ui {
namespace {

using namespace foundation::literals;
using test::RecordingServices;

using test::addText;

// Starts at top and follows NextInTreeOrder until it gives null, which it does after the last
// node.
std::vector<const TreeNode*> treeOrder(const TreeNode& top) {
  std::vector<const TreeNode*> order;
  for (const TreeNode* n = &top; n != nullptr; n = NextInTreeOrder(*n)) {
    order.push_back(n);
  }
  return order;
}

// Every path names its node for FindNodeByPath; "[n]" is there exactly for
// captions that siblings share, also for the first of them.
TEST(NodeSetPathTest, EveryPathOfTheSampleGameLeadsBackToItsNode) {
  RecordingServices services;
  const auto document = test::loadGame(test::sampleGame(), services);
  const auto top = BuildTree(*document, nullptr);
  std::vector<std::string> walked;
  WalkWithPaths(*top, [&](const TreeNode& node, const std::string& path) {
    walked.push_back(path);
    EXPECT_EQ(path, NodeSetPath(node));
    EXPECT_EQ(FindNodeByPath(*top, path), &node) << path;
    // Unlike NodePath, these paths do not end in a backslash.
    EXPECT_NE(path.back(), '\\') << path;
  });
  const std::vector<const TreeNode*> order = treeOrder(*top);
  // The walk with paths must visit as many nodes as the stepwise walk, so no node escapes the
  // checks above.
  ASSERT_EQ(walked.size(), order.size());
  EXPECT_EQ(walked.front(), "Spieldaten");
  // Captions are held in code page 1252, so literals with umlauts must be converted before they
  // can match; the fighters below go through utf8ToCp1252 for the same reason.
  const std::string burg = "Spieldaten\\Leben\\Städte\\Hauptstadt Tod"_ansi;
  // Numbers in paths start at 1, indexes at 0: "[1]" is the child with index 0.
  EXPECT_EQ(FindNodeByPath(*top, burg + "\\Unbekannt[1]")->indexInParent(), 0);
  const std::string troop = "Spieldaten\\Leben\\Parties\\Party Held\\Tod: Dunkle Hellebarde\\";
  for (const char* fighter : {"Einzelkämpfer[1]", "Einzelkämpfer[2]", "Einzelkämpfer[3]"}) {
    EXPECT_NE(std::find(walked.begin(), walked.end(), troop + foundation::utf8ToCp1252(fighter)),
              walked.end())
        << fighter;
  }
  // A caption no sibling shares has no number.
  EXPECT_NE(std::find(walked.begin(), walked.end(), burg + "\\Festung"), walked.end());
}

TEST(NodeSetPathTest, SiblingsAreNumberedAlsoInLongLists) {
  TreeNode top("Spieldaten");
  TreeNode& parties = top.addChild("Parties");
  // More siblings than are compared pairwise.
  for (int i = 0; i < 40; ++i) {
    // The multiples of 3 from 0 to 39 give fourteen children called "Party X", the last at index
    // 39, hence [14] below. The others have captions of their own and get no number.
    parties.addChild(i % 3 == 0 ? "Party X" : "Party " + std::to_string(i));
  }
  EXPECT_EQ(NodeSetPath(parties.child(0)), "Spieldaten\\Parties\\Party X[1]");
  EXPECT_EQ(NodeSetPath(parties.child(39)), "Spieldaten\\Parties\\Party X[14]");
  EXPECT_EQ(NodeSetPath(parties.child(1)), "Spieldaten\\Parties\\Party 1");
  const SiblingNumbers numbers = NumberSiblings(parties);
  // Index 3 is the second "Party X", after index 0. Index 4 is "Party 4", which no sibling shares.
  EXPECT_EQ(numbers.number[3], 2);
  EXPECT_TRUE(numbers.shared[3]);
  EXPECT_FALSE(numbers.shared[4]);
}

TEST(TreeOrderTest, BackwardIsForwardReversed) {
  RecordingServices services;
  const auto document = test::loadGame(test::sampleGame(), services);
  const auto top = BuildTree(*document, nullptr);
  const std::vector<const TreeNode*> forward = treeOrder(*top);
  std::vector<const TreeNode*> backward;
  for (const TreeNode* n = forward.back(); n != nullptr; n = PreviousInTreeOrder(*n)) {
    // Inserting at the front turns the backward walk round, so the result can be compared directly
    // with the forward one.
    backward.insert(backward.begin(), n);
  }
  EXPECT_EQ(backward, forward);
  EXPECT_EQ(NextInTreeOrder(*forward.back()), nullptr);
}

// The matcher finds exactly what FindText finds from position 1 without
// caseSensitive.
TEST(TextMatcherTest, FindsWhatFindTextFindsIgnoringCase) {
  // Each text is sought in each text, itself and the empty one included, so FindText sets the
  // expected answer for every pair.
  const std::string texts[] = {"",           "Held",        "HELD",       "Mathilde",
                               "Größe"_ansi, "GRÖSSE"_ansi, "GRÖßE"_ansi, "ÄÖÜäöü"_ansi,
                               "Šöž ÿ"_ansi, "ŠÖŽ Ÿ"_ansi,  "µ"_ansi,     "Tab\there",
                               "12",         "Runde 120",   "a"};
  for (const std::string& sought : texts) {
    const TextMatcher matcher(sought);
    for (const std::string& searched : texts) {
      std::int32_t position = 1;
      const bool expected = hexfile::FindText(sought, searched, position, false);
      EXPECT_EQ(matcher.Matches(searched), expected)
          << foundation::cp1252ToUtf8(sought) << " in " << foundation::cp1252ToUtf8(searched);
      // A copy, because texts is const and the same entry is searched again for the next sought
      // text.
      std::string consumed = searched;
      EXPECT_EQ(matcher.MatchesConsuming(consumed), expected);
    }
  }
  // Case is ignored for umlauts too, so ö finds Ö. But ß is not treated as "ss", so the two
  // spellings of the word stay different.
  EXPECT_TRUE(TextMatcher("ö"_ansi).Matches("GRÖSSE"_ansi));
  EXPECT_FALSE(TextMatcher("ss"_ansi).Matches("Größe"_ansi));
  EXPECT_TRUE(TextMatcher("").Empty());
}

class FindTest : public ::testing::Test {
 protected:
  // In tree order the nodes are Spieldaten, Leben, Parties, Party Held, its Krieger, Party Merlin,
  // its Magier and Tod. The pointers lead into top_ and are valid as long as it is.
  FindTest() : top_("Spieldaten") {
    addText(top_, "Runde", "5");
    TreeNode& leben = top_.addChild("Leben");
    addText(leben, "Name", "Anna");
    TreeNode& parties = leben.addChild("Parties");
    held_ = &parties.addChild("Party Held");
    heldHero_ = &held_->addChild("Tod: Krieger");
    addText(*heldHero_, "Name", "Held");
    TreeNode& other = parties.addChild("Party Merlin");
    merlin_ = &other.addChild("Tod: Magier");
    addText(*merlin_, "Name", "Merlin");
    // The row's name is not searched, only its value.
    last_ = &top_.addChild("Tod");
    addText(*last_, "Held", "x");
  }
  TreeNode top_;
  TreeNode* held_;
  TreeNode* heldHero_;
  TreeNode* merlin_;
  TreeNode* last_;
};

// "HELD" matches two nodes: held_ by its caption and heldHero_ by the value of its row.
TEST_F(FindTest, NextAndPreviousMatchInTreeOrderGoingRound) {
  const TextMatcher held("HELD");
  // With no starting node the search forward begins at the top and the one backward at the end, so
  // the first results are held_ and heldHero_.
  EXPECT_EQ(FindNextMatch(top_, nullptr, held, true), held_);
  EXPECT_EQ(FindNextMatch(top_, held_, held, true), heldHero_);
  // Past the second match the search goes on from the top and comes back to the first.
  EXPECT_EQ(FindNextMatch(top_, heldHero_, held, true), held_);
  EXPECT_EQ(FindNextMatch(top_, nullptr, held, false), heldHero_);
  EXPECT_EQ(FindNextMatch(top_, heldHero_, held, false), held_);
  EXPECT_EQ(FindNextMatch(top_, held_, held, false), heldHero_);
  // The start need not be a match itself. last_ is the end of the tree order, so the search goes
  // round at once; its row is called "Held" but does not count.
  EXPECT_EQ(FindNextMatch(top_, last_, held, true), held_);
  // The only match is found again from itself.
  TreeNode* leben = &top_.child(0);
  EXPECT_EQ(FindNextMatch(top_, leben, TextMatcher("anna"), true), leben);
  EXPECT_EQ(FindNextMatch(top_, leben, TextMatcher("anna"), false), leben);
  // A full round without a match ends in null, and an empty text matches no node.
  EXPECT_EQ(FindNextMatch(top_, nullptr, TextMatcher("nirgends"), true), nullptr);
  EXPECT_EQ(FindNextMatch(top_, nullptr, TextMatcher(""), true), nullptr);
  // The top node's own row.
  EXPECT_EQ(FindNextMatch(top_, held_, TextMatcher("5"), true), &top_);
}

TEST_F(FindTest, AllMatchesInTreeOrder) {
  TreeNode* leben = &top_.child(0);
  TreeNode* parties = &leben->child(0);
  // A node appears once, whether caption or value matches: leben is found by "Anna" alone, the
  // others by their captions. heldHero_ and last_ have no "a" in either and are left out.
  EXPECT_EQ(
      FindAllMatches(top_, TextMatcher("a")),
      (std::vector<const TreeNode*>{&top_, leben, parties, held_, merlin_->parent(), merlin_}));
  EXPECT_TRUE(FindAllMatches(top_, TextMatcher("")).empty());
}

}  // namespace
}  // namespace kestrion::ui
