#include "ui/qt/tree_filter_model.h"

#include "ui/core/tree_node.h"
#include "ui/qt/tree_model.h"

namespace kestrion::ui {

TreeFilterModel::TreeFilterModel(TreeModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  setRecursiveFilteringEnabled(true);
  // A changed caption or value does not move a node in or out of the filter.
  setDynamicSortFilter(false);
  setSourceModel(&source);
}

void TreeFilterModel::setMatches(std::unordered_set<const TreeNode*> matches) {
  matches_ = std::move(matches);
  invalidateFilter();
}

TreeNode* TreeFilterModel::nodeFor(const QModelIndex& index) const {
  return TreeModel::nodeFor(mapToSource(index));
}

QModelIndex TreeFilterModel::indexFor(const TreeNode* node) const {
  return mapFromSource(source_.indexFor(node));
}

bool TreeFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  return accepts(TreeModel::nodeFor(source_.index(sourceRow, 0, sourceParent)));
}

}  // namespace kestrion::ui
