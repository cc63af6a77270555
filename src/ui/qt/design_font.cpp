#include "ui/qt/design_font.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace kestrion::ui {

namespace {

QFont withFallback(const QString& family) {
  QFont font = QApplication::font();
  // The desktop's own face comes second, so a missing design face falls back
  // to what every other window on the desktop uses.
  font.setFamilies({family, QApplication::font().family()});
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace

QFont designFontPoints(const QString& family, int pointSize) {
  QFont font = withFallback(family);
  font.setPointSize(pointSize);
  return font;
}

QFont designFontPixels(const QString& family, int pixelHeight) {
  QFont font = withFallback(family);
  font.setPixelSize(pixelHeight);
  return font;
}

int designPixels(int pixels) {
  const double scale = std::max(1.0, QFontMetrics(QApplication::font()).height() / 13.0);
  return static_cast<int>(pixels * scale + 0.5);
}

QFont listFont() {
  return designFontPoints(QStringLiteral("Arial"), std::max(8, QApplication::font().pointSize()));
}

}  // namespace kestrion::ui
