#include "ui/core/tree_node.h"

#include <gtest/gtest.h>

#include "foundation/errors.h"

namespace kestrion::ui {
namespace {

TEST(TreeNodeTest, ChildrenKnowTheirParentAndPosition) {
  TreeNode top("Spieldaten");
  TreeNode& player = top.addChild("Leben");
  TreeNode& cities = player.addChild("Städte", false);
  TreeNode& parties = player.addChild("Parties");
  EXPECT_EQ(top.parent(), nullptr);
  EXPECT_EQ(top.indexInParent(), 0);
  EXPECT_EQ(cities.parent(), &player);
  EXPECT_EQ(cities.indexInParent(), 0);
  EXPECT_EQ(parties.indexInParent(), 1);
  EXPECT_EQ(&player.child(1), &parties);
  EXPECT_EQ(cities.rows(), nullptr);
  ASSERT_NE(parties.rows(), nullptr);
  EXPECT_EQ(parties.rows()->Count(), 0);
  EXPECT_EQ(parties.imageIndex(), 0);
  EXPECT_THROW(player.child(2), foundation::EListError);
}

TEST(NodePathTest, CaptionsFromTheTopEachEndedByABackslash) {
  TreeNode top("Spieldaten");
  EXPECT_EQ(NodePath(top), "Spieldaten\\");
  TreeNode& city = top.addChild("Tod").addChild("Städte", false).addChild("Hauptstadt Tod");
  EXPECT_EQ(NodePath(city), "Spieldaten\\Tod\\Städte\\Hauptstadt Tod\\");
}

}  // namespace
}  // namespace kestrion::ui
