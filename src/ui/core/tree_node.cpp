#include "ui/core/tree_node.h"

#include "foundation/cp1252.h"
#include "foundation/errors.h"

namespace kestrion::ui {

TreeNode::TreeNode(std::string caption, bool withRows) : caption_(std::move(caption)) {
  if (withRows) {
    rows_ = std::make_unique<TVIList>();
  }
}

TreeNode& TreeNode::child(std::int32_t index) const {
  if (index < 0 || index >= childCount()) {
    using namespace foundation::literals;
    throw foundation::EListError(foundation::formatMessage(
        "Der Index der Liste überschreitet das Maximum (%d)"_ansi, index));
  }
  return *children_[static_cast<std::size_t>(index)];
}

TreeNode& TreeNode::addChild(std::string caption, bool withRows) {
  auto node = std::make_unique<TreeNode>(std::move(caption), withRows);
  node->parent_ = this;
  node->indexInParent_ = childCount();
  children_.push_back(std::move(node));
  return *children_.back();
}

std::string NodePath(const TreeNode& node) {
  std::string path;
  for (const TreeNode* n = &node; n != nullptr; n = n->parent()) {
    path = n->caption() + "\\" + path;
  }
  return path;
}

}  // namespace kestrion::ui
