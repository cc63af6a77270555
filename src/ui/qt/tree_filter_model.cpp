#include "ui/qt/tree_filter_model.h"

#include "ui/core/tree_node.h"
#include "ui/qt/tree_model.h"

namespace kestrion::ui {

TTreeFilterModel::TTreeFilterModel(TTreeModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  setRecursiveFilteringEnabled(true);
  // A changed caption or value does not move a node in or out of the filter.
  setDynamicSortFilter(false);
  setSourceModel(&source);
}

void TTreeFilterModel::setMatches(std::unordered_set<const TreeNode*> matches) {
  matches_ = std::move(matches);
  invalidateFilter();
}

TreeNode* TTreeFilterModel::nodeFor(const QModelIndex& index) const {
  return TTreeModel::nodeFor(mapToSource(index));
}

QModelIndex TTreeFilterModel::indexFor(const TreeNode* node) const {
  return mapFromSource(source_.indexFor(node));
}

bool TTreeFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  return accepts(TTreeModel::nodeFor(source_.index(sourceRow, 0, sourceParent)));
}

}  // namespace kestrion::ui
