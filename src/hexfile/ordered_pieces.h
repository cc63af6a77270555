#pragma once
// Work on a long list of elements shared by two threads, with the result in
// the list's order.
//
// The elements are cut into pieces of neighbouring elements. A helper thread
// and the calling thread each make the next piece nobody has taken, into a
// buffer of its own; the calling thread hands the pieces on in their order as
// they are done (writes them to the file), so that the result is the one of
// a single thread. A piece's buffer is reused for a later piece once it has
// been handed on; while the calling thread waits for a piece the helper is
// making, it makes the next ones. The hex text of a long list is made this
// way (TStreamableODList::WriteHex).

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/side_threads.h"
#include "foundation/status.h"

namespace kestrion::hexfile {

/// Buffer: a movable container with clear() that keeps its memory.
template <class Buffer>
class OrderedPieces {
 public:
  struct Piece {
    std::int32_t first = 0;  // the elements first to end - 1
    std::int32_t end = 0;
    Buffer buffer;
    Status status = StatusOk;  // the making's; the first failing element ends it
    std::exception_ptr error;  // what the making raised
    bool done = false;         // under mutex_
  };

  /// About PieceCount pieces of count elements, each of at least MinElements.
  explicit OrderedPieces(std::int32_t count) {
    const std::int32_t each = std::max(count / PieceCount, MinElements);
    for (std::int32_t first = 0; first < count; first += each) {
      Piece& piece = pieces_.emplace_back();
      piece.first = first;
      piece.end = std::min(count, first + each);
    }
  }
  OrderedPieces(const OrderedPieces&) = delete;
  OrderedPieces& operator=(const OrderedPieces&) = delete;
  ~OrderedPieces() { stopHelper(); }

  /// make(piece, thread) fills piece.buffer and sets piece.status, on the
  /// calling thread (thread 0) or the helper (thread 1); what it raises is
  /// raised again by Run once the piece is next. handOn(piece) takes the
  /// pieces in order on the calling thread; Run returns the first status
  /// other than StatusOk of handOn or of a piece's making (after handing that
  /// piece on), else StatusOk. The helper is stopped before Run returns.
  template <class Make, class HandOn>
  [[nodiscard]] Status Run(Make make, HandOn handOn) {
    // Without a helper the calling thread makes every piece.
    helper_ = foundation::StartSideThread([this, &make] {
      while (Piece* piece = take(true)) {
        makeOne(*piece, make, 1);
      }
    });
    try {
      const Status status = handOnInOrder(make, handOn);
      stopHelper();
      return status;
    } catch (...) {
      stopHelper();
      throw;
    }
  }

  static constexpr std::int32_t PieceCount = 128;
  static constexpr std::int32_t MinElements = 16;
  /// At most this many pieces are taken and not yet handed on, which bounds
  /// the memory of the buffers.
  static constexpr std::size_t MaxAhead = 4;

 private:
  template <class Make, class HandOn>
  [[nodiscard]] Status handOnInOrder(Make& make, HandOn& handOn) {
    for (Piece& piece : pieces_) {
      waitFor(piece, make);
      if (piece.error) {
        std::rethrow_exception(piece.error);
      }
      Status status = handOn(piece);
      recycle(piece.buffer);
      if (status == StatusOk) {
        status = piece.status;
      }
      if (status != StatusOk) {
        return status;
      }
    }
    return StatusOk;
  }

  // The next piece nobody has taken, with a buffer handed on before; null
  // when none is left or the work stopped, and also, unless wait, while
  // MaxAhead pieces are taken but not handed on (wait waits for one).
  Piece* take(bool wait) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stopped_ || next_ == pieces_.size()) {
        return nullptr;
      }
      if (next_ - handedOn_ < MaxAhead) {
        break;
      }
      if (!wait) {
        return nullptr;
      }
      changed_.wait(lock);
    }
    Piece& piece = pieces_[next_++];
    if (!spare_.empty()) {
      piece.buffer = std::move(spare_.back());
      spare_.pop_back();
    }
    return &piece;
  }

  template <class Make>
  void makeOne(Piece& piece, Make& make, int thread) {
    try {
      make(piece, thread);
    } catch (...) {
      piece.error = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      piece.done = true;
    }
    changed_.notify_all();
  }

  // Until piece is done: the calling thread makes the pieces nobody has
  // taken meanwhile, and waits when it may take none. (A piece not done is
  // taken: while MaxAhead pieces are out, the helper holds the first.)
  template <class Make>
  void waitFor(Piece& piece, Make& make) {
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        if (piece.done) {
          return;
        }
        if (stopped_ || next_ == pieces_.size() || next_ - handedOn_ >= MaxAhead) {
          changed_.wait(lock, [&] { return piece.done; });
          return;
        }
      }
      if (Piece* other = take(false)) {
        makeOne(*other, make, 0);
      }
    }
  }

  void recycle(Buffer& buffer) {
    buffer.clear();
    {
      const std::lock_guard lock(mutex_);
      spare_.push_back(std::move(buffer));
      ++handedOn_;
    }
    changed_.notify_all();
  }

  void stopHelper() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    if (helper_.joinable()) {
      helper_.join();
    }
  }

  std::vector<Piece> pieces_;
  std::thread helper_;
  std::mutex mutex_;
  std::condition_variable changed_;  // a piece done or handed on, or stopped
  std::size_t next_ = 0;             // the first piece nobody has taken
  std::size_t handedOn_ = 0;
  bool stopped_ = false;
  std::vector<Buffer> spare_;
};

}  // namespace kestrion::hexfile
