/*
 * Implements the stream basics and a memory stream that can hand memory back to the system while
 * it is read. The read window is a pair of pointers into the bytes, through which a reader can
 * advance without calling read(). While it is open, position_ may lag behind, so the methods that
 * use the position or the bytes call settle() first and openWindow() once they are done.
 * givenBack_ marks how far memory was handed back, and no seek or resize may go below it.
 */
#include "foundation/byte_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/language.h"
#include "foundation/large_memory.h"

namespace kestrion::foundation {

using namespace literals;

namespace {

// How far the reading of a stream that gives back what it has read goes on
// before it hands the memory behind it back.
constexpr std::int64_t GiveBackStep = std::int64_t{8} << 20;

std::string givenBackMessage(std::int64_t position) {
  return formatMessage("Die Position %d ist schon gelesen und freigegeben."_tr, position);
}

}  // namespace

std::string negativePositionMessage(std::int64_t position) {
  return formatMessage("Die Position %d liegt vor dem Anfang der Daten."_tr, position);
}

// Adds offset to base without signed overflow. Base 10 and offset -20 give -10, which raises the
// error.
std::int64_t seekTarget(std::int64_t base, std::int64_t offset) {
  std::int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target)) {
    // Only a huge offset overflows; past the end it is merely a position no
    // read reaches and no write may extend to.
    target = offset < 0 ? std::numeric_limits<std::int64_t>::min()
                        : std::numeric_limits<std::int64_t>::max();
  }
  if (target < 0) {
    throw EStreamError(negativePositionMessage(target));
  }
  return target;
}

// Moves to the end and back, so the position is the same afterwards.
std::int64_t TStream::size() {
  const std::int64_t here = seek(0, SeekOrigin::Current);
  const std::int64_t end = seek(0, SeekOrigin::End);
  seek(here, SeekOrigin::Begin);
  return end;
}

void TStream::writeBuffer(const void* buffer, std::size_t count) {
  // A short write counts as an error; a count of zero never reaches write().
  if (count != 0 && write(buffer, count) != count) {
    throw EWriteError(writeErrorMessage());
  }
}

std::string TStream::writeErrorMessage() const {
  return "Stream-Schreibfehler"_tr;
}

void MemoryStream::giveBackWhatIsRead() {
  givingBack_ = true;
  readWindow_ = &window_;
  settle();
  openWindow();
}

// Takes the position back from the window and closes it, so that no pointer outlives a change to
// bytes_.
void MemoryStream::settle() {
  if (window_.next != nullptr) {
    position_ = window_.next - bytes_.data();
    window_ = {};
  }
}

void MemoryStream::openWindow() {
  const auto size = static_cast<std::int64_t>(bytes_.size());
  // The window stops at most 8 MiB past givenBack_, which forces a call of read() there, and that
  // call hands back what lies behind.
  const std::int64_t end = std::min(size, givenBack_ + GiveBackStep);
  if (givingBack_ && position_ >= givenBack_ && position_ < end) {
    window_ = {bytes_.data() + position_, bytes_.data() + end};
  }
}

// Closing the window first keeps the stream from pointing into bytes the caller now owns.
Bytes MemoryStream::takeBytes() {
  settle();
  return std::move(bytes_);
}

std::size_t MemoryStream::read(void* buffer, std::size_t count) {
  settle();
  const auto size = static_cast<std::int64_t>(bytes_.size());
  if (position_ >= size || count == 0) {
    return 0;
  }
  const std::size_t available = static_cast<std::size_t>(size - position_);
  const std::size_t taken = std::min(count, available);
  std::memcpy(buffer, bytes_.data() + position_, taken);
  position_ += static_cast<std::int64_t>(taken);
  // Runs after the copy, as the bytes just read may lie in the memory handed back.
  if (givingBack_ && position_ - givenBack_ >= GiveBackStep) {
    giveBackBehindPosition();
  }
  openWindow();
  return taken;
}

void MemoryStream::giveBackBehindPosition() {
  // Whole units only, up to the one the position lies in.
  const auto base = reinterpret_cast<std::uintptr_t>(bytes_.data());
  // Rounds the address, not the offset, down; the mask needs a unit that is a power of two. Were
  // the unit 4096, with the bytes at address 10000 and position 9000, 19000 would become 16384 and
  // givenBack_ 6384.
  const std::uintptr_t end =
      (base + static_cast<std::uintptr_t>(position_)) & ~(std::uintptr_t{GiveBackUnit} - 1);
  const std::uintptr_t begin = base + static_cast<std::uintptr_t>(givenBack_);
  if (end <= begin) {
    return;
  }
  GiveBackMemory(reinterpret_cast<void*>(begin), end - begin);
  givenBack_ = static_cast<std::int64_t>(end - base);
}

std::size_t MemoryStream::write(const void* buffer, std::size_t count) {
  settle();
  if (count == 0) {
    return 0;
  }
  // The position may lie anywhere past the end; refuse an end the vector
  // cannot reach instead of letting the resize throw something else.
  const auto limit = static_cast<std::uint64_t>(
      std::min<std::uint64_t>(bytes_.max_size(), std::numeric_limits<std::int64_t>::max()));
  const auto start = static_cast<std::uint64_t>(position_);
  // Testing start first keeps limit - start from wrapping around.
  if (start > limit || count > limit - start) {
    throw EWriteError(writeErrorMessage());
  }
  const std::size_t end = static_cast<std::size_t>(start) + count;
  if (end > bytes_.size()) {
    // Fills a gap with zeros: 2 bytes written at position 10 of a 4-byte stream make it 12 long,
    // with 4 to 9 zero. The resize may move the bytes, hence the window closed above.
    bytes_.resize(end, 0);
  }
  std::memcpy(bytes_.data() + start, buffer, count);
  position_ = static_cast<std::int64_t>(end);
  openWindow();
  return count;
}

std::int64_t MemoryStream::seek(std::int64_t offset, SeekOrigin origin) {
  settle();
  std::int64_t base = 0;
  switch (origin) {
    case SeekOrigin::Begin:
      base = 0;
      break;
    case SeekOrigin::Current:
      base = position_;
      break;
    case SeekOrigin::End:
      base = static_cast<std::int64_t>(bytes_.size());
      break;
  }
  const std::int64_t target = seekTarget(base, offset);
  // A target past the end is allowed: read() then returns 0 and write() fills the gap. After a
  // refused seek the position is kept and the window stays closed until a later call opens it.
  if (target < givenBack_) {
    throw EStreamError(givenBackMessage(target));
  }
  position_ = target;
  openWindow();
  return position_;
}

void MemoryStream::setSize(std::int64_t size) {
  settle();
  if (size < 0) {
    throw EStreamError(negativePositionMessage(size));
  }
  if (size < givenBack_) {
    throw EStreamError(givenBackMessage(size));
  }
  if (static_cast<std::uint64_t>(size) > bytes_.max_size()) {
    throw EWriteError(writeErrorMessage());
  }
  bytes_.resize(static_cast<std::size_t>(size), 0);
  // A position beyond the new end is pulled back to it; growing leaves it where it was.
  position_ = std::min(position_, size);
  openWindow();
}

}  // namespace kestrion::foundation
