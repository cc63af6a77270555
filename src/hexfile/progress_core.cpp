/*
 * Turns progress reports into a bar position from 0 to 100 and shortens paths to fit a label. Each
 * nested area covers one part of the area around it, so the position is computed by walking the
 * stack from the outermost entry inwards. An operation runs Reset, then Start, reports through
 * SetProgress while NextArea moves it on, and ends with Finish. The window is reached through
 * hooks, each tested before its call. UpdateText keeps no state and calls ShortenPath with smaller
 * and smaller limits.
 */
#include "hexfile/progress_core.h"

#include <algorithm>
#include <cmath>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/language.h"

namespace kestrion::hexfile {

using namespace foundation::literals;

namespace {

// Round to the nearest integer, halves to the even neighbour (the default
// rounding mode of the floating-point unit).
std::int64_t roundHalfEven(float value) {
  return std::llrint(value);
}

// An area of fewer than one part would divide by zero; it counts as one part.
float partsOf(const foundation::Point& area) {
  return static_cast<float>(area.y < 1 ? 1 : area.y);
}

}  // namespace

ProgressCore::ProgressCore() {
  // Nested areas may hold equal entries, such as two fresh ones of (0 of 5), so duplicates must be
  // accepted.
  areas_.SetDuplicates(foundation::DupAccept);
}

ProgressCore::~ProgressCore() = default;

void ProgressCore::Reset() {
  setBarPosition(0);
  // Must come before SetCancelled(false), which is ignored while cancelling is not allowed.
  SetAllowCancel(true);
  SetCancelled(false);
  areas_.Clear();
  busyStep_ = 0;
}

void ProgressCore::Start(std::int32_t parts) {
  PushArea(parts);
  if (hooks_.started) {
    hooks_.started();
  }
}

void ProgressCore::Finish() {
  if (hooks_.finished) {
    hooks_.finished();
  }
}

std::int32_t ProgressCore::PushArea(std::int32_t parts) {
  return areas_.Add({0, parts});
}

void ProgressCore::NextArea() {
  // Raises without an area, because GetCurrentArea does; SetCurrentArea alone would do nothing.
  SetCurrentArea(GetCurrentArea() + 1);
}

void ProgressCore::PopArea() {
  if (areas_.Count() > 0) {
    areas_.Delete(areas_.Count() - 1);
  }
}

std::int32_t ProgressCore::GetCurrentArea() const {
  if (areas_.Count() == 0) {
    throw foundation::Exception(
        "TProgressObject.GetCurrentArea: Keine Listeneinträge vorhanden!"_tr);
  }
  return areas_.Items(areas_.Count() - 1).x;
}

void ProgressCore::SetCurrentArea(std::int32_t part) {
  if (areas_.Count() == 0) {
    return;
  }
  const std::int32_t innermost = areas_.Count() - 1;
  foundation::Point area = areas_.Items(innermost);
  area.x = part;
  // Written in place: Put would refuse a value equal to an outer entry.
  *static_cast<foundation::Point*>(areas_.ItemPtr(innermost)) = area;
  // The answer is dropped here, so a cancel is noticed by the caller's next own report.
  SetProgress(0);
}

float ProgressCore::AreaScale() const {
  float scale = 1.0F;
  for (std::int32_t i = 0; i < areas_.Count(); ++i) {
    scale /= partsOf(areas_.Items(i));
  }
  return scale;
}

std::uint8_t ProgressCore::AreaBase() const {
  // Each area adds its finished parts, weighted by the share of the bar its parent's part covers.
  // With (1 of 4) outside and (2 of 5) inside the sum is 1/4 + 2/5 * 1/4 = 0.35, so the base is
  // 35; AreaScale is 1/20, and a report of 40 percent puts the bar at 37.
  float sum = 0.0F;
  float weight = 1.0F;
  for (std::int32_t i = 0; i < areas_.Count(); ++i) {
    const foundation::Point area = areas_.Items(i);
    const float parts = partsOf(area);
    sum += static_cast<float>(area.x) / parts * weight;
    weight /= parts;
  }
  const std::int64_t base = roundHalfEven(100.0F * sum);
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(base, 0, 255));
}

bool ProgressCore::SetProgress(std::uint8_t percent) {
  if (hooks_.busyStepShown) {
    hooks_.busyStepShown(busyStep_);
  }
  busyStep_ = (busyStep_ + 1) % BusySteps;
  // Read before the hook runs, since processEvents may set cancelled_; the bar still moves in that
  // case, and the next report gives true.
  const bool answer = cancelled_;
  if (!answer) {
    if (hooks_.processEvents) {
      hooks_.processEvents();
    }
    const std::int64_t position =
        AreaBase() + roundHalfEven(AreaScale() * static_cast<float>(percent));
    setBarPosition(static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, 100)));
  }
  return answer;
}

void ProgressCore::SetAllowCancel(bool allow) {
  if (allow != allowCancel_) {
    allowCancel_ = allow;
    if (hooks_.allowCancelChanged) {
      hooks_.allowCancelChanged(allow);
    }
  }
}

void ProgressCore::SetCancelled(bool cancelled) {
  if (cancelled != cancelled_ && allowCancel_) {
    cancelled_ = cancelled;
  }
}

void ProgressCore::setBarPosition(std::int32_t position) {
  barPosition_ = position;
  if (hooks_.barPositionChanged) {
    hooks_.barPositionChanged(position);
  }
}

std::unique_ptr<foundation::TIntArray> CharPositions(char c, std::string_view text) {
  auto positions = std::make_unique<foundation::TIntArray>();
  positions->SetSorted(true);
  positions->SetDuplicates(foundation::DupError);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == c) {
      positions->Add(static_cast<std::int32_t>(i + 1));
    }
  }
  return positions;
}

void ShortenPath(std::string_view path, std::int32_t maxLength, std::string& result,
                 char separator) {
  const auto length = static_cast<std::int64_t>(path.size());
  if (length <= maxLength) {
    result = path;
    return;
  }
  const auto positions = CharPositions(separator, path);
  const std::int32_t k = positions->Count();
  if (k < 2) {
    return;
  }
  // The number of characters that must go. gap gives the net saving of a cut: the characters
  // between two separators less the three of "...".
  const std::int64_t need = length - maxLength;
  auto gap = [&](std::int32_t lo, std::int32_t hi) {
    return static_cast<std::int64_t>(positions->Items(hi)) - positions->Items(lo) - 4;
  };
  // Starts with the middle pair and widens the cut by turns to the left and to the right, testing
  // after each step, until it saves enough or spans all separators. For "/aaaa/bbbbbbbb/c.txt" and
  // a limit of 16, need is 4; the separators at 1 and 6 save 1, those at 1 and 15 save 10, giving
  // "/.../c.txt".
  std::int32_t hi = k / 2;
  std::int32_t lo = hi - 1;
  bool found = false;
  for (;;) {
    if (gap(lo, hi) >= need) {
      found = true;
      break;
    }
    if (lo > 0) {
      --lo;
    }
    if (gap(lo, hi) >= need) {
      found = true;
      break;
    }
    if (hi < k - 1) {
      ++hi;
    }
    if (gap(lo, hi) >= need) {
      found = true;
      break;
    }
    if (lo == 0 && hi == k - 1) {
      break;
    }
  }
  if (found) {
    // Positions are 1-based, so used as a 0-based index one points just behind its separator. Both
    // separators stay in the result.
    const auto from = static_cast<std::size_t>(positions->Items(lo));    // behind separator lo
    const auto to = static_cast<std::size_t>(positions->Items(hi) - 1);  // separator hi
    result = std::string(path.substr(0, from)) + "..." + std::string(path.substr(to));
    return;
  }
  std::string name(path.substr(static_cast<std::size_t>(positions->Items(k - 1))));
  // With a limit of 8, "longfilename.txt" loses its extension and is cut to "longf...". A limit
  // below 3 leaves just "...".
  if (static_cast<std::int64_t>(name.size()) > maxLength) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
      name.erase(dot);
    }
    if (static_cast<std::int64_t>(name.size()) + 3 > maxLength) {
      name.resize(static_cast<std::size_t>(std::max<std::int32_t>(maxLength - 3, 0)));
    }
    name += "...";
  }
  result = name;
}

std::string UpdateText(const std::string& caption, bool doShortPath, std::int32_t width,
                       const std::string& shown, const MeasureText& measure,
                       const std::function<void(const std::string&)>& showMessage, char separator) {
  if (caption.empty()) {
    return shown;
  }
  if (!doShortPath) {
    return caption;
  }
  auto n = static_cast<std::int32_t>(caption.size());
  std::string text = caption;
  for (;;) {
    const std::optional<std::int32_t> measured = measure ? measure(text) : std::nullopt;
    if (!measured) {
      if (showMessage) {
        showMessage("Schiefgegangen"_tr);
      }
      break;
    }
    if (width >= *measured) {
      break;
    }
    --n;
    // Shortens the full caption anew for each n, so that no cut builds on an earlier one. Where
    // ShortenPath finds fewer than two separators, text stays as it is and the loop runs on until
    // n is 0.
    ShortenPath(caption, n, text, separator);
    if (n <= 0) {
      break;
    }
  }
  return text;
}

}  // namespace kestrion::hexfile
