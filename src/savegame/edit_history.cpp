/*
 * Keeps undo and redo steps as byte differences between serialized object states. While a step is
 * open, an object's state is copied before its first change; closing the outermost step compares
 * the copies with the present states and stores just the differing run, old and new. Undo and Redo
 * splice the wanted run into the object's current state and restore it from the result. Steps
 * below position_ can be undone and those from position_ on redone, while saved_ holds the
 * position that matches the file, if there is one.
 */
#include "savegame/edit_history.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "savegame/lom_data.h"

namespace kestrion::savegame {

void TStateReader::Read(void* target, std::size_t count) {
  // Reading past the end yields zeros: 4 bytes asked for with 1 left give that byte and three
  // zeros, and the position stops at the end.
  const std::size_t available = std::min(count, Remaining());
  if (available > 0) {
    std::memcpy(target, bytes_ + position_, available);
  }
  if (available < count) {
    std::memset(static_cast<std::uint8_t*>(target) + available, 0, count - available);
  }
  position_ += available;
}

void TEditable::SaveState(std::vector<std::uint8_t>& out) const {
  if (object_ != nullptr) {
    object_->SaveState(out);
  } else {
    list_->SaveState(out);
  }
}

void TEditable::RestoreState(TStateReader& in) const {
  if (object_ != nullptr) {
    object_->RestoreState(in);
  } else {
    list_->RestoreState(in);
  }
}

// The address is the key in remembered_, which limits each object to one copy per step.
const void* TEditable::Identity() const noexcept {
  return object_ != nullptr ? static_cast<const void*>(object_) : static_cast<const void*>(list_);
}

void TEditHistory::BeginStep() {
  // Only an outermost step starts unspoiled; a nested one must not hide that the history was
  // discarded earlier in the same step.
  if (depth_ == 0) {
    spoiled_ = false;
  }
  ++depth_;
}

bool TEditHistory::EndStep() {
  if (depth_ == 0) {
    return false;
  }
  if (--depth_ > 0) {
    return false;
  }
  bool recorded = false;
  // TEditStep gets here from its destructor, where an escaping exception would terminate the
  // program.
  try {
    recorded = CloseStep();
  } catch (const std::bad_alloc&) {
    // A step that cannot be kept leaves a history that cannot be trusted.
    Discard();
  }
  pending_.clear();
  pendingBytes_.clear();
  remembered_.clear();
  return recorded;
}

bool TEditHistory::CloseStep() {
  if (spoiled_ || pending_.empty()) {
    return false;
  }
  Step step;
  std::vector<std::uint8_t> after;
  for (const Pending& pending : pending_) {
    after.clear();
    pending.object.SaveState(after);
    const std::uint8_t* old = pendingBytes_.data() + pending.offset;
    const std::size_t common = std::min(pending.size, after.size());
    std::size_t prefix = 0;
    while (prefix < common && old[prefix] == after[prefix]) {
      ++prefix;
    }
    if (prefix == pending.size && prefix == after.size()) {
      continue;  // unchanged
    }
    std::size_t suffix = 0;
    // The limit keeps prefix and suffix from overlapping. For old 1 1 and new 1 1 1 the prefix is
    // 2 and the suffix must stay 0; counting 2 again would make the unsigned beforeSize wrap
    // around.
    while (suffix < common - prefix &&
           old[pending.size - 1 - suffix] == after[after.size() - 1 - suffix]) {
      ++suffix;
    }
    // Old 1 2 3 4 5 and new 1 2 9 9 4 5 give prefix 2 and suffix 2, so beforeSize is 1 and
    // afterSize 2. The offset is taken before the inserts, which put the old run first and the new
    // run directly behind it.
    Change change{pending.object, prefix, pending.size - prefix - suffix,
                  after.size() - prefix - suffix, step.bytes.size()};
    step.bytes.insert(step.bytes.end(), old + prefix, old + prefix + change.beforeSize);
    step.bytes.insert(step.bytes.end(), after.begin() + static_cast<std::ptrdiff_t>(prefix),
                      after.begin() + static_cast<std::ptrdiff_t>(prefix + change.afterSize));
    step.changes.push_back(change);
  }
  if (step.changes.empty()) {
    return false;
  }
  step.changes.shrink_to_fit();
  step.bytes.shrink_to_fit();
  // A new step replaces the steps that could have been redone; the saved
  // state may have been among them.
  steps_.resize(position_);
  // With a save at 4 and an undo to 2, position 4 would later stand for different contents, so the
  // mark goes; a mark at 2 or lower stays valid.
  if (saved_ && *saved_ > position_) {
    saved_.reset();
  }
  steps_.push_back(std::move(step));
  position_ = steps_.size();
  return true;
}

void TEditHistory::RememberInStep(TEditable object) {
  if (spoiled_ || remembered_.count(object.Identity()) != 0) {
    return;
  }
  // An offset is kept, not a pointer, because the shared buffer may move as later objects are
  // appended.
  const std::size_t offset = pendingBytes_.size();
  object.SaveState(pendingBytes_);
  remembered_.emplace(object.Identity(), pending_.size());
  pending_.push_back({object, offset, pendingBytes_.size() - offset});
}

void TEditHistory::DiscardAll() {
  // The rest of an open step is spoiled as well, since its earlier changes are no longer known.
  // depth_ stays, so the pending EndStep calls still match.
  if (StepOpen()) {
    spoiled_ = true;
    pending_.clear();
    pendingBytes_.clear();
    remembered_.clear();
  }
  if (!steps_.empty() || position_ != 0) {
    steps_.clear();
    position_ = 0;
  }
  saved_.reset();
}

void TEditHistory::Clear() {
  // Must be asked before position_ is reset, as the answer depends on it.
  const bool atSaved = AtSaved();
  steps_.clear();
  position_ = 0;
  if (atSaved) {
    saved_ = 0;
  } else {
    saved_.reset();
  }
}

bool TEditHistory::Apply(const Step& step, bool undo) {
  applying_ = true;
  bool fits = true;
  std::vector<std::uint8_t> state;
  const auto applyOne = [&](const Change& change) {
    state.clear();
    change.object.SaveState(state);
    // The object now holds the other side of the change.
    const std::size_t current = undo ? change.afterSize : change.beforeSize;
    const std::size_t wanted = undo ? change.beforeSize : change.afterSize;
    // Too short a state cannot contain the run to be replaced. Changes already applied stay, which
    // is why Undo and Redo then discard the whole history.
    if (state.size() < change.prefix + current) {
      fits = false;
      return;
    }
    // In the example from CloseStep, undo takes the 1 old byte at the offset and turns 1 2 9 9 4 5
    // into 1 2 3 4 5; redo skips that byte and takes the 2 new ones.
    const std::uint8_t* run = step.bytes.data() + change.offset + (undo ? 0 : change.beforeSize);
    std::vector<std::uint8_t> next;
    next.reserve(state.size() - current + wanted);
    next.insert(next.end(), state.begin(),
                state.begin() + static_cast<std::ptrdiff_t>(change.prefix));
    next.insert(next.end(), run, run + wanted);
    next.insert(next.end(), state.begin() + static_cast<std::ptrdiff_t>(change.prefix + current),
                state.end());
    TStateReader reader(next.data(), next.size());
    change.object.RestoreState(reader);
  };
  try {
    if (undo) {
      for (auto change = step.changes.rbegin(); change != step.changes.rend() && fits; ++change) {
        applyOne(*change);
      }
    } else {
      for (auto change = step.changes.begin(); change != step.changes.end() && fits; ++change) {
        applyOne(*change);
      }
    }
  } catch (...) {
    // Reset here too, or the history would stay marked as applying after a failed restore.
    applying_ = false;
    throw;
  }
  applying_ = false;
  return fits;
}

bool TEditHistory::Undo() {
  if (!CanUndo()) {
    return false;
  }
  if (!Apply(steps_[position_ - 1], true)) {
    Discard();
    return false;
  }
  // Moves only after every change was applied, so an exception from Apply leaves the position
  // alone.
  --position_;
  return true;
}

bool TEditHistory::Redo() {
  if (!CanRedo()) {
    return false;
  }
  if (!Apply(steps_[position_], false)) {
    Discard();
    return false;
  }
  ++position_;
  return true;
}

std::size_t TEditHistory::StoredBytes() const {
  std::size_t total = 0;
  for (const Step& step : steps_) {
    total += step.bytes.size() + step.changes.size() * sizeof(Change);
  }
  return total;
}

}  // namespace kestrion::savegame
