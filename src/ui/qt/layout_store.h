#pragma once
// LayoutStore owns the stored layout (widths, font, backup and language
// choices) with its bounds; WindowPlacement owns the window's first place and
// keeps its frame on the screen. They ask the window only for its widgets.

#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QObject>
#include <QRect>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/language.h"

class QTimer;
class QWidget;

namespace kestrion::settings {
class THKCUPRegistry;
}

namespace kestrion::ui {

/// The stored layout as read, each width bounded; nothing for a value that is
/// missing, unreadable or (a width) not positive.
struct StoredLayout {
  std::optional<int> treeWidth;
  std::optional<int> propertyWidth;
  std::optional<int> valueWidth;
  std::optional<bool> backupOnSave;
  std::optional<std::string> language;
  /// The stored font values applied to the font given to read, when the
  /// sub-key "Font" exists (the values themselves bounded by the settings
  /// store, settings::TCustomRegistry::ReadFont).
  std::optional<QFont> font;
};

/// The main window's layout as the per-user settings keep it, with the bounds
/// of every value read: the width of the tree ("SplitterPosition"), of the
/// columns "Eigenschaft" and "Wert" ("ColumnWidthPoperty",
/// "ColumnWidthValue"), the font of tree and list (the sub-key "Font"), and
/// beside them the choices of "Sicherungskopie beim Speichern"
/// ("BackupOnSave") and of the language ("Language"). It holds no widget: the
/// window applies what it reads and hands over what it stores.
class LayoutStore {
 public:
  /// Works on settings for as long as it lives.
  explicit LayoutStore(settings::THKCUPRegistry& settings) : settings_(settings) {}

  StoredLayout read(const QFont& font);
  /// What the window stores when it closes.
  void write(std::int32_t treeWidth, std::int32_t propertyWidth, std::int32_t valueWidth,
             const QFont& font, bool backupOnSave);
  void writeBackupOnSave(bool backupOnSave);
  void writeLanguage(foundation::Language language);

  /// The range a stored width is bounded to.
  static constexpr std::int32_t MinWidth = 8;
  static constexpr std::int32_t MaxWidth = 4096;
  static int boundedWidth(std::int32_t width);
  /// The sizes of tree and list in a splitter of splitterWidth pixels (handle
  /// handleWidth) for a stored tree width, in a window of windowWidth: the
  /// tree leaves the list at least listRoom pixels of the window.
  static QList<int> splitterSizes(int treeWidth, int windowWidth, int splitterWidth,
                                  int handleWidth, int listRoom);
  /// The window's place at its first start on a screen with the available
  /// area: two thirds of it, at least design but no larger than the area,
  /// centred.
  static QRect firstPlacement(const QRect& available, const QSize& design);

 private:
  settings::THKCUPRegistry& settings_;
};

/// Where the window goes on the screen at its first start (about two thirds
/// of the screen, centred) and, once it is shown, its whole frame kept on the
/// screen until the window manager has told the frame. The placement itself
/// is stored and restored by the settings object (settings::TApplicationReg).
class WindowPlacement : public QObject {
  Q_OBJECT

 public:
  explicit WindowPlacement(QWidget& window);

  /// The window at LayoutStore::firstPlacement on the primary screen (at
  /// design size without a screen). Before the window is shown, so that the
  /// frame, title bar included, goes there.
  void placeForFirstStart(const QSize& design);
  /// The window was shown: the first time, its frame is checked against the
  /// screen (settings::KeepFrameOnScreen) until the window manager has told
  /// its size, or FrameWait has passed.
  void shown();

 private:
  void keepFrameOnScreen();

  // How long after the first show the frame is checked, and how often.
  static constexpr qint64 FrameWait = 1000;
  static constexpr int FrameCheckInterval = 20;

  QWidget& window_;
  QTimer* timer_ = nullptr;
  QElapsedTimer clock_;
  bool checked_ = false;
};

}  // namespace kestrion::ui
