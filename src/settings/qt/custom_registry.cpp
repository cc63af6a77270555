/*
 * Stores fonts, window placements and control positions as typed values in the registry key that
 * is open, and fits windows onto a screen. ReadPersistent and WritePersistent choose a reader or
 * writer by kind; these work through ReadValue and WriteValue, so a key has to be opened first. A
 * stored window rectangle passes through FitFrameIntoScreen before it is applied, and
 * KeepFrameOnScreen uses the same fitting for a window as it stands. The resolution taken at
 * construction serves WriteFont, which stores a size both in pixels and in points.
 */
#include "settings/qt/custom_registry.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace kestrion::settings {

namespace {

double screenDpi() {
  // The application object is checked first because there are no screens without it.
  const QScreen* screen =
      QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
  return screen != nullptr && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY()
                                                                : 96.0;
}

bool waylandPlatform() {
  // A prefix test, so that variants such as "wayland-egl" count too.
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

int toInt(std::int64_t value) {
  // Saturates at the limits of int, where a plain cast could wrap a far-off coordinate round to
  // the other side.
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// The area of a rectangle's overlap with a screen's available area.
std::int64_t overlap(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
                     const QRect& area) {
  const std::int64_t x1 = std::max<std::int64_t>(left, area.left());
  const std::int64_t y1 = std::max<std::int64_t>(top, area.top());
  // The far edges are exclusive, hence left + width and not QRect::right(), which is one less. A
  // frame from 0 to 800 against an area from 600 to 1600 gives x1 = 600 and x2 = 800, an overlap
  // 200 wide.
  const std::int64_t x2 =
      std::min<std::int64_t>(left + width, std::int64_t{area.left()} + area.width());
  const std::int64_t y2 =
      std::min<std::int64_t>(top + height, std::int64_t{area.top()} + area.height());
  return x2 > x1 && y2 > y1 ? (x2 - x1) * (y2 - y1) : 0;
}

// The screen a frame lands on: the one that holds its centre, else the one it
// overlaps most, else the primary screen.
const QScreen* screenOf(std::int64_t left, std::int64_t top, std::int64_t width,
                        std::int64_t height) {
  const QPoint centre(toInt(left + width / 2), toInt(top + height / 2));
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (const QScreen* screen : screens) {
    // The full geometry counts here, so a centre under a task bar still picks its screen; the
    // overlap below is measured on the available area.
    if (screen->geometry().contains(centre)) {
      return screen;
    }
  }
  const QScreen* best = nullptr;
  std::int64_t bestArea = 0;
  for (const QScreen* screen : screens) {
    const std::int64_t area = overlap(left, top, width, height, screen->availableGeometry());
    // Strictly greater, so the first screen wins a tie and a frame that touches no screen leaves
    // best null.
    if (area > bestArea) {
      best = screen;
      bestArea = area;
    }
  }
  return best != nullptr ? best : QGuiApplication::primaryScreen();
}

// The frame around a window's client area as the window system reports it
// now; none before the window is shown.
QMargins frameMarginsOf(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect client = window->geometry();
  return {std::max(0, client.left() - frame.left()), std::max(0, client.top() - frame.top()),
          std::max(0, frame.right() - client.right()),
          std::max(0, frame.bottom() - client.bottom())};
}

}  // namespace

QRect FitFrameIntoScreen(std::int64_t left, std::int64_t top, std::int64_t width,
                         std::int64_t height, const QMargins& frame) {
  // The size is bounded before the screen is chosen, which keeps an absurd width from distorting
  // the centre and the overlap.
  width = std::clamp<std::int64_t>(width, 1, QWIDGETSIZE_MAX);
  height = std::clamp<std::int64_t>(height, 1, QWIDGETSIZE_MAX);
  const QScreen* screen =
      QGuiApplication::instance() != nullptr
          ? screenOf(left - frame.left(), top - frame.top(), width + frame.left() + frame.right(),
                     height + frame.top() + frame.bottom())
          : nullptr;
  if (screen == nullptr) {
    // Nowhere to measure against: only keep the numbers in a range Qt takes.
    constexpr std::int64_t Far = 1 << 20;
    return {toInt(std::clamp<std::int64_t>(left, -Far, Far)),
            toInt(std::clamp<std::int64_t>(top, -Far, Far)), toInt(width), toInt(height)};
  }
  const QRect area = screen->availableGeometry();
  const std::int64_t frameX = std::int64_t{frame.left()} + frame.right();
  const std::int64_t frameY = std::int64_t{frame.top()} + frame.bottom();
  // The client area may take what the frame leaves free, but at least 1 pixel. Example: on an area
  // of 1920 x 1040 at (0, 0) with margins of 4 left, right and bottom and 30 on top, the limits
  // are 1912 x 1006, so a client of 800 x 600 keeps its size.
  width = std::clamp<std::int64_t>(width, 1, std::max<std::int64_t>(1, area.width() - frameX));
  height = std::clamp<std::int64_t>(height, 1, std::max<std::int64_t>(1, area.height() - frameY));
  // From here the outer corner of the frame is clamped, not the client's. In the example a client
  // left of 1800 gives 1796, which is cut to 1920 - 800 - 8 = 1112. The inner max keeps the upper
  // bound from falling below the lower one, which std::clamp does not allow; a frame too large for
  // the area then starts at its left or top edge.
  const std::int64_t outerLeft = std::clamp<std::int64_t>(
      left - frame.left(), area.left(),
      std::max<std::int64_t>(area.left(),
                             std::int64_t{area.left()} + area.width() - width - frameX));
  const std::int64_t outerTop = std::clamp<std::int64_t>(
      top - frame.top(), area.top(),
      std::max<std::int64_t>(area.top(),
                             std::int64_t{area.top()} + area.height() - height - frameY));
  // Back from the frame's corner to the client's: 1112 + 4 = 1116 in the example, so the frame
  // ends exactly at 1920.
  return {toInt(outerLeft + frame.left()), toInt(outerTop + frame.top()), toInt(width),
          toInt(height)};
}

QRect FitFrameIntoScreen(const QRect& client, const QMargins& frame) {
  return FitFrameIntoScreen(client.left(), client.top(), client.width(), client.height(), frame);
}

bool KeepFrameOnScreen(QWidget* window) {
  if (window == nullptr) {
    return false;
  }
  const QRect client = window->geometry();
  const QRect fitted = FitFrameIntoScreen(client, frameMarginsOf(window));
  if (fitted == client) {
    return false;
  }
  if (waylandPlatform()) {
    window->resize(fitted.size());
  } else {
    window->setGeometry(fitted);
  }
  return true;
}

TCustomRegistry::TCustomRegistry(std::filesystem::path file)
    : TRegistry(std::move(file)), dpi_(screenDpi()) {}

bool TCustomRegistry::OpenKeyAt(RootKey root, std::string_view path, bool canCreate) {
  // OpenKey receives no root, so the root has to be set before it.
  SetRootKey(root);
  return OpenKey(path, canCreate);
}

bool TCustomRegistry::ReadValue(std::string_view name, void* buffer, int kind) {
  return readTypedValue(*this, name, buffer, kind);
}

bool TCustomRegistry::WriteValue(std::string_view name, const void* buffer, int kind) {
  return writeTypedValue(*this, name, buffer, kind);
}

bool TCustomRegistry::ReadPersistent(PersistentObject object, PersistentKind kind) {
  switch (kind) {
    case PersistentKind::Font:
      // The alternative is tested before std::get, which would throw if the object did not fit the
      // kind.
      return std::holds_alternative<QFont*>(object) && ReadFont(std::get<QFont*>(object));
    case PersistentKind::Form:
      return std::holds_alternative<QWidget*>(object) &&
             ReadFormPlacement(std::get<QWidget*>(object));
    case PersistentKind::Control:
      return std::holds_alternative<QWidget*>(object) && ReadPosition(std::get<QWidget*>(object));
  }
  return false;
}

bool TCustomRegistry::WritePersistent(PersistentObject object, PersistentKind kind) {
  switch (kind) {
    case PersistentKind::Font:
      return std::holds_alternative<QFont*>(object) && WriteFont(std::get<QFont*>(object));
    case PersistentKind::Form:
      return std::holds_alternative<QWidget*>(object) &&
             WriteFormPlacement(std::get<QWidget*>(object));
    case PersistentKind::Control:
      return std::holds_alternative<QWidget*>(object) && WritePosition(std::get<QWidget*>(object));
  }
  return false;
}

bool TCustomRegistry::ReadFont(QFont* font, QColor* color) {
  if (font == nullptr) {
    return false;
  }
  std::int32_t number = 0;
  bool flag = false;
  std::string name;
  // The character set is Windows' choice of code page; Qt picks fonts per
  // script itself, so the value is read and left unused.
  ReadValue("CharSet", &number, KindInt32);
  // A non-zero top byte marks a system colour such as WindowTextColor and leaves color untouched.
  // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
  if (ReadValue("Color", &number, KindInt32) && color != nullptr && (number & 0xFF000000) == 0) {
    *color = QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
  }
  // INT32_MIN is excluded because std::abs cannot represent its positive value. A stored -13 gives
  // 13 pixels, -400 is cut to 128.
  if (ReadValue("Height", &number, KindInt32) && number != 0 && number != INT32_MIN) {
    // Negative: the character height; positive: the cell height, which Qt
    // does not distinguish.
    font->setPixelSize(std::clamp(std::abs(number), MinFontPixels, MaxFontPixels));
  }
  if (ReadValue("Name", &name, KindText) && !name.empty() && name.size() <= MaxFontNameLength) {
    font->setFamily(QString::fromStdString(name));
  }
  if (ReadValue("Pitch", &number, KindInt32)) {
    font->setFixedPitch(number == 2);
  }
  // QFont keeps either a pixel or a point size, and the later call replaces the earlier one. A
  // size of zero or less therefore leaves the pixel size from "Height" in force.
  if (ReadValue("Size", &number, KindInt32) && number > 0) {
    font->setPointSize(std::clamp(number, MinFontPoints, MaxFontPoints));
  }
  if (ReadValue("Bold", &flag, KindBoolean)) {
    font->setBold(flag);
  }
  if (ReadValue("Italic", &flag, KindBoolean)) {
    font->setItalic(flag);
  }
  if (ReadValue("Underline", &flag, KindBoolean)) {
    font->setUnderline(flag);
  }
  if (ReadValue("Strikeout", &flag, KindBoolean)) {
    font->setStrikeOut(flag);
  }
  return true;
}

bool TCustomRegistry::WriteFont(const QFont* font, const QColor* color) {
  if (font == nullptr) {
    return false;
  }
  const std::int32_t charSet = 1;
  const std::int32_t colorValue =
      color != nullptr && color->isValid()
          ? static_cast<std::int32_t>(color->red() | (color->green() << 8) | (color->blue() << 16))
          : WindowTextColor;
  std::int32_t height = 0;
  std::int32_t size = 0;
  // Qt reports a point size of -1 for a font set in pixels, so the missing unit is derived from
  // the other. At 96 dpi, 10 points give height -13 and size 10, while 16 pixels give height -16
  // and size 12.
  if (font->pointSizeF() > 0) {
    height = -static_cast<std::int32_t>(std::lround(font->pointSizeF() * dpi_ / 72.0));
    size = static_cast<std::int32_t>(std::lround(font->pointSizeF()));
  } else {
    height = -font->pixelSize();
    size = static_cast<std::int32_t>(std::lround(font->pixelSize() * 72.0 / dpi_));
  }
  const std::string name = font->family().toStdString();
  const std::int32_t pitch = font->fixedPitch() ? 2 : 0;
  const bool bold = font->bold();
  const bool italic = font->italic();
  const bool underline = font->underline();
  const bool strikeout = font->strikeOut();
  // The chain stops at the first failed write; values written before it stay in the key.
  return WriteValue("CharSet", &charSet, KindInt32) &&
         WriteValue("Color", &colorValue, KindInt32) && WriteValue("Height", &height, KindInt32) &&
         WriteValue("Name", &name, KindText) && WriteValue("Pitch", &pitch, KindInt32) &&
         WriteValue("Size", &size, KindInt32) && WriteValue("Bold", &bold, KindBoolean) &&
         WriteValue("Italic", &italic, KindBoolean) &&
         WriteValue("Underline", &underline, KindBoolean) &&
         WriteValue("Strikeout", &strikeout, KindBoolean);
}

bool TCustomRegistry::ReadFormPlacement(QWidget* form) {
  std::int32_t state = 0;
  if (form == nullptr || !ReadValue("State", &state, KindInt32)) {
    return false;
  }
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::int32_t left = 0;
  // If one edge cannot be read the rectangle is left alone, but the window state below is still
  // applied.
  if (ReadValue("Top", &top, KindInt32) && ReadValue("Right", &right, KindInt32) &&
      ReadValue("Bottom", &bottom, KindInt32) && ReadValue("Left", &left, KindInt32)) {
    // Widened first, since the difference of two stored 32-bit values can exceed 32 bits.
    const std::int64_t width = static_cast<std::int64_t>(right) - left;
    const std::int64_t height = static_cast<std::int64_t>(bottom) - top;
    // An empty or inverted rectangle is skipped; any other is made to fit the
    // screen it lands on, with the whole frame inside.
    if (width > 0 && height > 0) {
      const QRect rect = FitFrameIntoScreen(left, top, width, height, frameMarginsOf(form));
      const bool fitted = rect.left() != left || rect.top() != top || rect.width() != width ||
                          rect.height() != height;
      // The stored rectangle is the normal one, so the window leaves any special state before
      // receiving it.
      if (form->windowState() &
          (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
        form->setWindowState(Qt::WindowNoState);
      }
      if (waylandPlatform()) {
        form->resize(rect.size());
      } else if (fitted && !form->isVisible()) {
        // A rectangle that had to be moved is placed with its frame: before
        // the window is shown, move() places the frame's corner, so the title
        // bar is on the screen from the start.
        form->resize(rect.size());
        form->move(rect.topLeft());
      } else {
        // setGeometry takes the client rectangle without the frame, the same form in which
        // WriteFormPlacement stores it.
        form->setGeometry(rect);
      }
    }
  }
  // Set last, so that a maximised window has the rectangle above to return to.
  form->setWindowState(state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
  return true;
}

bool TCustomRegistry::WriteFormPlacement(QWidget* form) {
  if (form == nullptr) {
    return true;
  }
  const Qt::WindowStates windowState = form->windowState();
  // Minimised is tested first: a window both minimised and maximised stores 1 and comes back
  // normal. Full screen is stored as 2 and comes back maximised.
  const std::int32_t state = (windowState & Qt::WindowMinimized)                            ? 1
                             : (windowState & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? 2
                                                                                            : 0;
  if (!WriteValue("State", &state, KindInt32)) {
    return false;
  }
  const QRect rect = state == 0 ? form->geometry() : form->normalGeometry();
  // "State" is already written at this point, while the four edges keep whatever the key held
  // before.
  if (!rect.isValid()) {
    return false;
  }
  const std::int32_t top = rect.top();
  // Left + width, because QRect::right() is one less. Left 100 and width 800 store 900, and
  // reading takes 900 - 100 = 800 again.
  const std::int32_t right = toInt(std::int64_t{rect.left()} + rect.width());
  const std::int32_t bottom = toInt(std::int64_t{rect.top()} + rect.height());
  const std::int32_t left = rect.left();
  return WriteValue("Top", &top, KindInt32) && WriteValue("Right", &right, KindInt32) &&
         WriteValue("Bottom", &bottom, KindInt32) && WriteValue("Left", &left, KindInt32);
}

bool TCustomRegistry::ReadPosition(QWidget* control) {
  if (control == nullptr) {
    return false;
  }
  std::int32_t position = 0;
  if (ReadValue("Position", &position, KindInt32)) {
    // The vertical position stays as it is. A stored 100000 becomes 65536.
    control->move(std::clamp(position, -MaxStoredPosition, MaxStoredPosition), control->y());
  }
  return true;
}

bool TCustomRegistry::WritePosition(QWidget* control) {
  if (control == nullptr) {
    return true;
  }
  // Stored as it is; the bound is applied on reading.
  const std::int32_t position = control->x();
  return WriteValue("Position", &position, KindInt32);
}

}  // namespace kestrion::settings
