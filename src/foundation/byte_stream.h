#pragma once
// The byte-stream layer every reader and writer of the model goes through.
//
// A stream reads, writes and seeks bytes. A short read is no error: it
// delivers what is there and leaves the rest of the buffer as it was, and the
// model judges success only by raised errors. Failures to open, read or write
// raise the EStreamError family with a German text naming the file.
//
// All multi-byte values of a saved game are little-endian; the helpers below
// state width and byte order in their names.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "foundation/errors.h"

namespace kestrion::foundation {

static_assert(std::endian::native == std::endian::little,
              "saved games are little-endian and are read straight into memory");

using Bytes = std::vector<std::uint8_t>;

/// The text of the EStreamError raised by a seek or resize to a position
/// before the start of a stream: "Die Position -4 liegt vor dem Anfang der
/// Daten."
std::string negativePositionMessage(std::int64_t position);

/// For implementations of seek(): base + offset, raising EStreamError when the
/// result lies before the beginning. A sum beyond the largest position stops
/// at the largest position.
std::int64_t seekTarget(std::int64_t base, std::int64_t offset);

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

class TStream {
 public:
  virtual ~TStream() = default;

  /// Reads up to count bytes into buffer and returns how many arrived; the
  /// bytes that did not arrive stay as they were. Raises EReadError on an
  /// input error.
  virtual std::size_t read(void* buffer, std::size_t count) = 0;
  /// Writes count bytes and returns how many were taken. Raises EWriteError
  /// on an output error.
  virtual std::size_t write(const void* buffer, std::size_t count) = 0;
  /// Moves the position; returns the new position from the beginning. A
  /// position before the beginning raises EStreamError and leaves the position
  /// as it was; a position past the end is allowed.
  virtual std::int64_t seek(std::int64_t offset, SeekOrigin origin) = 0;
  /// Cuts or extends the stream to size bytes.
  virtual void setSize(std::int64_t size) = 0;

  std::int64_t position() { return seek(0, SeekOrigin::Current); }
  void setPosition(std::int64_t position) { seek(position, SeekOrigin::Begin); }
  std::int64_t size();

  /// Little-endian values. A short read keeps the bytes of value that did not
  /// arrive, like read() does for a buffer.
  void readInt32LE(std::int32_t& value) { read(&value, sizeof value); }
  void readUInt16LE(std::uint16_t& value) { read(&value, sizeof value); }
  void readUInt8(std::uint8_t& value) { read(&value, sizeof value); }

  /// Writes all count bytes or raises EWriteError.
  void writeBuffer(const void* buffer, std::size_t count);
  void writeInt32LE(std::int32_t value) { writeBuffer(&value, sizeof value); }
  void writeUInt32LE(std::uint32_t value) { writeBuffer(&value, sizeof value); }
  void writeUInt16LE(std::uint16_t value) { writeBuffer(&value, sizeof value); }
  void writeUInt8(std::uint8_t value) { writeBuffer(&value, sizeof value); }

  /// Short ways past the virtual calls for the many small reads and writes of
  /// a game's records: a buffered stream lends the stretch of its buffer that
  /// lies ahead of its position (read), or the free room in it at its position
  /// (write). takeBuffered reads count bytes from it and putBuffered writes
  /// them into it, both only when the stretch holds all count bytes; false
  /// means nothing happened, and read() or writeBuffer() does the operation.
  /// Either way the stream's contents and position come out the same.
  bool takeBuffered(void* buffer, std::size_t count) {
    Window* window = readWindow_;
    if (window == nullptr || window->room() < count || count == 0) {
      return false;
    }
    std::memcpy(buffer, window->next, count);
    window->next += count;
    return true;
  }
  bool putBuffered(const void* buffer, std::size_t count) {
    Window* window = writeWindow_;
    if (window == nullptr || window->room() < count || count == 0) {
      return false;
    }
    std::memcpy(window->next, buffer, count);
    window->next += count;
    return true;
  }

  /// The first error raised by this stream that a guarded operation of the
  /// model turned into a status (hexfile/stream_guard.h), kept so that whoever
  /// ran the load or save can still show its cause; null when there was none.
  std::exception_ptr keptError() const { return keptError_; }
  /// Keeps error unless an earlier one is kept already (the first error is
  /// the cause; a failed file stream raises the same error again after it).
  void keepError(std::exception_ptr error) {
    if (!keptError_) {
      keptError_ = std::move(error);
    }
  }

 protected:
  /// The message of the EWriteError raised when a write comes up short
  /// ("Stream-Schreibfehler" unless a stream names its file).
  virtual std::string writeErrorMessage() const;

  /// A stretch of a stream's buffer that it lends: [next, end). The stream
  /// that owns the buffer keeps the window; takeBuffered and putBuffered move
  /// next on. Before each of its own operations the owner counts what was
  /// taken or put (its position moved by next's move) and closes the window,
  /// and it opens it again afterwards where its buffer allows: every other
  /// operation, one that raises too, finds the stream as if each byte had gone
  /// through read() or write().
  struct Window {
    std::uint8_t* next = nullptr;
    std::uint8_t* end = nullptr;
    std::size_t room() const { return static_cast<std::size_t>(end - next); }
  };
  /// The windows of this stream: the owner's own, or for a stream that passes
  /// every operation on to another one, that one's (shareWindowsOf). Null: no
  /// window, every operation goes through the virtual calls.
  Window* readWindow_ = nullptr;
  Window* writeWindow_ = nullptr;
  /// Lends the windows of inner, which this stream passes every read and
  /// write on to unchanged.
  void shareWindowsOf(const TStream& inner) {
    readWindow_ = inner.readWindow_;
    writeWindow_ = inner.writeWindow_;
  }

 private:
  std::exception_ptr keptError_;
};

/// A stream over bytes in memory; it owns them. Reading past the end delivers
/// nothing; writing past the end grows the bytes (a gap is filled with zeros).
class MemoryStream : public TStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(Bytes bytes) : bytes_(std::move(bytes)) {}
  // Its window points into its own bytes.
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  std::size_t read(void* buffer, std::size_t count) override;
  std::size_t write(const void* buffer, std::size_t count) override;
  std::int64_t seek(std::int64_t offset, SeekOrigin origin) override;
  void setSize(std::int64_t size) override;

  const Bytes& bytes() const { return bytes_; }
  Bytes takeBytes();

  /// For bytes read once from start to end (a game's image made into
  /// objects): as the reading goes on, the memory behind the read position is
  /// handed back to the system (GiveBackMemory, some megabytes at a time), so
  /// that what is made from the bytes reuses it. A read or seek behind the
  /// part handed back raises EStreamError ("Die Position %d ist schon gelesen
  /// und freigegeben."); bytes() holds zeros there. Such a stream lends the
  /// bytes ahead of its position to takeBuffered.
  void giveBackWhatIsRead();

 private:
  void giveBackBehindPosition();
  // Counts the bytes taken through the window into position_ and closes it;
  // opens it (a stream that gives back what is read) up to the end or to the
  // next point at which read() gives memory back.
  void settle();
  void openWindow();

  Bytes bytes_;
  std::int64_t position_ = 0;
  bool givingBack_ = false;
  std::int64_t givenBack_ = 0;  // the bytes before this index are handed back
  Window window_;
};

}  // namespace kestrion::foundation
