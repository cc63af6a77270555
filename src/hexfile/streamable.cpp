#include "hexfile/streamable.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/language.h"
#include "hexfile/file_streams.h"
#include "hexfile/stream_guard.h"

namespace kestrion::hexfile {

using namespace foundation::literals;

namespace {

// round(part / whole * 100), halves to the even neighbour, computed exactly.
std::uint8_t percentOf(std::int64_t part, std::int64_t whole) {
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

[[noreturn]] void indexError(std::int32_t index) {
  throw foundation::EListError(
      foundation::formatMessage("Der Index der Liste überschreitet das Maximum (%d)"_tr, index));
}

}  // namespace

// ---------------------------------------------------------------------------
// TStreamableDataObject

std::uint8_t* TStreamableDataObject::Data() {
  if (data_.empty()) {
    return nullptr;
  }
  BeforeChange();
  return data_.data();
}

void TStreamableDataObject::SetDataSize(std::int32_t size) {
  if (size < 0) {
    size = 0;
  }
  if (size == DataSize()) {
    return;
  }
  BeforeChange();
  data_ = decltype(data_)(static_cast<std::size_t>(size));
}

Status TStreamableDataObject::ReadFromStream(foundation::TStream& stream) {
  if (data_.empty()) {
    return StatusOk;
  }
  return GuardedStream(stream).read(data_.data(), data_.size());
}

Status TStreamableDataObject::WriteToStream(foundation::TStream& stream) {
  if (data_.empty()) {
    return StatusOk;
  }
  return GuardedStream(stream).write(data_.data(), data_.size());
}

Status TStreamableDataObject::WriteHex(std::int32_t indent, THexFileStream& hex) {
  return hex.WriteBlock(indent, std::as_const(*this).Data(), DataSize(), 4, 8);
}

std::int32_t TStreamableDataObject::Int32At(std::int32_t offset) const {
  std::int32_t value = 0;
  if (offset >= 0 && static_cast<std::size_t>(offset) + sizeof value <= data_.size()) {
    std::memcpy(&value, data_.data() + offset, sizeof value);
  }
  return value;
}

void TStreamableDataObject::SetInt32At(std::int32_t offset, std::int32_t value) {
  if (offset >= 0 && static_cast<std::size_t>(offset) + sizeof value <= data_.size()) {
    BeforeChange();
    std::memcpy(data_.data() + offset, &value, sizeof value);
  }
}

void TStreamableDataObject::InitInt32At(std::int32_t offset, std::int32_t value) {
  if (offset >= 0 && static_cast<std::size_t>(offset) + sizeof value <= data_.size()) {
    std::memcpy(data_.data() + offset, &value, sizeof value);
  }
}

std::uint16_t TStreamableDataObject::UInt16At(std::int32_t offset) const {
  std::uint16_t value = 0;
  if (offset >= 0 && static_cast<std::size_t>(offset) + sizeof value <= data_.size()) {
    std::memcpy(&value, data_.data() + offset, sizeof value);
  }
  return value;
}

// ---------------------------------------------------------------------------
// TODList

TODList::~TODList() {
  // Called here, BeforeChange is the base's, which does nothing.
  TODList::Clear();
}

TStreamableObject* TODList::ObjectAt(std::size_t index) const {
  TStreamableObject* object = nullptr;
  std::memcpy(&object, items_.data() + index * sizeof object, sizeof object);
  return object;
}

void TODList::SetObjectAt(std::size_t index, TStreamableObject* object) {
  std::memcpy(items_.data() + index * sizeof object, &object, sizeof object);
}

void TODList::SetItemSize(std::int32_t size) {
  if (Count() > 0) {
    ShowMessage(
        "Die Datengröße kann nicht geändert werden, wenn sich noch Daten in der Liste "
        "befinden!"_tr);
    return;
  }
  BeforeChange();
  itemSize_ = size < 0 ? 0 : size;
  items_.clear();
}

std::int32_t TODList::Count() const {
  return static_cast<std::int32_t>(items_.size() / ElementBytes());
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
  BeforeChange();
  // Room first, so that the list owns the object once it lets the pointer go.
  const std::size_t index = items_.size() / ElementBytes();
  items_.resize(items_.size() + ElementBytes());
  SetObjectAt(index, item.release());
  return Count() - 1;
}

const std::uint8_t* TODList::GetRecord(std::int32_t index) const {
  if (itemSize_ == 0 || index < 0 || index >= Count()) {
    indexError(index);
  }
  return items_.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(itemSize_);
}

std::uint8_t* TODList::GetRecord(std::int32_t index) {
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
  if (bytes != nullptr) {
    items_.insert(items_.end(), bytes, bytes + size);
  } else {
    items_.resize(items_.size() + size, 0);
  }
  return Count() - 1;
}

void TODList::ReserveFor(std::int32_t count) {
  if (count <= 0) {
    return;
  }
  const auto more = static_cast<std::size_t>(std::min(count, ReserveLimit));
  items_.reserve(items_.size() + more * ElementBytes());
}

std::uint8_t* TODList::AppendZeroRecords(std::int32_t count) {
  const std::size_t start = items_.size();
  items_.resize(start + static_cast<std::size_t>(itemSize_) * static_cast<std::size_t>(count), 0);
  return items_.data() + start;
}

void TODList::DropLastRecords(std::int32_t count) {
  items_.resize(items_.size() -
                static_cast<std::size_t>(itemSize_) * static_cast<std::size_t>(count));
}

void TODList::Clear() {
  // Delete reports every removal.
  for (std::int32_t n = Count(); n > 0; --n) {
    Delete(Count() - 1);
  }
  items_.clear();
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
  const auto first =
      items_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(index) * size);
  items_.erase(first, first + static_cast<std::ptrdiff_t>(size));
}

void TODList::ShowMessage(const std::string& /*text*/) {}

// ---------------------------------------------------------------------------
// TStreamableODList

std::unique_ptr<TStreamableObject> TStreamableODList::CreateItem() {
  return nullptr;
}

Status TStreamableODList::ReadFromStream(foundation::TStream& stream) {
  std::int32_t count = 0;
  if (const Status status = ReadCount(stream, count); status != StatusOk) {
    return status;
  }
  if (ItemSize() > 0) {
    // One read per block instead of one per record: a large game has half a
    // million such lists.
    while (count > 0) {
      const std::int32_t block = std::min(count, ReserveLimit);
      std::uint8_t* first = AppendZeroRecords(block);
      const Status status = GuardedStream(stream).read(
          first, static_cast<std::size_t>(block) * static_cast<std::size_t>(ItemSize()));
      if (status != StatusOk) {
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
  std::int32_t counter = 0;
  const std::int32_t count = Count();
  for (std::int32_t i = 0; i < count; ++i) {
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

Status TStreamableODList::WriteHexItem(std::int32_t indent, THexFileStream& hex,
                                       std::int32_t index) {
  if (ItemSize() == 0) {
    TStreamableObject* item = Get(index);
    return item != nullptr ? item->WriteHex(indent, hex) : StatusError;
  }
  const std::uint8_t* record = std::as_const(*this).GetRecord(index);
  if (ItemSize() % 4 == 0) {
    return hex.WriteDWordArray(indent, record, ItemSize() / 4, 1, 1);
  }
  return hex.WriteByteArray(indent, record, ItemSize(), 1, 1);
}

Status TStreamableODList::WriteItem(foundation::TStream& stream, std::int32_t index) {
  if (ItemSize() == 0) {
    TStreamableObject* item = Get(index);
    return item != nullptr ? item->WriteToStream(stream) : StatusError;
  }
  return GuardedStream(stream).write(std::as_const(*this).GetRecord(index),
                                     static_cast<std::size_t>(ItemSize()));
}

}  // namespace kestrion::hexfile
