/*
 * Exercises a tree whose nodes have a caption, children and, if wanted, a function that makes rows
 * for an object. The rows read and write that object directly, so lists made at different times
 * show the same value. Paths join the captions from the top with backslashes, and the search by
 * path leads back to a node, with a number in brackets to choose among siblings of one caption.
 */
#include "ui/core/tree_node.h"

#include <gtest/gtest.h>

#include "foundation/errors.h"

namespace kestrion::ui {
namespace {

// A maker of two rows bound to a number.
void numberRows(TVIList& rows, void* object) {
  // The cast is unchecked: the node must have been given a std::int32_t. The rows keep this
  // pointer, so the number must outlive them.
  auto* number = static_cast<std::int32_t*>(object);
  for (const char* name : {"Runde", "Version"}) {
    rows.Append<TVIListItemInt>(name, false)
        .InitInt(
            0, 0, 99, [number] { return *number; }, [number](std::int32_t v) { *number = v; });
  }
}
// Gives a node that has a maker but no rows, which differs from a node without a maker.
void emptyRows(TVIList& /*rows*/, void* /*object*/) {}

TEST(TreeNodeTest, ChildrenKnowTheirParentAndPosition) {
  TreeNode top("Spieldaten");
  TreeNode& player = top.addChild("Leben");
  TreeNode& cities = player.addChild("Städte");
  TreeNode& parties = player.addChild("Parties", emptyRows);
  EXPECT_EQ(top.parent(), nullptr);
  EXPECT_EQ(top.indexInParent(), 0);
  EXPECT_EQ(cities.parent(), &player);
  EXPECT_EQ(cities.indexInParent(), 0);
  EXPECT_EQ(parties.indexInParent(), 1);
  EXPECT_EQ(&player.child(1), &parties);
  EXPECT_FALSE(cities.hasRows());
  // Without a maker the result is null; with emptyRows it is a list of count 0.
  EXPECT_EQ(cities.makeRows(), nullptr);
  ASSERT_TRUE(parties.hasRows());
  ASSERT_NE(parties.makeRows(), nullptr);
  EXPECT_EQ(parties.makeRows()->Count(), 0);
  EXPECT_EQ(parties.imageIndex(), 0);
  // The two children have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(player.child(2), foundation::EListError);
}

// Each call makes the rows anew, bound to the node's object: rows made
// before a change through other rows show it.
TEST(TreeNodeTest, RowsAreMadeAnewBoundToTheNodesObject) {
  std::int32_t number = 5;
  TreeNode top("Spieldaten", numberRows, &number);
  const std::unique_ptr<TVIList> first = top.makeRows();
  const std::unique_ptr<TVIList> second = top.makeRows();
  ASSERT_EQ(first->Count(), 2);
  EXPECT_NE(&first->Get(0), &second->Get(0));
  EXPECT_EQ(first->Get(1).Name(), "Version");
  dynamic_cast<TVIListItemInt&>(second->Get(0)).SetValue(7);
  EXPECT_EQ(number, 7);
  // The change went through the second list, but the first reads the number on each GetText and
  // shows 7 as well.
  EXPECT_EQ(first->Get(0).GetText(), "7");
  top.setRows(nullptr, nullptr);
  EXPECT_EQ(top.makeRows(), nullptr);
}

TEST(NodePathTest, CaptionsFromTheTopEachEndedByABackslash) {
  TreeNode top("Spieldaten");
  EXPECT_EQ(NodePath(top), "Spieldaten\\");
  TreeNode& city = top.addChild("Tod").addChild("Städte").addChild("Hauptstadt Tod");
  EXPECT_EQ(NodePath(city), "Spieldaten\\Tod\\Städte\\Hauptstadt Tod\\");
}

TEST(FindNodeByPathTest, CaptionsIndexesAndExactMatches) {
  TreeNode top("Spieldaten");
  TreeNode& player = top.addChild("Leben");
  TreeNode& parties = player.addChild("Parties");
  TreeNode& first = parties.addChild("Party Ann");
  TreeNode& second = parties.addChild("Party Ann");
  // This caption looks just like the numbered form of the second "Party Ann", so the path alone is
  // ambiguous.
  TreeNode& literal = parties.addChild("Party Ann[2]");
  TreeNode& slash = parties.addChild("Party A\\B");
  TreeNode& secondChild = second.addChild("Tod: Krieger");
  TreeNode& empty = top.addChild("");
  TreeNode& underEmpty = empty.addChild("Parties");

  struct Case {
    const char* path;
    TreeNode* expected;
  };
  // An exact caption wins over a number, so "Party Ann[2]" gives literal; with "Tod: Krieger"
  // behind it literal leads nowhere and the second party is taken. Numbers count from 1, so [0]
  // and [3] find nothing. One closing backslash is ignored, but a second asks for a child with an
  // empty caption, which Leben lacks.
  const Case cases[] = {
      {"Spieldaten", &top},
      {"Spieldaten\\", &top},
      {"Spieldaten\\Leben\\Parties\\", &parties},
      {"Spieldaten\\Leben\\Parties\\Party Ann", &first},
      {"Spieldaten\\Leben\\Parties\\Party Ann[1]", &first},
      {"Spieldaten\\Leben\\Parties\\Party Ann[2]", &literal},
      {"Spieldaten\\Leben\\Parties\\Party Ann[2]\\Tod: Krieger", &secondChild},
      {"Spieldaten\\Leben\\Parties\\Party A\\B\\", &slash},
      {"Spieldaten\\\\Parties", &underEmpty},
      {"Spieldaten\\Leben\\Parties\\Party Ann\\Tod: Krieger", nullptr},
      {"Spieldaten\\Leben\\Parties\\Party Ann[3]", nullptr},
      {"Spieldaten\\Leben\\Parties\\Party Ann[0]", nullptr},
      {"Spieldaten\\Leben\\Parties\\Party Ann[x]", nullptr},
      {"Spieldaten\\Leben\\\\", nullptr},
      {"Spieldaten\\Tod", nullptr},
      {"Spieldate", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindNodeByPath(top, c.path), c.expected) << c.path;
  }
}

}  // namespace
}  // namespace kestrion::ui
