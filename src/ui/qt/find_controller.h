#pragma once
// FindController owns the find bar and the filter "Nur Treffer zeigen", and so
// the tree view's model and its index-to-node mapping. It asks the window for
// the tree view, the tree model and the actions "Weitersuchen", "Rückwärts".

#include <QObject>
#include <QString>

class QAbstractItemModel;
class QAction;
class QModelIndex;
class QTreeView;
class QWidget;

namespace kestrion::ui {

class FindBar;
class TreeNode;
class TreeFilterModel;
class TreeModel;

/// Finding in the tree: the find bar (FindBar, placed above the tree by the
/// window) and the filter (TreeFilterModel) decide which model TreeView1
/// shows, and the view's indexes are turned into nodes here (currentNode,
/// selectNode). It tells the selected node (currentChanged) and the notes for
/// the status bar (note).
class FindController : public QObject {
  Q_OBJECT

 public:
  /// The bar is made a child of window, for the window to place it.
  FindController(QTreeView& tree, TreeModel& model, QAction& findNext, QAction& findPrevious,
                 QWidget& window);

  FindBar& bar() const { return *bar_; }
  /// "Suchen...": shows the bar with the keyboard in its text field.
  void openBar();
  /// Selects the next node (backward: the previous one) in tree order after
  /// the selected one whose caption or row value contains the bar's text,
  /// going on from the other end; the note "Nicht gefunden" when no node
  /// does. The bar opens when it holds no text yet. True when a node was
  /// selected.
  bool findNode(bool forward);
  /// "Nur Treffer zeigen" on or off, or its text changed: the tree shows the
  /// matching nodes and their ancestors, or all of it again; the selected
  /// node stays selected where it is shown.
  void applyFilter();
  /// The node of the tree's current index, whichever model the tree shows.
  TreeNode* currentNode() const;
  /// Selects node in the tree, expands its ancestors and scrolls it into
  /// view; a filter that hides it is switched off.
  void selectNode(const TreeNode* node);
  /// Before the tree goes: the whole tree shown again, and the filter holds
  /// no node of it.
  void reset();

 signals:
  /// The tree's current node changed (not for a change to no node).
  void currentChanged(const TreeNode* node);
  /// A text for the status bar; empty: the last one goes.
  void note(const QString& text);

 private:
  /// The tree shows model (the tree model or the filter); the selection
  /// model goes with it.
  void showModel(QAbstractItemModel* model);
  /// The node of an index of the model the tree shows.
  TreeNode* nodeAtView(const QModelIndex& index) const;
  /// The index of node in the model the tree shows (invalid when the filter
  /// hides it).
  QModelIndex viewIndexFor(const TreeNode* node) const;

  QTreeView& tree_;
  TreeModel& model_;
  FindBar* bar_ = nullptr;
  TreeFilterModel* filter_ = nullptr;
};

}  // namespace kestrion::ui
