#include "settings/qt/custom_registry.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <string>

namespace kestrion::settings {

namespace {

double screenDpi() {
  const QScreen* screen =
      QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
  return screen != nullptr && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY()
                                                                : 96.0;
}

// A window counts as visible on a screen when enough of it lies there to
// grab its title bar.
bool onSomeScreen(const QRect& rect) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) {
    return true;
  }
  for (const QScreen* screen : screens) {
    const QRect shared = rect.intersected(screen->availableGeometry());
    if (shared.width() >= std::min(100, rect.width()) &&
        shared.height() >= std::min(50, rect.height())) {
      return true;
    }
  }
  return false;
}

QRect ontoPrimaryScreen(QRect rect) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return rect;
  }
  const QRect available = screen->availableGeometry();
  rect.setSize(rect.size().boundedTo(available.size()));
  rect.moveTopLeft(available.topLeft());
  return rect;
}

bool waylandPlatform() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

TCustomRegistry::TCustomRegistry(std::filesystem::path file)
    : TRegistry(std::move(file)), dpi_(screenDpi()) {}

bool TCustomRegistry::OpenKeyAt(RootKey root, std::string_view path, bool canCreate) {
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
  if (ReadValue("Color", &number, KindInt32) && color != nullptr && (number & 0xFF000000) == 0) {
    *color = QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
  }
  if (ReadValue("Height", &number, KindInt32) && number != 0 && number > -10000 && number < 10000) {
    // Negative: the character height; positive: the cell height, which Qt
    // does not distinguish.
    font->setPixelSize(std::abs(number));
  }
  if (ReadValue("Name", &name, KindText) && !name.empty()) {
    font->setFamily(QString::fromStdString(name));
  }
  if (ReadValue("Pitch", &number, KindInt32)) {
    font->setFixedPitch(number == 2);
  }
  if (ReadValue("Size", &number, KindInt32) && number > 0 && number < 10000) {
    font->setPointSize(number);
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
  if (ReadValue("Top", &top, KindInt32) && ReadValue("Right", &right, KindInt32) &&
      ReadValue("Bottom", &bottom, KindInt32) && ReadValue("Left", &left, KindInt32)) {
    const std::int64_t width = static_cast<std::int64_t>(right) - left;
    const std::int64_t height = static_cast<std::int64_t>(bottom) - top;
    // A damaged rectangle (empty, inverted, beyond any screen size) is skipped.
    if (width > 0 && height > 0 && width <= QWIDGETSIZE_MAX && height <= QWIDGETSIZE_MAX &&
        std::abs(static_cast<std::int64_t>(left)) < 1000000 &&
        std::abs(static_cast<std::int64_t>(top)) < 1000000) {
      QRect rect(left, top, static_cast<int>(width), static_cast<int>(height));
      if (!onSomeScreen(rect)) {
        rect = ontoPrimaryScreen(rect);
      }
      if (form->windowState() &
          (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
        form->setWindowState(Qt::WindowNoState);
      }
      if (waylandPlatform()) {
        form->resize(rect.size());
      } else {
        form->setGeometry(rect);
      }
    }
  }
  form->setWindowState(state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
  return true;
}

bool TCustomRegistry::WriteFormPlacement(QWidget* form) {
  if (form == nullptr) {
    return true;
  }
  const Qt::WindowStates windowState = form->windowState();
  const std::int32_t state = (windowState & Qt::WindowMinimized)                            ? 1
                             : (windowState & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? 2
                                                                                            : 0;
  if (!WriteValue("State", &state, KindInt32)) {
    return false;
  }
  const QRect rect = state == 0 ? form->geometry() : form->normalGeometry();
  if (!rect.isValid()) {
    return false;
  }
  const std::int32_t top = rect.top();
  const std::int32_t right = rect.left() + rect.width();
  const std::int32_t bottom = rect.top() + rect.height();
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
    control->move(position, control->y());
  }
  return true;
}

bool TCustomRegistry::WritePosition(QWidget* control) {
  if (control == nullptr) {
    return true;
  }
  const std::int32_t position = control->x();
  return WriteValue("Position", &position, KindInt32);
}

}  // namespace kestrion::settings
