#pragma once
// Growable arrays of fixed-width elements in one contiguous block.
//
// TCustomArray keeps its elements either in insertion order or, with the
// Sorted option, ordered by the virtual Compare that each subclass supplies;
// equal elements are ignored, accepted or refused according to Duplicates.
// The array owns its block but never what the elements point to.
//
// Misuse (an index out of range, a capacity or count beyond the limits, a
// refused duplicate) raises EListError with a Windows-1252 message; every
// check comes before the change it guards, so a failed call leaves the array
// as it was.
//
// Stream form (SaveToStream, LoadFromStream, SkipInStream), little-endian:
//   offset 0   int32   Count
//   offset 4   uint8   Duplicates
//   offset 5   int32   ElementSize
//   offset 9   uint8   Options
//   offset 10  Count x ElementSize bytes, the elements in index order as
//              stored in memory.

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/byte_stream.h"

namespace kestrion::foundation {

/// What Add and Put do with a value that equals an element already present.
enum TDuplicates : std::uint8_t { DupIgnore = 0, DupAccept = 1, DupError = 2 };

/// Bits of TCustomArray::Options.
enum TArrayOption : std::uint8_t { Sorted = 1 };

/// The most elements an array may hold (0x7FFFFFF).
inline constexpr std::int32_t MaxArraySize = 134217727;

class TCustomArray {
 public:
  /// An empty, unsorted array with DupIgnore. elementSize must be positive.
  explicit TCustomArray(std::int32_t elementSize);
  virtual ~TCustomArray();
  TCustomArray(const TCustomArray&) = delete;
  TCustomArray& operator=(const TCustomArray&) = delete;

  /// Raises EListError with message, its "%d" replaced by value.
  [[noreturn]] virtual void Error(std::string_view message, std::int64_t value) const;
  /// Copies the contents, Duplicates and the Sorted option of source. A source
  /// of another ElementSize raises EListError: the element size of an array
  /// never changes after construction.
  virtual void Assign(const TCustomArray& source);
  /// Removes every element and releases the block (Capacity 0).
  virtual void Clear();
  /// Negative, 0 or positive as the element at a is below, equal to or above
  /// the one at b. The base compares the bytes as unsigned values from the
  /// first byte on and answers -1, 0 or +1.
  virtual std::int32_t Compare(const void* a, const void* b) const;
  /// Removes the element at index; the elements behind it move down.
  virtual void Delete(std::int32_t index);
  /// Replaces the contents with a stored array; returns the number of element
  /// bytes the stream delivered. A stored count that is negative, above
  /// MaxArraySize or larger than the rest of the stream holds, or a stored
  /// element size other than this array's, raises EListError before anything
  /// is allocated or changed (the stream then stands behind the 10-byte header).
  virtual std::int32_t LoadFromStream(TStream& stream);
  /// Moves the stream behind a stored array without reading its elements. A
  /// negative or oversized count or a negative element size raises EListError.
  virtual void SkipInStream(TStream& stream);
  /// Writes the stream form; returns what the write of the element bytes
  /// returned (the number of bytes written).
  virtual std::int32_t SaveToStream(TStream& stream) const;

  /// Same Count, same ElementSize and the same element bytes.
  bool IsEqual(const TCustomArray& other) const;

  /// Unsorted: appends the value and returns its index. Sorted: inserts it at
  /// the place Find gives; an equal element present makes DupIgnore return -1
  /// without storing, DupError raise, and DupAccept insert in front of the
  /// equal elements.
  std::int32_t Add(const void* value);
  /// Overwrites the element at index. Unless Duplicates is DupAccept, a value
  /// equal to any element leaves the array unchanged (DupIgnore) or raises
  /// (DupError). Does not keep a sorted array sorted.
  void Put(std::int32_t index, const void* value);
  /// The storage of the element at index (valid until the block changes).
  void* ItemPtr(std::int32_t index);
  const void* ItemPtr(std::int32_t index) const;
  /// Binary search of a sorted array: true when an element equals key; index
  /// is where key stands or would be inserted (with DupAccept the leftmost of
  /// the equal elements).
  bool Find(const void* key, std::int32_t& index) const;
  /// The first index whose element equals value, or -1.
  std::int32_t IndexOf(const void* value) const;

  /// Sets the number of elements; new elements are zero bytes.
  void SetCount(std::int32_t count);
  /// Sets the number of slots of the block (at least Count).
  void SetCapacity(std::int32_t capacity);
  /// Switches the Sorted option; elements present are not reordered.
  void SetSorted(bool sorted = true);
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }

  std::int32_t Count() const { return count_; }
  std::int32_t Capacity() const { return capacity_; }
  std::int32_t ElementSize() const { return elementSize_; }
  TDuplicates Duplicates() const { return duplicates_; }
  std::uint8_t Options() const { return options_; }
  bool IsSorted() const { return (options_ & Sorted) != 0; }

 protected:
  /// Inserts without any check, growing the block when it is full.
  void InsertAt(const void* value, std::int32_t index);
  /// Enlarges the block: by 4 slots up to 8, by 16 up to 64, then by half.
  void Grow();

 private:
  std::uint8_t* slot(std::int32_t index) const {
    return data_.get() + static_cast<std::size_t>(index) * static_cast<std::size_t>(elementSize_);
  }
  bool pointsIntoBlock(const void* value) const;
  void checkIndex(std::int32_t index) const;

  std::int32_t capacity_ = 0;
  std::int32_t count_ = 0;
  std::unique_ptr<std::uint8_t[]> data_;  // capacity_ x elementSize_ bytes
  TDuplicates duplicates_ = DupIgnore;
  std::int32_t elementSize_;
  std::uint8_t options_ = 0;
};

// The typed arrays hide the untyped Add and Put of the base, so that a value is
// never taken for the address of one; TCustomArray::Add stays reachable by name.

/// Signed 32-bit integers, compared as signed values.
class TIntArray : public TCustomArray {
 public:
  TIntArray();
  std::int32_t Compare(const void* a, const void* b) const override;

  std::int32_t Add(std::int32_t value) { return TCustomArray::Add(&value); }
  /// The element at index (range-checked).
  std::int32_t Items(std::int32_t index) const;
};

/// Object references (pointer-sized elements, 8 bytes on 64-bit), compared as
/// signed pointer-sized integers. The array never owns what they point to.
class TPointerArray : public TCustomArray {
 public:
  TPointerArray();
  std::int32_t Compare(const void* a, const void* b) const override;

  std::int32_t Add(void* value) { return TCustomArray::Add(&value); }
  /// The element at index (range-checked).
  void* Items(std::int32_t index) const;
  /// Put(index, value).
  void Items(std::int32_t index, void* value) { Put(index, &value); }
};

/// A pair of signed 32-bit integers, x then y (8 bytes).
struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

/// Points, compared byte by byte like the base class.
class TPointArray : public TCustomArray {
 public:
  TPointArray();

  std::int32_t Add(Point value) { return TCustomArray::Add(&value); }
  /// The element at index (range-checked).
  Point Items(std::int32_t index) const;
  void Put(std::int32_t index, Point value) { TCustomArray::Put(index, &value); }
};

}  // namespace kestrion::foundation
