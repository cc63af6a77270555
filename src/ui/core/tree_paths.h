#pragma once
// Paths of tree nodes in the form kestrion-cli set takes them, and the walk in
// tree order that find and diff share.
//
// A path is the captions from the top node "Spieldaten" down, joined by
// backslashes, without a trailing backslash. A node that shares its caption
// with a sibling is named "caption[n]", n counted from 1 among the siblings of
// that caption, so every path names one node for FindNodeByPath. A caption
// that itself holds a backslash or ends in "[n]" can make a path ambiguous;
// such paths are given as they are. All text is Windows-1252.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/tree_node.h"

namespace kestrion::ui {

/// For each child of parent, in order: its number among the children with the
/// same caption (from 1). shared[i] tells whether child i shares its caption,
/// that is whether its path part carries "[n]".
struct SiblingNumbers {
  std::vector<std::int32_t> number;
  std::vector<bool> shared;
};
SiblingNumbers NumberSiblings(const TreeNode& parent);
/// The same for the captions of a list of siblings, in order.
SiblingNumbers NumberCaptions(const std::vector<std::string_view>& captions);

/// The path part of a node: its caption, with "[n]" when shared.
void AppendPathPart(std::string& path, const std::string& caption, std::int32_t number,
                    bool shared);

/// The path of node as kestrion-cli set takes it.
std::string NodeSetPath(const TreeNode& node);

/// Calls visit with every node of top's tree in tree order and its path.
void WalkWithPaths(const TreeNode& top,
                   const std::function<void(const TreeNode&, const std::string&)>& visit);

/// The node after node in tree order (pre-order: a node, then its children's
/// subtrees in order), or null after the last node of the tree.
TreeNode* NextInTreeOrder(const TreeNode& node);
/// The node before node in tree order, or null for the top node.
TreeNode* PreviousInTreeOrder(const TreeNode& node);

}  // namespace kestrion::ui
