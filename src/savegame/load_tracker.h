#pragma once
// What a document's load has read so far, for a writer on another thread that
// writes the document's binary form behind the reading (TLoM::SaveBehindLoad,
// savegame::SaveBehind).
//
// The binary form is written in the order it is read: chunk by chunk, and in
// the object list (by far the largest chunk) place by place. The load tells
// the tracker each chunk it has read, the object list's count and each place
// it has added; from then on the load leaves those objects alone, so the
// writer may write them while the load reads on. The writer takes the places
// from the tracker, never from the list, whose storage grows as places come.
//
// A document that goes abandons its tracker (an open drops a document whose
// load did not read everything: an error, a cancel, a file that turned out to
// be no saved game): Abandon wakes the writer, which gives up, and returns
// only once the writer has left the document.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kestrion::savegame {

class TPartyContainer;

class LoadTracker {
 public:
  /// A tracker that a writer follows from the start (WriterLeft ends that).
  LoadTracker() = default;
  LoadTracker(const LoadTracker&) = delete;
  LoadTracker& operator=(const LoadTracker&) = delete;

  // The load's side.
  /// Chunk k (0-based, table order) and every chunk before it are read.
  void ChunkRead(int k);
  /// The object list announced count places (1..MaxPlaceCount).
  void PlacesAnnounced(std::int32_t count);
  /// The next place is read and added to the list.
  void PlaceRead(TPartyContainer* place);
  /// How many chunks are read (all of them once the load succeeded).
  int ChunksRead();
  /// Nothing more comes: a waiting writer gives up. Returns once the writer
  /// has left the document (at once when it already has).
  void Abandon();

  // The writer's side. Each waits until the load got so far; false, -1 or
  // null when the tracker was abandoned first.
  bool WaitForChunk(int k);
  std::int32_t WaitForPlaceCount();
  TPartyContainer* WaitForPlace(std::int32_t index);
  /// The writer no longer touches the document.
  void WriterLeft();

 private:
  // A writer that waits for places is woken once this many more are there
  // (or all of them), not for each one.
  static constexpr std::size_t PlaceBatch = 64;

  std::mutex mutex_;
  std::condition_variable changed_;
  int chunksRead_ = 0;
  std::int32_t placeCount_ = -1;
  std::vector<TPartyContainer*> places_;
  // What a waiting writer waits for: places_ reaching this size; 0 while it
  // does not wait for places.
  std::size_t placesWanted_ = 0;
  bool abandoned_ = false;
  bool writerIn_ = true;
};

}  // namespace kestrion::savegame
