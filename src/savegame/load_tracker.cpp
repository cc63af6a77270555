/*
 * Passes the progress of a load from the reading thread to a writer thread, with one mutex over
 * the shared state and one condition variable for both directions. The load publishes chunks and
 * places; the writer signals back when it leaves, which Abandon waits for. The place count must be
 * announced before a place is asked for, since WaitForPlace gives null until then.
 */
#include "savegame/load_tracker.h"

#include <algorithm>

namespace kestrion::savegame {

void LoadTracker::ChunkRead(int k) {
  {
    const std::lock_guard lock(mutex_);
    chunksRead_ = k + 1;
  }
  changed_.notify_all();
}

void LoadTracker::PlacesAnnounced(std::int32_t count) {
  {
    const std::lock_guard lock(mutex_);
    placeCount_ = count;
    places_.reserve(static_cast<std::size_t>(count));
  }
  changed_.notify_all();
}

void LoadTracker::PlaceRead(TPartyContainer* place) {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    places_.push_back(place);
    wake = placesWanted_ != 0 && places_.size() >= placesWanted_;
  }
  if (wake) {
    changed_.notify_all();
  }
}

int LoadTracker::ChunksRead() {
  const std::lock_guard lock(mutex_);
  return chunksRead_;
}

void LoadTracker::Abandon() {
  std::unique_lock lock(mutex_);
  abandoned_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return !writerIn_; });
}

bool LoadTracker::WaitForChunk(int k) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return abandoned_ || chunksRead_ > k; });
  return !abandoned_;
}

std::int32_t LoadTracker::WaitForPlaceCount() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return abandoned_ || placeCount_ >= 0; });
  return abandoned_ ? -1 : placeCount_;
}

TPartyContainer* LoadTracker::WaitForPlace(std::int32_t index) {
  const auto wanted = static_cast<std::size_t>(index);
  std::unique_lock lock(mutex_);
  if (!abandoned_ && wanted < places_.size()) {
    return places_[wanted];
  }
  if (index < 0 || index >= placeCount_) {
    return nullptr;
  }
  // With 200 places announced, waiting for index 10 sets 74, so PlaceRead wakes the writer at the
  // 74th place; for index 180 the cap of 200 applies, without which the last places would wake
  // nobody.
  placesWanted_ = std::min(wanted + PlaceBatch, static_cast<std::size_t>(placeCount_));
  changed_.wait(lock, [&] { return abandoned_ || wanted < places_.size(); });
  placesWanted_ = 0;
  return abandoned_ ? nullptr : places_[wanted];
}

void LoadTracker::WriterLeft() {
  {
    const std::lock_guard lock(mutex_);
    writerIn_ = false;
  }
  changed_.notify_all();
}

}  // namespace kestrion::savegame
