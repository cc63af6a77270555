#pragma once
// TreeFilterModel: the tree of TreeModel filtered to the nodes that match
// the find bar's text and their ancestors ("Nur Treffer zeigen"). Qt's
// recursive filtering keeps every ancestor of an accepted node; a node is
// accepted when it is in the set of matches given (ui/core/tree_search.h
// found them, once, for the text).
//
// The set is not renewed when the tree changes: an edit through the filter
// leaves the node where it is, so the selection stays. Indexes of the filter
// map to the tree model's indexes and so to the nodes (nodeFor).

#include <QSortFilterProxyModel>
#include <unordered_set>

namespace kestrion::ui {

class TreeNode;
class TreeModel;

class TreeFilterModel : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit TreeFilterModel(TreeModel& source, QObject* parent = nullptr);

  /// Shows the matching nodes and their ancestors.
  void setMatches(std::unordered_set<const TreeNode*> matches);
  bool accepts(const TreeNode* node) const { return matches_.count(node) > 0; }

  /// The node of an index of this model; null for the invalid index.
  TreeNode* nodeFor(const QModelIndex& index) const;
  /// The index of a node, invalid when the filter hides it.
  QModelIndex indexFor(const TreeNode* node) const;

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  TreeModel& source_;
  std::unordered_set<const TreeNode*> matches_;
};

}  // namespace kestrion::ui
