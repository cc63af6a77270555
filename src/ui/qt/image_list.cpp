/*
 * Paints four small pictures in code when the list is constructed and combines them into every
 * pair of normal and selected picture. A view given such a pair swaps the picture on selection by
 * itself, and the lookups only hand out stored icons.
 */
#include "ui/qt/image_list.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace kestrion::ui {

namespace {

QPixmap folder(bool open) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(0x8a, 0x6d, 0x1e));
  painter.setBrush(QColor(0xe8, 0xc1, 0x5a));
  // The half-pixel offsets centre the one pixel pen on whole pixels, which keeps the edges sharp
  // under antialiasing.
  painter.drawRect(QRectF(1.5, 4.5, 13, 9));
  painter.drawRect(QRectF(1.5, 2.5, 5, 2));
  if (open) {
    QPainterPath flap;
    flap.moveTo(3.5, 7.5);
    flap.lineTo(15.5, 7.5);
    flap.lineTo(13.5, 13.5);
    flap.lineTo(1.5, 13.5);
    flap.closeSubpath();
    painter.setBrush(QColor(0xf6, 0xdc, 0x8c));
    painter.drawPath(flap);
  }
  return pixmap;
}

QPixmap sheet(bool pencil) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(0x60, 0x60, 0x60));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(2.5, 1.5, 9, 13));
  painter.setPen(QColor(0xa0, 0xa0, 0xa0));
  for (int y = 4; y <= 11; y += 2) {
    painter.drawLine(QPointF(4, y + 0.5), QPointF(10, y + 0.5));
  }
  if (pencil) {
    painter.setPen(QPen(QColor(0x20, 0x40, 0xa0), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8, 13), QPointF(14.5, 6.5));
    painter.setPen(QPen(QColor(0xd0, 0x60, 0x30), 2.2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(7.2, 13.8), QPointF(8.2, 12.8));
  }
  return pixmap;
}

}  // namespace

TImageList::TImageList() {
  // The order has to follow ImageIndex, because callers pass those values as array positions.
  icons_ = {QIcon(folder(false)), QIcon(folder(true)), QIcon(sheet(true)), QIcon(sheet(false))};
  for (std::size_t normal = 0; normal < icons_.size(); ++normal) {
    for (std::size_t selected = 0; selected < icons_.size(); ++selected) {
      // For example pairs_[0][1] shows the closed folder normally and the open one while selected.
      QIcon& icon = pairs_[normal][selected];
      icon.addPixmap(icons_[normal].pixmap(16, 16), QIcon::Normal);
      icon.addPixmap(icons_[selected].pixmap(16, 16), QIcon::Selected);
    }
  }
}

QIcon TImageList::icon(int index) const {
  if (index < 0 || index >= static_cast<int>(icons_.size())) {
    return {};
  }
  return icons_[static_cast<std::size_t>(index)];
}

QIcon TImageList::treeIcon(int imageIndex, int selectedIndex) const {
  // Without a valid pair the plain picture is used: (2, -1) gives the pencil sheet, (7, 0) an
  // empty icon.
  if (imageIndex < 0 || imageIndex > 3 || selectedIndex < 0 || selectedIndex > 3) {
    return icon(imageIndex);
  }
  return pairs_[static_cast<std::size_t>(imageIndex)][static_cast<std::size_t>(selectedIndex)];
}

}  // namespace kestrion::ui
