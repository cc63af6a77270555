#pragma once
// FullTextDelegate: the item delegate of the tree and the property list. It
// draws items as the standard delegate does and shows the whole text of an
// item as a tool tip when the item is cut off (by its column or by the edge of
// the view); an item shown in full gets no tool tip.

#include <QStyledItemDelegate>

namespace kestrion::ui {

class FullTextDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  /// True when the item's text does not fit the part of option.rect that
  /// view shows.
  bool isCutOff(const QAbstractItemView* view, const QStyleOptionViewItem& option,
                const QModelIndex& index) const;
};

}  // namespace kestrion::ui
