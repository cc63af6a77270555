#pragma once
// The document tree: one node per game object, each with a caption, its two
// image indexes and what makes the property rows the property list shows
// when the node is selected.
//
// A plain tree without Qt: the GUI shows it through a tree model (whose
// internal pointer is the node, with parent() and indexInParent() for the
// model's parent and row), the command-line tool prints it. Ownership: a node
// owns its children; the top node is owned by whoever asked for the tree.
// Nodes are kept lean, since a large saved game yields hundreds of thousands
// of them: a node keeps no rows, only the maker of its row list and the model
// object the maker binds them to. The rows are made when they are wanted (the
// selected node's list, a find, a comparison, a print) and belong to whoever
// asked for them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/vi_list.h"

namespace kestrion::ui {

class TreeNode {
 public:
  /// Makes the rows of a node: appends them, in display order, to an empty
  /// list, bound to object (what the node was given with the maker).
  using RowMaker = void (*)(TVIList& rows, void* object);

  /// A top-level node. Without a maker the node has no row list (the
  /// "Städte" nodes); a maker that appends nothing gives an empty one.
  explicit TreeNode(std::string caption, RowMaker rows = nullptr, void* object = nullptr);
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  /// Windows-1252.
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  /// Image of the main window's image list: 0 a closed folder.
  std::uint8_t imageIndex() const { return imageIndex_; }
  /// Image when selected: 1 an open folder.
  std::uint8_t selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(std::uint8_t index) { selectedIndex_ = index; }

  /// Whether the node has a row list (possibly empty).
  bool hasRows() const { return rowMaker_ != nullptr; }
  /// The node's rows, made anew on each call and owned by the caller; null
  /// for a node without list. They read and write the model objects the
  /// node was built from, which must outlive them (not so the node).
  std::unique_ptr<TVIList> makeRows() const;
  /// Gives the node its maker of rows (null: no row list).
  void setRows(RowMaker rows, void* object) {
    rowMaker_ = rows;
    rowObject_ = object;
  }

  /// Null for the top node.
  TreeNode* parent() const { return parent_; }
  /// Position among the parent's children (0 for the top node).
  std::int32_t indexInParent() const { return indexInParent_; }
  std::int32_t childCount() const { return static_cast<std::int32_t>(children_.size()); }
  /// The child at index; raises foundation::EListError out of range.
  TreeNode& child(std::int32_t index) const;
  /// Makes room for count children without changing the node.
  void reserveChildren(std::int32_t count) { children_.reserve(static_cast<std::size_t>(count)); }
  /// Appends a new last child and returns it.
  TreeNode& addChild(std::string caption, RowMaker rows = nullptr, void* object = nullptr);

 private:
  std::string caption_;
  std::vector<std::unique_ptr<TreeNode>> children_;
  TreeNode* parent_ = nullptr;
  RowMaker rowMaker_ = nullptr;
  void* rowObject_ = nullptr;
  std::int32_t indexInParent_ = 0;
  std::uint8_t imageIndex_ = 0;
  std::uint8_t selectedIndex_ = 0;
};

/// The status bar's path of a node: the captions from the top node down, each
/// followed by a backslash ("Spieldaten\" for the top node).
std::string NodePath(const TreeNode& node);

/// The node a path names, or null. The path is the captions from the top node
/// down separated by backslashes, as NodePath gives it (the trailing backslash
/// may be left out). Where siblings share a caption, "caption[n]" names the
/// n-th of them (from 1) and the bare caption the first; a caption that reads
/// "X[2]" itself is matched exactly before that reading. Captions that contain
/// a backslash are found too. Windows-1252.
TreeNode* FindNodeByPath(TreeNode& top, std::string_view path);

}  // namespace kestrion::ui
