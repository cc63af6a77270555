/*
 * Implements an array of fixed-width elements in one owned block, handled as raw bytes and ordered
 * or matched through the virtual Compare. Insertions run from Add through Find, when the array is
 * sorted, to InsertAt, which calls Grow when no slot is free. Each change of the block's size goes
 * through SetCapacity, which makes earlier element pointers invalid. Sorted is only a flag that
 * Add trusts: Find gives useful answers as long as the elements really are in Compare order. The
 * typed arrays at the end add their own element access and, for integers and pointers, their own
 * order.
 */
#include "foundation/custom_array.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include "foundation/errors.h"
#include "foundation/language.h"

namespace kestrion::foundation {

using namespace literals;

namespace {

// Made when raised, in the language of the moment.
std::string indexMessage() {
  return "Der Index der Liste überschreitet das Maximum (%d)"_tr;
}
std::string capacityMessage() {
  return "Die Kapazität der Liste ist erschöpft (%d)"_tr;
}
std::string countMessage() {
  return "Zu viele Einträge in der Liste (%d)"_tr;
}
std::string duplicateMessage() {
  return "In der Liste sind Duplikate nicht erlaubt"_tr;
}
std::string elementSizeMessage() {
  return "Ungültige Elementgröße der Liste (%d)"_tr;
}

// The header of the stream form, in stream order.
struct StoredHeader {
  std::int32_t count = 0;
  std::uint8_t duplicates = 0;
  std::int32_t elementSize = 0;
  std::uint8_t options = 0;
};

// Reads field by field because the stored header is packed into 10 bytes while the struct has
// padding. Fields that a short stream does not deliver keep the value from defaults.
StoredHeader readHeader(TStream& stream, const StoredHeader& defaults) {
  StoredHeader header = defaults;
  stream.readInt32LE(header.count);
  stream.readUInt8(header.duplicates);
  stream.readInt32LE(header.elementSize);
  stream.readUInt8(header.options);
  return header;
}

}  // namespace

TCustomArray::TCustomArray(std::int32_t elementSize) : elementSize_(elementSize) {
  if (elementSize <= 0) {
    Error(elementSizeMessage(), elementSize);
  }
}

TCustomArray::~TCustomArray() = default;

void TCustomArray::Error(std::string_view message, std::int64_t value) const {
  throw EListError(formatMessage(message, value));
}

void TCustomArray::Assign(const TCustomArray& source) {
  if (&source == this) {
    return;
  }
  // The typed accessors rely on the element size: only an array of the same
  // element size can be copied.
  if (source.elementSize_ != elementSize_) {
    Error(elementSizeMessage(), source.elementSize_);
  }
  // Emptying first lets SetCapacity allocate without copying old elements, and leaves a block that
  // fits source's count, not its capacity.
  Clear();
  duplicates_ = source.duplicates_;
  // Takes over the Sorted bit alone; other option bits of this array stay as they are.
  options_ = static_cast<std::uint8_t>((options_ & ~Sorted) | (source.options_ & Sorted));
  SetCapacity(source.count_);
  count_ = source.count_;
  if (count_ > 0) {
    std::memcpy(data_.get(), source.data_.get(),
                static_cast<std::size_t>(count_) * static_cast<std::size_t>(elementSize_));
  }
}

void TCustomArray::Clear() {
  // The count must drop first, since SetCapacity refuses a capacity below count_.
  SetCount(0);
  SetCapacity(0);
}

std::int32_t TCustomArray::Compare(const void* a, const void* b) const {
  // The sign of memcmp is reduced to -1, 0 or 1. Byte order is not numeric order for little-endian
  // integers: 256 is stored as 00 01 00 00 and sorts below 1, stored as 01 00 00 00.
  const int c = std::memcmp(a, b, static_cast<std::size_t>(elementSize_));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TCustomArray::checkIndex(std::int32_t index) const {
  if (index < 0 || index >= count_) {
    Error(indexMessage(), index);
  }
}

void* TCustomArray::ItemPtr(std::int32_t index) {
  checkIndex(index);
  return slot(index);
}

const void* TCustomArray::ItemPtr(std::int32_t index) const {
  checkIndex(index);
  return slot(index);
}

void TCustomArray::Delete(std::int32_t index) {
  checkIndex(index);
  // With 5 elements and index 1, the 3 elements behind it move down one slot. The capacity stays,
  // so the freed slot is reused by the next insertion.
  const std::int32_t behind = count_ - index - 1;
  if (behind > 0) {
    std::memmove(slot(index), slot(index + 1),
                 static_cast<std::size_t>(behind) * static_cast<std::size_t>(elementSize_));
  }
  --count_;
}

// Tests against the whole capacity, not just the used slots, because growing releases the free
// slots as well. std::less gives a defined order even for pointers into unrelated memory, which
// the built-in comparison does not promise.
bool TCustomArray::pointsIntoBlock(const void* value) const {
  if (!data_) {
    return false;
  }
  const auto* p = static_cast<const std::uint8_t*>(value);
  const std::uint8_t* begin = data_.get();
  return std::less_equal<>()(begin, p) && std::less<>()(p, slot(capacity_));
}

void TCustomArray::InsertAt(const void* value, std::int32_t index) {
  if (count_ == capacity_) {
    if (pointsIntoBlock(value)) {
      // Growing moves the block; keep the value that lives in it.
      std::unique_ptr<std::uint8_t[]> copy(
          new std::uint8_t[static_cast<std::size_t>(elementSize_)]);
      std::memcpy(copy.get(), value, static_cast<std::size_t>(elementSize_));
      Grow();
      // Recurses once at most: after Grow there is a free slot, and the copy lies outside the
      // block.
      InsertAt(copy.get(), index);
      return;
    }
    Grow();
  }
  const auto size = static_cast<std::size_t>(elementSize_);
  // Opens a gap at index. With 4 elements and index 1, elements 1 to 3 move to slots 2 to 4; index
  // equal to count_ moves nothing.
  if (index < count_) {
    std::memmove(slot(index + 1), slot(index), static_cast<std::size_t>(count_ - index) * size);
  }
  // The value may have stood at or behind index and moved up one slot.
  const auto* source = static_cast<const std::uint8_t*>(value);
  if (pointsIntoBlock(value) && std::less_equal<>()(slot(index), source) &&
      std::less<>()(source, slot(count_))) {
    source += size;
  }
  std::memmove(slot(index), source, size);
  ++count_;
}

std::int32_t TCustomArray::Add(const void* value) {
  // An unsorted array appends here and never looks at duplicates_; in a sorted one Find replaces
  // the index with the insertion place.
  std::int32_t index = count_;
  if (IsSorted()) {
    if (Find(value, index)) {
      if (duplicates_ == DupIgnore) {
        return -1;
      }
      if (duplicates_ == DupError) {
        Error(duplicateMessage(), 0);
      }
    }
  }
  InsertAt(value, index);
  return index;
}

void TCustomArray::Put(std::int32_t index, const void* value) {
  checkIndex(index);
  // IndexOf searches every element, the one at index included, and takes linear time even in a
  // sorted array.
  if (duplicates_ != DupAccept && IndexOf(value) >= 0) {
    if (duplicates_ == DupIgnore) {
      return;
    }
    Error(duplicateMessage(), 0);
  }
  // memmove, because value may point into this same block.
  std::memmove(slot(index), value, static_cast<std::size_t>(elementSize_));
}

// Narrows lo..hi until they cross; lo is then the first place whose element is not below key. For
// 10, 20, 20, 30 with DupAccept, key 20 hits index 1, searches on to the left and ends with index
// 1 and true. Key 25 ends with index 3 and false. An empty array gives index 0 and false.
bool TCustomArray::Find(const void* key, std::int32_t& index) const {
  std::int32_t lo = 0;
  std::int32_t hi = count_ - 1;
  bool found = false;
  while (lo <= hi) {
    const auto mid = static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(lo) + static_cast<std::uint32_t>(hi)) >> 1);
    const std::int32_t c = Compare(slot(mid), key);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (duplicates_ != DupAccept) {
          // hi is already mid - 1, so this ends the loop with index at the match. With DupAccept
          // the search goes on to the left for the first equal element.
          lo = mid;
        }
      }
    }
  }
  index = lo;
  return found;
}

std::int32_t TCustomArray::IndexOf(const void* value) const {
  for (std::int32_t i = 0; i < count_; ++i) {
    if (Compare(value, slot(i)) == 0) {
      return i;
    }
  }
  return -1;
}

void TCustomArray::SetCount(std::int32_t count) {
  if (count < 0 || count > MaxArraySize) {
    Error(countMessage(), count);
  }
  if (count > capacity_) {
    SetCapacity(count);
  }
  // Slots behind count_ are uninitialised or hold bytes of removed elements, so they are cleared
  // before they become visible. Shrinking keeps the block.
  if (count > count_) {
    std::memset(slot(count_), 0,
                static_cast<std::size_t>(count - count_) * static_cast<std::size_t>(elementSize_));
  }
  count_ = count;
}

void TCustomArray::SetCapacity(std::int32_t capacity) {
  if (capacity < count_ || capacity > MaxArraySize) {
    Error(capacityMessage(), capacity);
  }
  if (capacity == capacity_) {
    return;
  }
  // The new block is allocated and filled before data_ is replaced, so a failed allocation leaves
  // the array intact. Capacity 0 leaves data_ null, and slots beyond count_ are not initialised.
  std::unique_ptr<std::uint8_t[]> block;
  if (capacity > 0) {
    const auto bytes = static_cast<std::size_t>(capacity) * static_cast<std::size_t>(elementSize_);
    block.reset(new std::uint8_t[bytes]);
    if (count_ > 0) {
      std::memcpy(block.get(), data_.get(),
                  static_cast<std::size_t>(count_) * static_cast<std::size_t>(elementSize_));
    }
  }
  data_ = std::move(block);
  capacity_ = capacity;
}

// Starting from an empty array the capacities run 4, 8, 12, 28, 44, 60, 76, 114. Growth past
// MaxArraySize is refused by SetCapacity.
void TCustomArray::Grow() {
  std::int32_t delta = 4;
  if (capacity_ > 64) {
    delta = capacity_ / 2;
  } else if (capacity_ > 8) {
    delta = 16;
  }
  SetCapacity(capacity_ + delta);
}

void TCustomArray::SetSorted(bool sorted) {
  if (sorted) {
    options_ |= Sorted;
  } else {
    options_ &= static_cast<std::uint8_t>(~Sorted);
  }
}

bool TCustomArray::IsEqual(const TCustomArray& other) const {
  if (count_ != other.count_ || elementSize_ != other.elementSize_) {
    return false;
  }
  // Two empty arrays are equal without touching data_, which may be null. Capacity, duplicates_
  // and options_ play no part, and bytes are compared even where a subclass orders elements
  // differently.
  return count_ == 0 || std::memcmp(data_.get(), other.data_.get(),
                                    static_cast<std::size_t>(count_) *
                                        static_cast<std::size_t>(elementSize_)) == 0;
}

std::int32_t TCustomArray::SaveToStream(TStream& stream) const {
  // Separate writes keep struct padding out of the stream and fix the field order that readHeader
  // expects.
  stream.write(&count_, sizeof count_);
  stream.write(&duplicates_, sizeof duplicates_);
  stream.write(&elementSize_, sizeof elementSize_);
  stream.write(&options_, sizeof options_);
  if (count_ == 0) {
    return 0;
  }
  const std::size_t written = stream.write(
      data_.get(), static_cast<std::size_t>(count_) * static_cast<std::size_t>(elementSize_));
  // The byte count can exceed the 32-bit result for large elements, so it is capped at the largest
  // value.
  return static_cast<std::int32_t>(
      std::min<std::size_t>(written, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t TCustomArray::LoadFromStream(TStream& stream) {
  // A short header keeps what an empty array of this kind would have.
  const StoredHeader header =
      readHeader(stream, {0, static_cast<std::uint8_t>(duplicates_), elementSize_, options_});
  if (header.count < 0 || header.count > MaxArraySize) {
    Error(countMessage(), header.count);
  }
  // The typed accessors rely on the element size; a stored array of another
  // size is not this kind of array.
  if (header.elementSize != elementSize_) {
    Error(elementSizeMessage(), header.elementSize);
  }
  // Multiplied in 64 bits, since count times element size may not fit in 32.
  const auto bytes = static_cast<std::int64_t>(header.count) * header.elementSize;
  // Refuse a count the stream cannot hold before allocating for it.
  const std::int64_t here = stream.seek(0, SeekOrigin::Current);
  const std::int64_t end = stream.seek(0, SeekOrigin::End);
  // The position must return to the first element byte, where the read below starts.
  stream.seek(here, SeekOrigin::Begin);
  // A header claiming 100 elements of 4 bytes with only 50 bytes left fails here, while the old
  // contents are still in place.
  if (bytes > end - here) {
    Error(countMessage(), header.count);
  }

  Clear();
  duplicates_ = static_cast<TDuplicates>(header.duplicates);
  options_ = header.options;
  SetCapacity(header.count);
  if (bytes == 0) {
    return 0;
  }
  // Bytes a short read leaves out stay zero.
  std::memset(data_.get(), 0, static_cast<std::size_t>(bytes));
  const std::size_t got = stream.read(data_.get(), static_cast<std::size_t>(bytes));
  // Set only after the read has returned, so a read that raises leaves an array with no elements.
  count_ = header.count;
  return static_cast<std::int32_t>(
      std::min<std::size_t>(got, std::numeric_limits<std::int32_t>::max()));
}

void TCustomArray::SkipInStream(TStream& stream) {
  // Missing header bytes count as zero here, so an exhausted stream skips nothing. The stored
  // element size is not compared with this array's own, as no element is loaded.
  const StoredHeader header = readHeader(stream, {});
  if (header.count < 0 || header.count > MaxArraySize) {
    Error(countMessage(), header.count);
  }
  if (header.elementSize < 0) {
    Error(elementSizeMessage(), header.elementSize);
  }
  // The header has been read up to the options byte; skip it and the elements.
  stream.seek(static_cast<std::int64_t>(header.count) * header.elementSize, SeekOrigin::Current);
}

// ---------------------------------------------------------------------------

TIntArray::TIntArray() : TCustomArray(sizeof(std::int32_t)) {}

std::int32_t TIntArray::Compare(const void* a, const void* b) const {
  std::int32_t x;
  std::int32_t y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  // Compared rather than subtracted, because a difference such as -2147483648 - 1 would overflow.
  return x > y ? 1 : (x < y ? -1 : 0);
}

std::int32_t TIntArray::Items(std::int32_t index) const {
  std::int32_t value;
  // Copied out as bytes, since the block is untyped storage; ItemPtr raises first when index is
  // out of range.
  std::memcpy(&value, ItemPtr(index), sizeof value);
  return value;
}

TPointerArray::TPointerArray() : TCustomArray(sizeof(void*)) {}

std::int32_t TPointerArray::Compare(const void* a, const void* b) const {
  void* x;
  void* y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  const auto sx = reinterpret_cast<std::intptr_t>(x);
  const auto sy = reinterpret_cast<std::intptr_t>(y);
  // Sorts by address value, so the order of a sorted pointer array says nothing about the objects
  // and can differ between runs.
  return sx > sy ? 1 : (sx < sy ? -1 : 0);
}

void* TPointerArray::Items(std::int32_t index) const {
  void* value;
  std::memcpy(&value, ItemPtr(index), sizeof value);
  return value;
}

TPointArray::TPointArray() : TCustomArray(sizeof(Point)) {}

Point TPointArray::Items(std::int32_t index) const {
  Point value;
  std::memcpy(&value, ItemPtr(index), sizeof value);
  return value;
}

}  // namespace kestrion::foundation
