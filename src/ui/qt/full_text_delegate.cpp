/*
 * Answers tool tip requests of the item views by comparing the width an item asks for with the
 * width of it that can be seen.
 */
#include "ui/qt/full_text_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace kestrion::ui {

bool FullTextDelegate::isCutOff(const QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  // Clipping to the viewport counts what is scrolled out: a 300 pixel cell with 120 pixels in view
  // measures 120.
  const QRect shown = option.rect.intersected(view->viewport()->rect());
  return sizeHint(option, index).width() > shown.width();
}

bool FullTextDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  const QString text = index.data(Qt::DisplayRole).toString();
  if (!text.isEmpty() && isCutOff(view, option, index)) {
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
  } else {
    // Takes away a tip left over from another item.
    QToolTip::hideText();
  }
  return true;
}

}  // namespace kestrion::ui
