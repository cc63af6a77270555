/*
 * Answers a view's questions about the node tree straight from the nodes: index() and indexFor()
 * store a node's address in the index, nodeFor() reads it back, and parent(), rowCount(), data()
 * and flags() work from that node. A single top node sits at row 0 under the invalid index.
 * Changes made to nodes elsewhere reach the views through the signals emitted here; only setTree()
 * replaces nodes and so resets the model.
 */
#include "ui/qt/tree_model.h"

#include "ui/qt/difference_style.h"
#include "ui/qt/qt_text.h"

namespace kestrion::ui {

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent) {}

TreeModel::~TreeModel() = default;

void TreeModel::setTree(std::unique_ptr<TreeNode> top) {
  beginResetModel();
  std::unique_ptr<TreeNode> old = std::move(top_);
  top_ = std::move(top);
  endResetModel();
  // old is freed here, after the views dropped every index into it.
}

TreeNode* TreeModel::nodeFor(const QModelIndex& index) {
  return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TreeModel::indexFor(const TreeNode* node) const {
  if (node == nullptr) {
    return {};
  }
  // The row comes from the node itself, so it must equal the row index() would use, or the same
  // node would get two unequal indexes.
  return createIndex(node->indexInParent(), 0, const_cast<TreeNode*>(node));
}

void TreeModel::captionChanged(const TreeNode* node) {
  const QModelIndex changed = indexFor(node);
  if (changed.isValid()) {
    emit dataChanged(changed, changed, {Qt::DisplayRole});
  }
}

void TreeModel::captionsChanged() {
  if (top_ != nullptr) {
    // One dataChanged range covers only siblings, so a whole tree would need a signal for each
    // branch; a layout change covers them together. No persistent index needs moving, as the nodes
    // keep their places.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
  }
}

void TreeModel::nodeChanged(const TreeNode* node) {
  const QModelIndex changed = indexFor(node);
  if (changed.isValid()) {
    // Only the roles that data() derives from the marks are named.
    emit dataChanged(changed, changed, {Qt::FontRole, Qt::ForegroundRole});
  }
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) {
    return {};
  }
  if (!parent.isValid()) {
    if (top_ == nullptr || row != 0) {
      return {};
    }
    return createIndex(0, 0, top_.get());
  }
  if (parent.column() != 0) {
    return {};
  }
  const TreeNode* node = nodeFor(parent);
  // Rows run from 0 to childCount() - 1; the check must come before child(row).
  if (row >= node->childCount()) {
    return {};
  }
  return createIndex(row, 0, &node->child(row));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
  const TreeNode* node = nodeFor(child);
  // The top node has no parent and gives the invalid index, matching the parent index() expects
  // for it.
  if (node == nullptr || node->parent() == nullptr) {
    return {};
  }
  return indexFor(node->parent());
}

int TreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) {
    return top_ != nullptr ? 1 : 0;
  }
  if (parent.column() != 0) {
    return 0;
  }
  return nodeFor(parent)->childCount();
}

int TreeModel::columnCount(const QModelIndex& /*parent*/) const {
  return 1;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
  const TreeNode* node = nodeFor(index);
  if (node == nullptr) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return fromAnsi(node->caption());
    case Qt::DecorationRole:
      return images_.treeIcon(node->imageIndex(), node->selectedIndex());
    case Qt::FontRole:
      // An empty variant, for an unmarked node or without marks, leaves the view's own font in
      // use.
      if (const ComparisonMarks::NodeMark* mark = marks_ ? marks_->nodeMark(node) : nullptr) {
        return differenceFont(mark->onlyHere);
      }
      return {};
    case Qt::ForegroundRole:
      if (marks_ != nullptr && marks_->nodeMark(node) != nullptr) {
        return differenceBrush();
      }
      return {};
    default:
      return {};
  }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  // A leaf says so: expanding every branch (QTreeView::expandAll) then keeps
  // no expanded state for it, which would otherwise cost a persistent index
  // for each of the hundreds of thousands of leaves of a large game.
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (nodeFor(index)->childCount() == 0) {
    flags |= Qt::ItemNeverHasChildren;
  }
  return flags;
}

}  // namespace kestrion::ui
