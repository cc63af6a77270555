/*
 * Keeps records and lists of elements as plain bytes and moves them between memory, a binary
 * stream and hex text. A list holds one block of bytes, filled with fixed-size records or, when
 * the item size is 0, with pointers to objects it owns. Lists are read and written count first,
 * then the elements, and the first status other than StatusOk ends the work. Editing methods call
 * BeforeChange before they alter anything, while raw bytes read from a stream go in without it.
 * Long lists can be written as hex by two threads.
 */
#include "hexfile/streamable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/language.h"
#include "hexfile/file_streams.h"
#include "hexfile/ordered_pieces.h"
#include "hexfile/stream_guard.h"

namespace kestrion::hexfile {

using namespace foundation::literals;

namespace {

// round(part / whole * 100), halves to the even neighbour, computed exactly.
std::uint8_t percentOf(std::int64_t part, std::int64_t whole) {
  // An empty whole counts as finished. Otherwise the doubled remainder is compared with whole,
  // which avoids fractions: 1 of 8 gives quotient 12 and a tie, and stays 12 because it is even; 3
  // of 8 gives 37 and a tie, and becomes 38.
  if (whole <= 0) {
    return 100;
  }
  const std::int64_t scaled = part * 100;
  std::int64_t quotient = scaled / whole;
  const std::int64_t twice = (scaled % whole) * 2;
  if (twice > whole || (twice == whole && (quotient & 1) != 0)) {
    ++quotient;
  }
  return static_cast<std::uint8_t>(quotient > 100 ? 100 : quotient);
}

// The bytes of a record or of a list's elements, of exactly the size asked
// for: a large game has hundreds of thousands of them.
std::uint8_t* allocateBytes(std::size_t size) {
  // The bytes are not initialized: callers must zero them or copy into them before they are read.
  // Raises std::bad_alloc when there is no memory.
  return static_cast<std::uint8_t*>(::operator new(size));
}

// The size is not handed on: clang declares the sized delete only with
// -fsized-deallocation.
void freeBytes(std::uint8_t* bytes, std::size_t /*size*/) noexcept {
  ::operator delete(bytes);
}

[[noreturn]] void indexError(std::int32_t index) {
  // Also raised when a list is used as the wrong kind, such as Get on a list of records; the
  // number shown is then the index or count the caller passed.
  throw foundation::EListError(
      foundation::formatMessage("Der Index der Liste überschreitet das Maximum (%d)"_tr, index));
}

}  // namespace

// ---------------------------------------------------------------------------
// TStreamableDataObject

TStreamableDataObject::~TStreamableDataObject() {
  freeBytes(data_, static_cast<std::size_t>(size_));
}

std::uint8_t* TStreamableDataObject::Data() {
  if (data_ == nullptr) {
    return nullptr;
  }
  // Handing out a writable pointer counts as a change, since later writes through it cannot be
  // noticed.
  BeforeChange();
  return data_;
}

void TStreamableDataObject::SetDataSize(std::int32_t size) {
  if (size < 0) {
    size = 0;
  }
  // An unchanged size keeps the content; any other size replaces it with zeros, and nothing of the
  // old record is carried over.
  if (size == size_) {
    return;
  }
  BeforeChange();
  std::uint8_t* record = nullptr;
  if (size > 0) {
    // Allocated before the old record is freed, so that a std::bad_alloc leaves data_ and size_ as
    // they were.
    record = allocateBytes(static_cast<std::size_t>(size));
    std::memset(record, 0, static_cast<std::size_t>(size));
  }
  freeBytes(data_, static_cast<std::size_t>(size_));
  data_ = record;
  size_ = size;
}

Status TStreamableDataObject::ReadFromStream(foundation::TStream& stream) {
  // The record's size must be set beforehand, as it decides how many bytes are taken from the
  // stream; without a record nothing is read. Bytes missing at the stream's end keep their former
  // values.
  if (data_ == nullptr) {
    return StatusOk;
  }
  return GuardedStream(stream).read(data_, static_cast<std::size_t>(size_));
}

Status TStreamableDataObject::WriteToStream(foundation::TStream& stream) {
  if (data_ == nullptr) {
    return StatusOk;
  }
  return GuardedStream(stream).write(data_, static_cast<std::size_t>(size_));
}

Status TStreamableDataObject::WriteHex(std::int32_t indent, THexFileStream& hex) {
  // std::as_const avoids the writable Data, which would announce a change for mere writing.
  return hex.WriteBlock(indent, std::as_const(*this).Data(), DataSize(), 4, 8);
}

std::int32_t TStreamableDataObject::Int32At(std::int32_t offset) const {
  std::int32_t value = 0;
  // Gives 0 when the field does not lie within the record. memcpy is used because an offset need
  // not be aligned for the type.
  if (holds(offset, sizeof value)) {
    std::memcpy(&value, data_ + offset, sizeof value);
  }
  return value;
}

void TStreamableDataObject::SetInt32At(std::int32_t offset, std::int32_t value) {
  if (holds(offset, sizeof value)) {
    BeforeChange();
    std::memcpy(data_ + offset, &value, sizeof value);
  }
}

void TStreamableDataObject::InitInt32At(std::int32_t offset, std::int32_t value) {
  // Like SetInt32At, but without BeforeChange, so the write goes unannounced.
  if (holds(offset, sizeof value)) {
    std::memcpy(data_ + offset, &value, sizeof value);
  }
}

std::uint16_t TStreamableDataObject::UInt16At(std::int32_t offset) const {
  std::uint16_t value = 0;
  if (holds(offset, sizeof value)) {
    std::memcpy(&value, data_ + offset, sizeof value);
  }
  return value;
}

// ---------------------------------------------------------------------------
// TODList

TODList::~TODList() {
  // Called here, BeforeChange is the base's, which does nothing.
  TODList::Clear();
  // Clear has deleted the objects but keeps the block for reuse, so the block is freed separately
  // and last.
  releaseBytes();
}

void TODList::reserveBytes(std::size_t bytes, bool exact) {
  // Grows the block to hold at least bytes; it never shrinks here. Growing moves the elements, so
  // record pointers obtained earlier become invalid.
  if (bytes <= capacity_) {
    return;
  }
  // Counts and offsets of a list are 32-bit; no list of a game comes near.
  if (bytes > std::numeric_limits<std::uint32_t>::max()) {
    throw std::bad_alloc();
  }
  std::size_t capacity = bytes;
  // Doubling keeps the copying low when elements are appended one by one: a block of 16 asked for
  // 24 grows to 32, and one asked for 40 grows to 40. With exact there is no spare room.
  if (!exact) {
    capacity = std::max<std::size_t>(
        bytes, std::min<std::size_t>(std::size_t{capacity_} * 2,
                                     std::numeric_limits<std::uint32_t>::max()));
  }
  // The only step below that can raise, taken while the old block is still in place, so a failure
  // leaves the list unchanged.
  auto* grown = allocateBytes(capacity);
  if (used_ > 0) {
    std::memcpy(grown, items_, used_);
  }
  freeBytes(items_, capacity_);
  items_ = grown;
  capacity_ = static_cast<std::uint32_t>(capacity);
}

std::uint8_t* TODList::appendBytes(std::size_t count) {
  reserveBytes(std::size_t{used_} + count, false);
  std::uint8_t* start = items_ + used_;
  // Zeroing is relied on: a new object place starts as a null pointer, a record added without
  // bytes is all zeros, and a short read leaves zeros behind.
  if (count > 0) {
    std::memset(start, 0, count);
  }
  used_ += static_cast<std::uint32_t>(count);
  return start;
}

void TODList::eraseBytes(std::size_t offset, std::size_t count) {
  // offset + count must not exceed used_, or this unsigned difference wraps round. With 40 bytes
  // used, erasing 8 at offset 8 moves the last 24 down. The ranges may overlap, hence memmove.
  const std::size_t behind = used_ - offset - count;
  if (behind > 0) {
    std::memmove(items_ + offset, items_ + offset + count, behind);
  }
  used_ -= static_cast<std::uint32_t>(count);
}

void TODList::releaseBytes() {
  freeBytes(items_, capacity_);
  items_ = nullptr;
  used_ = 0;
  capacity_ = 0;
}

TStreamableObject* TODList::ObjectAt(std::size_t index) const {
  TStreamableObject* object = nullptr;
  // Object pointers lie in the block as bytes and are copied in and out. There is no check of the
  // index or of the list's kind; callers such as Get do that.
  std::memcpy(&object, items_ + index * sizeof object, sizeof object);
  return object;
}

void TODList::SetObjectAt(std::size_t index, TStreamableObject* object) {
  std::memcpy(items_ + index * sizeof object, &object, sizeof object);
}

void TODList::SetItemSize(std::int32_t size) {
  // The item size decides how the block is divided and whether it holds owned pointers, so it may
  // change only while there are no elements. A negative size counts as 0, which makes a list of
  // objects.
  if (Count() > 0) {
    ShowMessage(
        "Die Datengröße kann nicht geändert werden, wenn sich noch Daten in der Liste "
        "befinden!"_tr);
    return;
  }
  BeforeChange();
  itemSize_ = size < 0 ? 0 : size;
  used_ = 0;
}

std::int32_t TODList::Count() const {
  return static_cast<std::int32_t>(usedBytes() / ElementBytes());
}

TStreamableObject* TODList::Get(std::int32_t index) const {
  if (itemSize_ != 0 || index < 0 || index >= Count()) {
    indexError(index);
  }
  return ObjectAt(static_cast<std::size_t>(index));
}

std::int32_t TODList::Add(std::unique_ptr<TStreamableObject> item) {
  if (itemSize_ != 0) {
    indexError(Count());
  }
  // Announced before the bytes change. The index is taken next, because appendBytes moves the end
  // of the list.
  BeforeChange();
  // Room first, so that the list owns the object once it lets the pointer go.
  const std::size_t index = usedBytes() / ElementBytes();
  appendBytes(ElementBytes());
  SetObjectAt(index, item.release());
  return Count() - 1;
}

const std::uint8_t* TODList::GetRecord(std::int32_t index) const {
  if (itemSize_ == 0 || index < 0 || index >= Count()) {
    indexError(index);
  }
  return items_ + static_cast<std::size_t>(index) * static_cast<std::size_t>(itemSize_);
}

std::uint8_t* TODList::GetRecord(std::int32_t index) {
  // The index is checked first, so a wrong one raises without announcing a change. The pointer is
  // fetched before BeforeChange runs, so an override must not move the list's bytes.
  const std::uint8_t* record = std::as_const(*this).GetRecord(index);
  BeforeChange();
  return const_cast<std::uint8_t*>(record);
}

std::int32_t TODList::AddRecord(const std::uint8_t* bytes) {
  if (itemSize_ == 0) {
    indexError(Count());
  }
  const auto size = static_cast<std::size_t>(itemSize_);
  BeforeChange();
  // bytes must not point into this list: growing may free the old block before the copy below. A
  // null bytes leaves the new record zeroed.
  std::uint8_t* record = appendBytes(size);
  if (bytes != nullptr) {
    std::memcpy(record, bytes, size);
  }
  return Count() - 1;
}

void TODList::ReserveFor(std::int32_t count) {
  if (count <= 0) {
    return;
  }
  // The count may come straight from a stream, so the room taken in advance is capped at
  // ReserveLimit elements; a longer list grows further as elements are added.
  const auto more = static_cast<std::size_t>(std::min(count, ReserveLimit));
  reserveBytes(usedBytes() + more * ElementBytes(), true);
}

std::uint8_t* TODList::AppendZeroRecords(std::int32_t count) {
  // Meant for lists of records, since with item size 0 it adds nothing. It does not call
  // BeforeChange, and the pointer holds until the list next grows.
  return appendBytes(static_cast<std::size_t>(itemSize_) * static_cast<std::size_t>(count));
}

void TODList::DropLastRecords(std::int32_t count) {
  // Undoes AppendZeroRecords by moving the end back; the memory stays reserved. count must not
  // exceed the records present.
  used_ -= static_cast<std::uint32_t>(static_cast<std::size_t>(itemSize_) *
                                      static_cast<std::size_t>(count));
}

void TODList::Clear() {
  // Delete reports every removal.
  for (std::int32_t n = Count(); n > 0; --n) {
    // Removing from the end means eraseBytes has nothing to move.
    Delete(Count() - 1);
  }
  used_ = 0;
}

void TODList::Delete(std::int32_t index) {
  if (index < 0 || index >= Count()) {
    indexError(index);
  }
  BeforeChange();
  const std::size_t size = ElementBytes();
  if (itemSize_ == 0) {
    // The object goes while its place is still there, empty.
    const auto at = static_cast<std::size_t>(index);
    TStreamableObject* object = ObjectAt(at);
    SetObjectAt(at, nullptr);
    delete object;
  }
  // Closes the gap for both kinds of list, so every later element's index drops by one.
  eraseBytes(static_cast<std::size_t>(index) * size, size);
}

void TODList::ShowMessage(const std::string& /*text*/) {}

// ---------------------------------------------------------------------------
// TStreamableODList

std::unique_ptr<TStreamableObject> TStreamableODList::CreateItem() {
  // An object list that is to be read needs an override, since ReadItem turns null into
  // StatusError.
  return nullptr;
}

Status TStreamableODList::ReadFromStream(foundation::TStream& stream) {
  // Elements are appended to those already in the list. A count of 0 or less reads none and gives
  // StatusOk.
  std::int32_t count = 0;
  if (const Status status = ReadCount(stream, count); status != StatusOk) {
    return status;
  }
  if (ItemSize() > 0) {
    // One read per block instead of one per record: a large game has half a
    // million such lists.
    while (count > 0) {
      // Memory grows one block at a time instead of by the whole count at once.
      const std::int32_t block = std::min(count, ReserveLimit);
      std::uint8_t* first = AppendZeroRecords(block);
      const Status status = GuardedStream(stream).read(
          first, static_cast<std::size_t>(block) * static_cast<std::size_t>(ItemSize()));
      if (status != StatusOk) {
        // Drops just the block that failed; blocks read before it stay in the list.
        DropLastRecords(block);
        return status;
      }
      count -= block;
    }
    return StatusOk;
  }
  ReserveFor(count);
  for (; count > 0; --count) {
    if (const Status status = ReadItem(stream); status != StatusOk) {
      return status;
    }
  }
  return StatusOk;
}

Status TStreamableODList::ReadItem(foundation::TStream& stream) {
  if (ItemSize() == 0) {
    std::unique_ptr<TStreamableObject> item = CreateItem();
    if (!item) {
      return StatusError;
    }
    // The object joins the list after it has been read completely; on failure item deletes it and
    // the list is unchanged.
    if (const Status status = item->ReadFromStream(stream); status != StatusOk) {
      return status;
    }
    Add(std::move(item));
    return StatusOk;
  }
  // Read in place: the record is kept with zeros where the stream ended early,
  // and dropped when the stream raises.
  std::uint8_t* record = AppendZeroRecords(1);
  const Status status = GuardedStream(stream).read(record, static_cast<std::size_t>(ItemSize()));
  if (status != StatusOk) {
    DropLastRecords(1);
  }
  return status;
}

Status TStreamableODList::ReadCount(foundation::TStream& stream, std::int32_t& count) {
  // Must match WriteCount: four bytes, low byte first, ahead of the elements.
  return GuardedStream(stream).readInt32LE(count);
}

Status TStreamableODList::WriteHexCount(std::int32_t indent, THexFileStream& hex) {
  return hex.WriteDWord(indent, static_cast<std::uint32_t>(Count()), 1);
}

Status TStreamableODList::WriteCount(foundation::TStream& stream) {
  return GuardedStream(stream).writeInt32LE(Count());
}

Status TStreamableODList::WriteToStream(foundation::TStream& stream) {
  if (const Status status = WriteCount(stream); status != StatusOk) {
    return status;
  }
  if (ItemSize() > 0) {
    // Records lie side by side, so one write gives the same bytes as WriteItem for each: three
    // records of 8 bytes make 24 behind the count. An empty list ends after its count.
    return Count() == 0 ? StatusOk
                        : GuardedStream(stream).write(RecordBytes(),
                                                      static_cast<std::size_t>(Count()) *
                                                          static_cast<std::size_t>(ItemSize()));
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (const Status status = WriteItem(stream, i); status != StatusOk) {
      return status;
    }
  }
  return StatusOk;
}

Status TStreamableODList::WriteHex(std::int32_t indent, THexFileStream& hex) {
  if (const Status status = WriteHexCount(indent, hex); status != StatusOk) {
    return status;
  }
  const std::int32_t count = Count();
  // Short lists, and streams that do not share work, are written by this thread alone.
  if (count >= ShareWorkFrom && hex.SharesWork()) {
    return WriteHexOnTwoThreads(indent, hex);
  }
  std::int32_t counter = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    // Reports before the 102nd element and then every 102 elements. With 1000 elements the first
    // report is percentOf(102, 1000) = 10. On cancel the current element is not written.
    if (counter <= 100) {
      ++counter;
    } else {
      foundation::IProgress* progress = hex.ProgressForm();
      if (progress != nullptr && progress->SetProgress(percentOf(i + 1, count))) {
        return StatusCancelled;
      }
      counter = 0;
    }
    if (const Status status = WriteHexItem(indent + 1, hex, i); status != StatusOk) {
      return status;
    }
  }
  return StatusOk;
}

Status TStreamableODList::WriteHexOnTwoThreads(std::int32_t indent, THexFileStream& hex) {
  // Each thread collects the text of its piece in memory; the piece's buffer
  // collects it, and keeps it.
  std::unique_ptr<THexFileStream> collectors[2] = {
      THexFileStream::Collector(hex.OpenDelimiter(), hex.CloseDelimiter()),
      THexFileStream::Collector(hex.OpenDelimiter(), hex.CloseDelimiter())};
  // Declared after the collectors and so destroyed before them; its destructor joins the helper
  // that uses them. For 10000 elements each piece takes 10000 / 128 = 78, which makes 129 pieces,
  // the last of 16.
  OrderedPieces<THexFileStream::Text> pieces(Count());
  foundation::IProgress* progress = hex.ProgressForm();
  const std::int32_t count = Count();
  return pieces.Run(
      [&](auto& piece, int thread) {
        // Each thread has its own collector, so collecting needs no lock. WriteHexItem runs on
        // both threads at once, so writing an element must not change anything the two share.
        THexFileStream& collector = *collectors[thread];
        collector.SwapCollected(piece.buffer);
        // Swaps back even when an element raises, so that the text ends up in the piece's buffer
        // and the collector does not keep it for the next piece.
        struct SwapBack {
          THexFileStream& collector;
          THexFileStream::Text& buffer;
          ~SwapBack() { collector.SwapCollected(buffer); }
        } swapBack{collector, piece.buffer};
        for (std::int32_t i = piece.first; i < piece.end && piece.status == StatusOk; ++i) {
          piece.status = WriteHexItem(indent + 1, collector, i);
        }
      },
      [&](auto& piece) {
        // Runs on the calling thread, in list order, so the stream and the progress are used by
        // one thread. The text of a piece that failed is written too; Run then returns the piece's
        // status.
        const Status status = GuardedStream(hex).write(piece.buffer.data(), piece.buffer.size());
        if (status == StatusOk && piece.status == StatusOk && progress != nullptr &&
            progress->SetProgress(percentOf(piece.end, count))) {
          return StatusCancelled;
        }
        return status;
      });
}

Status TStreamableODList::WriteHexItem(std::int32_t indent, THexFileStream& hex,
                                       std::int32_t index) {
  if (ItemSize() == 0) {
    TStreamableObject* item = Get(index);
    return item != nullptr ? item->WriteHex(indent, hex) : StatusError;
  }
  const std::uint8_t* record = std::as_const(*this).GetRecord(index);
  // Sizes divisible by 4 are written as double words, others as bytes: 12 bytes give three double
  // words, 10 bytes give ten single bytes.
  if (ItemSize() % 4 == 0) {
    return hex.WriteDWordArray(indent, record, ItemSize() / 4, 1, 1);
  }
  return hex.WriteByteArray(indent, record, ItemSize(), 1, 1);
}

Status TStreamableODList::WriteItem(foundation::TStream& stream, std::int32_t index) {
  if (ItemSize() == 0) {
    TStreamableObject* item = Get(index);
    // A null place in the list is reported as an error instead of being skipped, since the count
    // already written includes it.
    return item != nullptr ? item->WriteToStream(stream) : StatusError;
  }
  return GuardedStream(stream).write(std::as_const(*this).GetRecord(index),
                                     static_cast<std::size_t>(ItemSize()));
}

}  // namespace kestrion::hexfile
