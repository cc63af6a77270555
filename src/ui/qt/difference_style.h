#pragma once
// How the editor's comparison shows a difference: in the tree and the
// property list the marked items are bold and in one colour, a node that only
// the open game has also italic. The font carries only what it changes, so
// the view's own font (the user's choice) stays in force.

#include <QBrush>
#include <QColor>
#include <QFont>

namespace kestrion::ui {

inline QFont differenceFont(bool onlyHere = false) {
  QFont font;
  font.setBold(true);
  if (onlyHere) {
    font.setItalic(true);
  }
  return font;
}

/// A dark orange that stands out on a light background and keeps the text
/// readable.
inline QBrush differenceBrush() {
  return QBrush(QColor(0xB0, 0x40, 0x00));
}

}  // namespace kestrion::ui
