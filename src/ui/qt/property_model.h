#pragma once
// PropertyModel: the property list (ListView1) of the selected tree node, as
// a two-column Qt item model: "Eigenschaft" (the row's name, with the picture
// of an editable or read-only row) and "Wert" (the row's value text). While
// the editor compares the open game with another, a third column "Vergleich"
// holds the other game's value of each row whose value differs, and such rows
// are drawn bold and coloured.
//
// The model makes the rows of the node it shows (TreeNode::makeRows) and
// owns them until it shows another; they are bound to the document's
// objects, so clear() must run before the document is freed. Each shown row
// gets a list entry that the row knows as its ListItem; an edit writes the
// new value text into its entry.

#include <QAbstractTableModel>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/tree_diff.h"
#include "ui/core/tree_node.h"
#include "ui/core/vi_list.h"
#include "ui/qt/image_list.h"

namespace kestrion::ui {

class PropertyModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit PropertyModel(QObject* parent = nullptr);
  ~PropertyModel() override;

  /// Shows the rows of a node, made anew (null, or a node without list:
  /// nothing), in list order, each with its current value text.
  void showRows(const TreeNode* node);
  /// The node whose rows are shown (null: none).
  const TreeNode* node() const { return node_; }
  /// Empties the list and lets its rows go.
  void clear();
  /// Writes GetText of every shown row into its value column (after an edit,
  /// sums and averages of other rows may have changed).
  void refreshValues();
  /// Shows the column titles and the rows' names anew in the language of the
  /// moment.
  void retranslate();

  /// The marks of a comparison (null: none, and no third column). Not owned;
  /// set to null before the marks go.
  void setComparison(const ComparisonMarks* marks);
  /// Tells the views that the marks changed.
  void marksChanged();

  /// The row shown at a position, or null.
  TVIListItem* rowAt(int position) const;
  /// The value text of a position as shown.
  QString valueText(int position) const;
  /// The text of the column "Vergleich" at a position.
  QString otherValueText(int position) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  class Entry;
  const TreeNode* node_ = nullptr;
  std::unique_ptr<TVIList> rows_;
  std::vector<std::unique_ptr<Entry>> entries_;
  const ComparisonMarks* marks_ = nullptr;
  TImageList images_;
};

}  // namespace kestrion::ui
