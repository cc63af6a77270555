#pragma once
// The program's icon, drawn at run time so that no image file has to travel
// with the executable.

#include <QIcon>
#include <QPixmap>

namespace kestrion::ui {

/// A picture of the icon at size x size pixels.
QPixmap applicationIconPixmap(int size);

/// The icon in the sizes the desktop asks for (16 to 64 pixels).
QIcon applicationIcon();

/// The decorative picture of the about box: a banner of the icon's colours.
QPixmap aboutBannerPixmap(int width, int height);

}  // namespace kestrion::ui
