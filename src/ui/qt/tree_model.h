#pragma once
// TreeModel: the document tree (ui/core/tree_node.h) as a Qt item model for
// TreeView1. The model owns the tree; each index's internal pointer is its
// node, nodeFor() turns an index back into the node. One column: the node's
// caption, with its folder picture.
//
// The tree of a large saved game has hundreds of thousands of nodes; the
// model keeps no per-node state of its own, so showing it costs nothing until
// the view asks for a row.

#include <QAbstractItemModel>
#include <memory>

#include "ui/core/tree_diff.h"
#include "ui/core/tree_node.h"
#include "ui/qt/image_list.h"

namespace kestrion::ui {

class TreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TreeModel(QObject* parent = nullptr);
  ~TreeModel() override;

  /// Replaces the tree (null: empty). The old tree is freed after the views
  /// were told, so no index of it survives.
  void setTree(std::unique_ptr<TreeNode> top);
  TreeNode* top() const { return top_.get(); }

  /// The node of an index; null for the invalid index.
  static TreeNode* nodeFor(const QModelIndex& index);
  /// The index of a node of this model's tree.
  QModelIndex indexFor(const TreeNode* node) const;
  /// Tells the views that a node's caption changed (RefreshNames).
  void captionChanged(const TreeNode* node);
  /// Tells the views that any caption may have changed (RetranslateTree):
  /// the nodes are the same, so the views keep their selection and their
  /// open branches and only show the captions anew.
  void captionsChanged();

  /// The marks of a comparison (null: none): a marked node is drawn bold and
  /// coloured (italic too when it is only in the open game). Not owned; set
  /// to null before the marks go.
  void setMarks(const ComparisonMarks* marks) { marks_ = marks; }
  const ComparisonMarks* marks() const { return marks_; }
  /// Tells the views that a node's marks changed.
  void nodeChanged(const TreeNode* node);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::unique_ptr<TreeNode> top_;
  const ComparisonMarks* marks_ = nullptr;
  TImageList images_;
};

}  // namespace kestrion::ui
