/*
 * Draws a small clock in the palette's colours; setStep reduces the step to an hour and requests
 * the repaint that moves the hand.
 */
#include "ui/qt/busy_clock.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace kestrion::ui {

BusyClock::BusyClock(QWidget* parent) : QWidget(parent) {
  setFixedSize(16, 16);
}

void BusyClock::setStep(std::int32_t step) {
  // In C++ % keeps the sign, hence the second round: -1 gives -1 + 12 = 11, and 13 gives 1 + 12 =
  // 13, then 1.
  step_ = ((step % 12) + 12) % 12;
  update();
}

void BusyClock::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF face = QRectF(rect()).adjusted(1, 1, -1, -1);
  painter.setPen(QPen(palette().color(QPalette::WindowText), 1.2));
  painter.setBrush(palette().color(QPalette::Base));
  painter.drawEllipse(face);
  const QPointF centre = face.center();
  const double angle = step_ * std::numbers::pi / 6.0;
  const double length = face.width() / 2 - 2;
  // y grows downwards, so the cosine is subtracted: step 0 points up, step 3 (a quarter turn) to
  // the right.
  const QPointF tip(centre.x() + length * std::sin(angle), centre.y() - length * std::cos(angle));
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(centre, tip);
}

}  // namespace kestrion::ui
