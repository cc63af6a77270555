#pragma once
// TCustomRegistry: typed value access that never raises, and the storing of
// whole objects (a font, a window's placement, a control's position) in the
// open key of the per-user store (settings/registry.h).
//
// Values written, each in the key that is open:
//   font:      "CharSet", "Color", "Height", "Name", "Pitch", "Size" (DWORD,
//              "Name" a string) and "Bold", "Italic", "Underline",
//              "Strikeout" (DWORD 0 or 1), in this order;
//   window:    "State" (0 normal, 1 minimised, 2 maximised), then "Top",
//              "Right", "Bottom", "Left" of its normal rectangle without the
//              frame, Right = Left + width, Bottom = Top + height;
//   control:   "Position", its left edge.

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <variant>

#include "settings/registry.h"

namespace kestrion::settings {

/// What ReadPersistent and WritePersistent store.
enum class PersistentKind { Font, Form, Control };
/// The object they store: a font, or a window or control.
using PersistentObject = std::variant<QFont*, QWidget*>;

/// The colour a font has when nobody chose one: the system's window-text
/// colour (clWindowText, 0x80000008).
inline constexpr std::int32_t WindowTextColor = static_cast<std::int32_t>(0x80000008U);

/// Font sizes read from the store are bounded to these ranges (a size beyond
/// them is taken as the nearer bound), and a longer face name is skipped.
inline constexpr std::int32_t MinFontPoints = 4;
inline constexpr std::int32_t MaxFontPoints = 96;
inline constexpr std::int32_t MinFontPixels = 5;
inline constexpr std::int32_t MaxFontPixels = 128;
inline constexpr std::size_t MaxFontNameLength = 256;
/// A control's stored position is bounded to -MaxStoredPosition..MaxStoredPosition.
inline constexpr std::int32_t MaxStoredPosition = 1 << 16;

/// Where a window with the client rectangle (left, top, width, height) and
/// the frame margins goes so that the whole frame, title bar included, lies
/// inside the available area of the screen it lands on (the screen that holds
/// the frame's centre, else the one it overlaps most, else the primary
/// screen): the size is shrunk to that area, then the frame is moved inside.
/// A rectangle that fits stays as it is. Any 64-bit numbers are taken; without
/// a screen only sizes beyond what Qt takes are cut.
QRect FitFrameIntoScreen(std::int64_t left, std::int64_t top, std::int64_t width,
                         std::int64_t height, const QMargins& frame);
QRect FitFrameIntoScreen(const QRect& client, const QMargins& frame);

/// Moves and shrinks a shown window as FitFrameIntoScreen says, with the
/// frame the window system reports now (only the size on Wayland, where
/// programs cannot place windows); true when the window changed.
bool KeepFrameOnScreen(QWidget* window);

class TCustomRegistry : public TRegistry {
 public:
  explicit TCustomRegistry(std::filesystem::path file = defaultSettingsPath());

  /// Sets the root and opens the path (closing the key open before),
  /// creating missing keys when allowed.
  bool OpenKeyAt(RootKey root, std::string_view path, bool canCreate);

  /// Reads the value into buffer by its kind (ValueKind); false when it is
  /// missing or of another type. Never raises.
  bool ReadValue(std::string_view name, void* buffer, int kind);
  /// Writes the buffer by its kind; false on an error. Never raises.
  bool WriteValue(std::string_view name, const void* buffer, int kind);

  /// Dispatch to ReadFont, ReadFormPlacement or ReadPosition; an object that
  /// does not fit the kind does nothing and gives false.
  bool ReadPersistent(PersistentObject object, PersistentKind kind);
  bool WritePersistent(PersistentObject object, PersistentKind kind);

  /// Applies the stored font values in their order, each only when present
  /// and readable: "Height" (pixels, negative for the character height) sets
  /// the pixel size and a later "Size" (points) the point size, so a stored
  /// size wins; both bounded to MinFont*..MaxFont*. "CharSet" has no meaning for Qt and is skipped;
  /// "Color" goes to color when given and not a system colour. False only without a font.
  bool ReadFont(QFont* font, QColor* color = nullptr);
  /// Writes the ten font values; "CharSet" is 1 (the default set), "Color" the
  /// given colour as 0x00BBGGRR or WindowTextColor. False without a font or
  /// when a write fails.
  bool WriteFont(const QFont* font, const QColor* color = nullptr);

  /// Reads "State" (else false, nothing changes) and, when "Top", "Right",
  /// "Bottom" and "Left" can all be read and give a non-empty rectangle,
  /// makes it the window's normal geometry, fitted into the screen it lands
  /// on (FitFrameIntoScreen, with the frame the window has now: none before
  /// it is shown), and only its size applied where the platform does not let
  /// programs place windows (Wayland). Then the window state is set: 2
  /// maximised, any other value normal (a stored minimised state restores as
  /// normal). True with a form and a readable "State".
  bool ReadFormPlacement(QWidget* form);
  /// Writes "State" and the normal rectangle; true without a form, false when
  /// the window has no normal rectangle yet or a write fails.
  bool WriteFormPlacement(QWidget* form);

  /// Moves the control's left edge to "Position" (bounded, see
  /// MaxStoredPosition) when it can be read; false only without a control.
  bool ReadPosition(QWidget* control);
  /// Writes the control's left edge; true without a control.
  bool WritePosition(QWidget* control);

  /// Dots per inch between points and pixels (for tests); the primary screen's logical
  /// resolution by default (96 without a screen).
  void SetLogicalDpi(double dpi) { dpi_ = dpi > 0 ? dpi : 96.0; }

 private:
  double dpi_;
};

}  // namespace kestrion::settings
