#include "ui/qt/layout_store.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "settings/qt/hkcup_registry.h"
#include "ui/qt/application_info.h"

namespace kestrion::ui {

namespace {

// The settings value of "Sicherungskopie beim Speichern".
constexpr const char* backupValue = "BackupOnSave";

}  // namespace

int LayoutStore::boundedWidth(std::int32_t width) {
  return std::clamp(width, MinWidth, MaxWidth);
}

StoredLayout LayoutStore::read(const QFont& font) {
  StoredLayout layout;
  if (settings_.OpenSubKey("", false)) {
    // The file may hold any 32-bit value: widths are bounded before any use.
    const auto width = [this](const char* name) -> std::optional<int> {
      std::int32_t value = 0;
      if (settings_.ReadValue(name, &value, settings::KindInt32) && value > 0) {
        return boundedWidth(value);
      }
      return std::nullopt;
    };
    layout.treeWidth = width("SplitterPosition");
    layout.propertyWidth = width("ColumnWidthPoperty");
    layout.valueWidth = width("ColumnWidthValue");
    bool backup = true;
    if (settings_.ReadValue(backupValue, &backup, settings::KindBoolean)) {
      layout.backupOnSave = backup;
    }
    std::string language;
    if (settings_.ReadValue(LanguageValue, &language, settings::KindText)) {
      layout.language = language;
    }
  }
  if (settings_.OpenSubKey("Font", false)) {
    QFont stored = font;
    settings_.ReadPersistent(&stored, settings::PersistentKind::Font);
    layout.font = stored;
  }
  settings_.CloseKey();
  return layout;
}

void LayoutStore::write(std::int32_t treeWidth, std::int32_t propertyWidth, std::int32_t valueWidth,
                        const QFont& font, bool backupOnSave) {
  if (settings_.OpenSubKey("", true)) {
    settings_.WriteValue("SplitterPosition", &treeWidth, settings::KindInt32);
    settings_.WriteValue("ColumnWidthPoperty", &propertyWidth, settings::KindInt32);
    settings_.WriteValue("ColumnWidthValue", &valueWidth, settings::KindInt32);
    settings_.WriteValue(backupValue, &backupOnSave, settings::KindBoolean);
  }
  if (settings_.OpenSubKey("Font", true)) {
    QFont stored = font;
    settings_.WritePersistent(&stored, settings::PersistentKind::Font);
  }
  settings_.CloseKey();
}

void LayoutStore::writeBackupOnSave(bool backupOnSave) {
  if (settings_.OpenSubKey("", true)) {
    settings_.WriteValue(backupValue, &backupOnSave, settings::KindBoolean);
  }
  settings_.CloseKey();
}

void LayoutStore::writeLanguage(foundation::Language language) {
  if (settings_.OpenSubKey("", true)) {
    const std::string code(foundation::languageCode(language));
    settings_.WriteValue(LanguageValue, &code, settings::KindText);
  }
  settings_.CloseKey();
}

QList<int> LayoutStore::splitterSizes(int treeWidth, int windowWidth, int splitterWidth,
                                      int handleWidth, int listRoom) {
  // The list keeps some room beside the tree.
  const std::int64_t tree = std::min<std::int64_t>(
      boundedWidth(treeWidth), std::max<std::int64_t>(MinWidth, windowWidth - listRoom));
  const std::int64_t total = std::max<std::int64_t>(splitterWidth, tree + listRoom);
  const std::int64_t list = std::max<std::int64_t>(1, total - tree - handleWidth);
  return {static_cast<int>(tree), static_cast<int>(list)};
}

QRect LayoutStore::firstPlacement(const QRect& available, const QSize& design) {
  const QSize size = QSize(available.width() * 2 / 3, available.height() * 2 / 3)
                         .expandedTo(design)
                         .boundedTo(available.size());
  return {available.center() - QPoint(size.width() / 2, size.height() / 2), size};
}

WindowPlacement::WindowPlacement(QWidget& window) : QObject(&window), window_(window) {
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &WindowPlacement::keepFrameOnScreen);
}

void WindowPlacement::placeForFirstStart(const QSize& design) {
  // The design size is a minimum; without a stored placement the window takes
  // about two thirds of the screen, centred, which the settings then keep.
  const QScreen* screen = QApplication::primaryScreen();
  if (screen == nullptr) {
    window_.resize(design);
    return;
  }
  const QRect placed = LayoutStore::firstPlacement(screen->availableGeometry(), design);
  window_.resize(placed.size());
  // Before the window is shown, move() places its frame, title bar included.
  window_.move(placed.topLeft());
}

void WindowPlacement::shown() {
  if (!checked_) {
    checked_ = true;
    clock_.start();
    timer_->start(0);
  }
}

void WindowPlacement::keepFrameOnScreen() {
  // The window manager tells the size of the frame only once the window is
  // up, and some time after it is shown: the placement, made before without
  // knowing it, is checked again with the real frame until it is known.
  const bool frameKnown = window_.frameGeometry() != window_.geometry();
  if (!(window_.windowState() &
        (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
    settings::KeepFrameOnScreen(&window_);
  }
  if (frameKnown || clock_.elapsed() >= FrameWait) {
    timer_->stop();
  } else {
    timer_->start(FrameCheckInterval);
  }
}

}  // namespace kestrion::ui
