#pragma once
// The progress dialog without its window: nested progress areas, the bar
// position, the twelve-step busy indicator, Cancel, and the path shortening
// of the file-name label. The Qt dialog builds on this class and only fills in
// the hooks (processing pending events, showing bar, busy step and the Cancel
// button's state) and the text measurement of its label.
//
// Areas form a stack: each entry is (current part, number of parts), the
// outermost first. A report of p percent within the current part of the
// innermost area puts the bar at AreaBase() + round(AreaScale() * p).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/custom_array.h"
#include "foundation/user_services.h"

namespace kestrion::hexfile {

/// Number of steps of the busy indicator (the twelve faces of a clock).
inline constexpr std::int32_t BusySteps = 12;

/// What the window of a progress dialog learns from the core. Every hook may be
/// empty.
struct ProgressHooks {
  /// Processes pending window events (a Cancel click is handled here).
  std::function<void()> processEvents;
  /// The bar moved to the given position (0..100).
  std::function<void(std::int32_t)> barPositionChanged;
  /// The busy indicator shows step 0..11.
  std::function<void(std::int32_t)> busyStepShown;
  /// Cancelling became possible or impossible (the Cancel button's state).
  std::function<void(bool)> allowCancelChanged;
  /// Start: the operation begins (show the dialog, disable the owner).
  std::function<void()> started;
  /// Finish: the operation ended (hide the dialog, enable the owner).
  std::function<void()> finished;
};

class ProgressCore : public foundation::IProgress {
 public:
  ProgressCore();
  ~ProgressCore() override;

  void SetHooks(ProgressHooks hooks) { hooks_ = std::move(hooks); }
  ProgressHooks& Hooks() { return hooks_; }

  /// Prepares for a new operation: no areas, bar at 0, busy step 0, Cancel
  /// allowed and not set.
  virtual void Reset();
  /// PushArea(parts), then the started hook.
  virtual void Start(std::int32_t parts);
  /// The finished hook; the areas stay as they are until the next Reset.
  virtual void Finish();

  /// Appends (0 of parts) as the innermost area; returns its index.
  std::int32_t PushArea(std::int32_t parts) override;
  /// GetCurrentArea() + 1 as the current part of the innermost area.
  void NextArea() override;
  /// Removes the innermost area (nothing when there is none).
  void PopArea() override;
  /// The current part of the innermost area. Raises foundation::Exception
  /// "TProgressObject.GetCurrentArea: Keine Listeneinträge vorhanden!" when
  /// there is no area.
  std::int32_t GetCurrentArea() const;
  /// Sets the current part of the innermost area (nothing when there is none)
  /// and refreshes the dialog with a report of 0 percent of that part.
  void SetCurrentArea(std::int32_t part);
  std::int32_t AreaCount() const { return areas_.Count(); }
  /// The area at index (0 the outermost): x the current part, y the parts.
  foundation::Point Area(std::int32_t index) const { return areas_.Items(index); }

  /// The fraction of the whole bar that one part of the innermost area
  /// covers; 1 without areas.
  float AreaScale() const;
  /// The percentage at which the current part of the innermost area begins
  /// (single precision, rounded half to even).
  std::uint8_t AreaBase() const;

  /// Shows the next busy step; answers whether Cancel was set before this
  /// report. When not cancelled, pending events are processed (a Cancel click
  /// shows in the answer to the next report) and the bar moves to
  /// AreaBase() + round(AreaScale() * percent).
  bool SetProgress(std::uint8_t percent) override;
  bool Cancelled() const override { return cancelled_; }
  void SetAllowCancel(bool allow) override;
  bool AllowCancel() const { return allowCancel_; }
  /// Changes Cancelled only while cancelling is allowed. The Cancel button and
  /// the close box of the dialog call SetCancelled(true).
  void SetCancelled(bool cancelled);

  /// Bar position 0..100.
  std::int32_t BarPosition() const { return barPosition_; }
  /// The busy step the next report shows (0..11).
  std::int32_t BusyStep() const { return busyStep_; }

 private:
  void setBarPosition(std::int32_t position);

  foundation::TPointArray areas_;
  bool cancelled_ = false;
  bool allowCancel_ = true;
  std::int32_t busyStep_ = 0;
  std::int32_t barPosition_ = 0;
  ProgressHooks hooks_;
};

/// The 1-based positions of c in text, ascending (a sorted array that refuses
/// duplicates). The caller owns the array.
std::unique_ptr<foundation::TIntArray> CharPositions(char c, std::string_view text);

/// Shortens path to at most maxLength characters where possible, by replacing
/// the folders between two separators near the middle by "...", or else by
/// keeping the file name (without extension and cut with "..." when it is
/// still too long). A path with fewer than two separators that is too long
/// leaves result as it was on entry.
void ShortenPath(std::string_view path, std::int32_t maxLength, std::string& result,
                 char separator = '/');

/// Measures the width of a text in the label's font; nothing when the
/// measurement fails.
using MeasureText = std::function<std::optional<std::int32_t>(std::string_view)>;

/// The text a file-name label shows. caption empty: shown (unchanged).
/// doShortPath off: caption. Otherwise caption is shortened one character at
/// a time until it fits width or the length reaches 0. A failed measurement
/// shows the message "Schiefgegangen" through showMessage and ends the search
/// with the text of the last step.
std::string UpdateText(const std::string& caption, bool doShortPath, std::int32_t width,
                       const std::string& shown, const MeasureText& measure,
                       const std::function<void(const std::string&)>& showMessage,
                       char separator = '/');

}  // namespace kestrion::hexfile
