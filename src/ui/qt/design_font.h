#pragma once
// Fonts and sizes of the window designs. The designs name Windows faces ("MS
// Sans Serif", "Arial"); on a Linux desktop these are usually missing, so each
// design font lists the face first and lets fontconfig fall back to the
// desktop's sans-serif face of the same size. They measure in pixels of an
// 8-point MS Sans Serif (13 pixels a line); the desktop's font sets the
// scale, so the proportions hold.

#include <QFont>
#include <QString>

namespace kestrion::ui {

/// The face at a point size, falling back to a sans-serif face.
QFont designFontPoints(const QString& family, int pointSize);

/// The face at a character height in pixels, falling back likewise.
QFont designFontPixels(const QString& family, int pixelHeight);

/// Pixels of a design scaled to the desktop's font (never below the design).
int designPixels(int pixels);

/// The font of the tree, the property list and the list of differences:
/// Arial 8 pt, or the desktop's size where that is larger.
QFont listFont();

}  // namespace kestrion::ui
