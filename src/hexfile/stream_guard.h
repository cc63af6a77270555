#pragma once
// The one guard between the record classes and their stream.
//
// Streams report failure by raising (foundation::EStreamError and its
// kind); the record classes promise to report through their status value and
// never raise. Every stream operation of a record class therefore goes
// through GuardedStream, which turns a raised stream error into StatusError
// and keeps the error itself in the stream (TStream::keptError), so that the
// caller of a failed save (the editor, kestrion-cli) can still show its cause.
// The rule is checked by a test that scans the record classes for stream
// calls outside the guard, and by one that runs every record class against a
// stream failing at every byte.
//
// Errors that are not stream errors (std::bad_alloc) are not caught.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "foundation/byte_stream.h"
#include "foundation/errors.h"
#include "foundation/status.h"

namespace kestrion::hexfile {

/// Runs call (operations on stream) and returns StatusOk, or StatusError when
/// it raised a stream error, which stream then keeps.
template <class Call>
[[nodiscard]] Status Guarded(foundation::TStream& stream, Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const foundation::Exception&) {
    stream.keepError(std::current_exception());
    return StatusError;
  }
  return StatusOk;
}

/// A record class's view of its stream (not owned). Every operation returns
/// StatusOk or StatusError and raises no stream error. Once an operation has
/// failed, the later ones do nothing and return StatusError as well, as if
/// the error had ended the record's reading or writing there: a sequence of
/// operations can be written one after the other and judged by status() at
/// its end.
class GuardedStream {
 public:
  explicit GuardedStream(foundation::TStream& stream) : stream_(stream) {}

  // read and write, with their helpers, may follow one another without a look
  // at each result: status() judges the sequence. They alone of the functions
  // returning a Status may be called for their effect.

  /// A short read is no error: the bytes that did not arrive stay as they were.
  Status read(void* buffer, std::size_t count) {
    if (status_ == StatusOk && stream_.takeBuffered(buffer, count)) {
      return StatusOk;
    }
    return readFromStream(buffer, count);
  }
  Status readInt32LE(std::int32_t& value) { return read(&value, sizeof value); }
  Status readUInt16LE(std::uint16_t& value) { return read(&value, sizeof value); }
  /// All count bytes, or StatusError.
  Status write(const void* buffer, std::size_t count) {
    if (status_ == StatusOk && stream_.putBuffered(buffer, count)) {
      return StatusOk;
    }
    return writeToStream(buffer, count);
  }
  Status writeInt32LE(std::int32_t value) { return write(&value, sizeof value); }
  Status writeUInt16LE(std::uint16_t value) { return write(&value, sizeof value); }
  /// The position from the beginning, and the size of the stream.
  [[nodiscard]] Status position(std::int64_t& value);
  [[nodiscard]] Status size(std::int64_t& value);

  /// StatusOk until an operation failed, StatusError from then on.
  [[nodiscard]] Status status() const { return status_; }

 private:
  // The operations through the stream's virtual calls, guarded.
  [[nodiscard]] Status readFromStream(void* buffer, std::size_t count);
  [[nodiscard]] Status writeToStream(const void* buffer, std::size_t count);

  template <class Call>
  [[nodiscard]] Status guard(Call&& call) {
    if (status_ == StatusOk) {
      status_ = Guarded(stream_, std::forward<Call>(call));
    }
    return status_;
  }

  foundation::TStream& stream_;
  Status status_ = StatusOk;
};

}  // namespace kestrion::hexfile
