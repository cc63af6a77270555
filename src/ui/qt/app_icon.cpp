/*
 * Draws the program's pictures with QPainter from two shared colours. Outline and letter are
 * fractions of the requested size, so one drawing serves each size that applicationIcon collects,
 * and the about banner sets the same shield on a gradient.
 */
#include "ui/qt/app_icon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kestrion::ui {

namespace {

const QColor darkRed(0x7a, 0x1e, 0x1e);
const QColor gold(0xe8, 0xb8, 0x3a);

}  // namespace

QPixmap applicationIconPixmap(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap has undefined contents; without this the corners outside the shield would show
  // them.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // A shield with a gold rim and the letter K.
  QPainterPath shield;
  shield.moveTo(s * 0.10, s * 0.08);
  shield.lineTo(s * 0.90, s * 0.08);
  shield.lineTo(s * 0.90, s * 0.50);
  shield.quadTo(s * 0.90, s * 0.82, s * 0.50, s * 0.96);
  shield.quadTo(s * 0.10, s * 0.82, s * 0.10, s * 0.50);
  shield.closeSubpath();
  // The rim is 4 pixels wide at size 64 and 2 at 32; below 16 it stays at 1.
  painter.setPen(QPen(gold, qMax(1.0, s / 16)));
  painter.setBrush(darkRed);
  painter.drawPath(shield);
  QFont font;
  font.setBold(true);
  font.setPixelSize(qMax(6, size * 6 / 10));
  painter.setFont(font);
  painter.setPen(gold);
  // The box runs from 0.02 to 0.88 of the height, which puts the letter's centre at 0.45, a little
  // high, as the shield narrows towards its foot.
  painter.drawText(QRectF(0, s * 0.02, s, s * 0.86), Qt::AlignCenter, QStringLiteral("K"));
  return pixmap;
}

QIcon applicationIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) {
    icon.addPixmap(applicationIconPixmap(size));
  }
  return icon;
}

QPixmap aboutBannerPixmap(int width, int height) {
  QPixmap pixmap(width, height);
  QPainter painter(&pixmap);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, darkRed);
  gradient.setColorAt(1, gold);
  painter.fillRect(pixmap.rect(), gradient);
  // For 89 x 56 the shield is 56 * 3 / 4 = 42 pixels, placed at x = 23 and y = 7.
  const int iconSize = qMin(width, height) * 3 / 4;
  painter.drawPixmap((width - iconSize) / 2, (height - iconSize) / 2,
                     applicationIconPixmap(iconSize));
  return pixmap;
}

}  // namespace kestrion::ui
