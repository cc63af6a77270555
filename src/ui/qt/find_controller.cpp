#include "ui/qt/find_controller.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTreeView>

#include "ui/core/tree_node.h"
#include "ui/core/tree_search.h"
#include "ui/qt/find_bar.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/tree_filter_model.h"
#include "ui/qt/tree_model.h"

namespace kestrion::ui {

namespace {

// The filter expands the ancestors of this many matches at most; a text found
// all over a large game shows the filtered tree closed below its top.
constexpr std::size_t MaxExpandedMatches = 2000;

// The text as the model compares it; a text Windows-1252 cannot hold is in no
// saved game.
TextMatcher matcherFor(const QString& text) {
  return TextMatcher(isAnsiRepresentable(text) ? toAnsi(text) : std::string());
}

}  // namespace

FindController::FindController(QTreeView& tree, TreeModel& model, QAction& findNext,
                               QAction& findPrevious, QWidget& window)
    : QObject(&window), tree_(tree), model_(model) {
  bar_ = new FindBar(findNext, findPrevious, &window);
  filter_ = new TreeFilterModel(model_, this);
  connect(bar_, &FindBar::filterChanged, this, &FindController::applyFilter);
  connect(bar_, &FindBar::closed, this, [this] {
    bar_->OnlyMatches->setChecked(false);
    tree_.setFocus(Qt::OtherFocusReason);
  });
  showModel(&model_);
}

void FindController::openBar() {
  bar_->open();
}

void FindController::reset() {
  if (tree_.model() != &model_) {
    const QSignalBlocker quiet(bar_->OnlyMatches);
    bar_->OnlyMatches->setChecked(false);
    showModel(&model_);
  }
  filter_->setMatches({});
}

void FindController::showModel(QAbstractItemModel* model) {
  QItemSelectionModel* old = tree_.selectionModel();
  tree_.setModel(model);
  // The view made a selection model of its own for the new model.
  delete old;
  connect(tree_.selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (const TreeNode* node = nodeAtView(current)) {
              emit currentChanged(node);
            }
          });
}

TreeNode* FindController::nodeAtView(const QModelIndex& index) const {
  if (index.model() == filter_) {
    return filter_->nodeFor(index);
  }
  return TreeModel::nodeFor(index);
}

QModelIndex FindController::viewIndexFor(const TreeNode* node) const {
  if (tree_.model() == filter_) {
    return filter_->indexFor(node);
  }
  return model_.indexFor(node);
}

TreeNode* FindController::currentNode() const {
  return nodeAtView(tree_.currentIndex());
}

void FindController::selectNode(const TreeNode* node) {
  if (node == nullptr) {
    return;
  }
  QModelIndex index = viewIndexFor(node);
  if (!index.isValid() && tree_.model() == filter_) {
    bar_->OnlyMatches->setChecked(false);
    index = viewIndexFor(node);
  }
  if (!index.isValid()) {
    return;
  }
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
    tree_.expand(parent);
  }
  tree_.setCurrentIndex(index);
  tree_.scrollTo(index);
}

bool FindController::findNode(bool forward) {
  const QString text = bar_->text();
  if (text.isEmpty()) {
    bar_->open();
    return false;
  }
  if (!bar_->isVisible()) {
    bar_->show();
  }
  TreeNode* top = model_.top();
  TreeNode* found =
      top != nullptr ? FindNextMatch(*top, currentNode(), matcherFor(text), forward) : nullptr;
  if (found == nullptr) {
    emit note(tr("Nicht gefunden"));
    return false;
  }
  emit note(QString());
  selectNode(found);
  return true;
}

void FindController::applyFilter() {
  TreeNode* current = currentNode();
  TreeNode* top = model_.top();
  if (bar_->OnlyMatches->isChecked() && top != nullptr) {
    const std::vector<const TreeNode*> matches = FindAllMatches(*top, matcherFor(bar_->text()));
    filter_->setMatches({matches.begin(), matches.end()});
    if (tree_.model() != filter_) {
      showModel(filter_);
    }
    if (matches.empty()) {
      emit note(tr("Nicht gefunden"));
      return;
    }
    emit note(QString());
    // Every match in view, as long as they are not too many.
    if (matches.size() <= MaxExpandedMatches) {
      for (const TreeNode* match : matches) {
        for (QModelIndex parent = filter_->indexFor(match).parent();
             parent.isValid() && !tree_.isExpanded(parent); parent = parent.parent()) {
          tree_.expand(parent);
        }
      }
    } else {
      tree_.expand(filter_->index(0, 0));
    }
    // The selected node stays selected when it is a match itself; otherwise
    // the first match is selected.
    selectNode(filter_->accepts(current) ? current : matches.front());
    return;
  }
  if (tree_.model() != &model_) {
    showModel(&model_);
    filter_->setMatches({});
    if (top != nullptr) {
      tree_.expandRecursively(model_.index(0, 0), 1);
    }
    selectNode(current);
  }
}

}  // namespace kestrion::ui
