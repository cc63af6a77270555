#pragma once
// Fonts of the window designs. The designs name Windows faces ("MS Sans
// Serif", "Arial"); on a Linux desktop these are usually missing, so each
// design font lists the face first and lets fontconfig fall back to the
// desktop's sans-serif face of the same size.

#include <QFont>
#include <QString>

namespace kestrion::ui {

/// The face at a point size, falling back to a sans-serif face.
QFont designFontPoints(const QString& family, int pointSize);

/// The face at a character height in pixels, falling back likewise.
QFont designFontPixels(const QString& family, int pixelHeight);

}  // namespace kestrion::ui
