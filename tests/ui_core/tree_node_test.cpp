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

TEST(FindNodeByPathTest, CaptionsIndexesAndExactMatches) {
  TreeNode top("Spieldaten");
  TreeNode& player = top.addChild("Leben");
  TreeNode& parties = player.addChild("Parties");
  TreeNode& first = parties.addChild("Party Ann");
  TreeNode& second = parties.addChild("Party Ann");
  TreeNode& literal = parties.addChild("Party Ann[2]");
  TreeNode& slash = parties.addChild("Party A\\B");
  TreeNode& secondChild = second.addChild("Tod: Krieger");
  TreeNode& empty = top.addChild("");
  TreeNode& underEmpty = empty.addChild("Parties");

  struct Case {
    const char* path;
    TreeNode* expected;
  };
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
