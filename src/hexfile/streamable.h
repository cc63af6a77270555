#pragma once
// The base classes through which every piece of a saved game reads itself
// from a binary stream, writes itself back and exports itself as annotated
// hex text.
//
// Binary form (little-endian): a data object is exactly its record; a list
// is a signed 32-bit element count followed by the elements in order.
// Reading and writing report through the status value (foundation/status.h)
// and never raise: a stream error becomes StatusError. A short read is no
// error (the rest of the record stays as it was); misplaced data is caught by
// the document's tag check in front of every chunk.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/byte_stream.h"
#include "foundation/status.h"

namespace kestrion::hexfile {

class THexFileStream;

/// Interface of a streamable piece.
class TStreamableObject {
 public:
  virtual ~TStreamableObject() = default;
  /// Reads the piece from the stream at its current position.
  [[nodiscard]] virtual Status ReadFromStream(foundation::TStream& stream) = 0;
  /// Writes the piece in its binary form.
  [[nodiscard]] virtual Status WriteToStream(foundation::TStream& stream) = 0;
  /// Writes the piece as annotated hex text; every line begins with indent TABs.
  [[nodiscard]] virtual Status WriteHex(std::int32_t indent, THexFileStream& hex) = 0;
  /// Reports that the piece's data was edited.
  virtual void Changed() = 0;
};

/// A piece that holds exactly one raw record of DataSize bytes, which it owns.
class TStreamableDataObject : public TStreamableObject {
 public:
  explicit TStreamableDataObject(std::int32_t dataSize) { SetDataSize(dataSize); }
  ~TStreamableDataObject() override;
  TStreamableDataObject(const TStreamableDataObject&) = delete;
  TStreamableDataObject& operator=(const TStreamableDataObject&) = delete;

  std::int32_t DataSize() const { return size_; }
  /// The record; null when DataSize is 0. The writable form is for writing
  /// into the record: it calls BeforeChange; read through the const form.
  std::uint8_t* Data();
  const std::uint8_t* Data() const { return data_; }
  /// The same size keeps the record; another size replaces it by a new,
  /// zero-filled record (the old contents are lost). A negative size counts
  /// as 0.
  void SetDataSize(std::int32_t size);

  /// Reads DataSize bytes into the record.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  /// Writes the DataSize bytes of the record.
  [[nodiscard]] Status WriteToStream(foundation::TStream& stream) override;
  /// The record as a hex block: groups of 4 bytes, 8 groups a line.
  [[nodiscard]] Status WriteHex(std::int32_t indent, THexFileStream& hex) override;

  /// Little-endian fields of the record. An access that does not lie wholly
  /// inside the record reads 0 and writes nothing.
  std::int32_t Int32At(std::int32_t offset) const;
  void SetInt32At(std::int32_t offset, std::int32_t value);
  std::uint16_t UInt16At(std::int32_t offset) const;

 protected:
  /// Called before the state changes (the record, or a field a derived class
  /// keeps beside it); the base does nothing.
  virtual void BeforeChange() {}
  /// SetInt32At without BeforeChange, for a constructor: the state of an
  /// object being made is nobody's to copy yet.
  void InitInt32At(std::int32_t offset, std::int32_t value);

 private:
  // Whether size bytes from offset lie wholly inside the record.
  bool holds(std::int32_t offset, std::size_t size) const {
    return offset >= 0 &&
           static_cast<std::size_t>(offset) + size <= static_cast<std::size_t>(size_);
  }

  // The record, null when empty: an address and a size, as a large game has
  // hundreds of thousands of records.
  std::uint8_t* data_ = nullptr;
  std::int32_t size_ = 0;
};

/// An ordered list that owns its elements: objects (ItemSize 0) or raw
/// records of ItemSize bytes each (stored back to back).
class TODList {
 public:
  explicit TODList(std::int32_t itemSize) : itemSize_(itemSize < 0 ? 0 : itemSize) {}
  /// Frees the elements from the last to the first.
  virtual ~TODList();
  TODList(const TODList&) = delete;
  TODList& operator=(const TODList&) = delete;

  std::int32_t ItemSize() const { return itemSize_; }
  /// On a list that holds elements, shows "Die Datengröße kann nicht geändert
  /// werden, wenn sich noch Daten in der Liste befinden!" and keeps the size.
  void SetItemSize(std::int32_t size);

  std::int32_t Count() const;

  /// Object elements (ItemSize 0). Get raises EListError for an index out of
  /// range.
  TStreamableObject* Get(std::int32_t index) const;
  template <class T>
  T* ItemAs(std::int32_t index) const {
    return static_cast<T*>(Get(index));
  }
  std::int32_t Add(std::unique_ptr<TStreamableObject> item);

  /// Raw elements (ItemSize > 0); raises EListError for an index out of range.
  /// The writable form is for writing into the record: it calls BeforeChange.
  std::uint8_t* GetRecord(std::int32_t index);
  const std::uint8_t* GetRecord(std::int32_t index) const;
  /// Appends a copy of ItemSize bytes; null appends a zero-filled record.
  std::int32_t AddRecord(const std::uint8_t* bytes);

  /// Frees the elements from the last to the first.
  virtual void Clear();
  /// Frees the element at index and removes its position.
  virtual void Delete(std::int32_t index);
  /// Reports that the list was edited.
  virtual void Changed() = 0;

 protected:
  /// Makes room for count more elements, as a read announces them; at most
  /// ReserveLimit, so that a count from a damaged file allocates nothing
  /// unreasonable (the list still grows as elements come).
  void ReserveFor(std::int32_t count);
  static constexpr std::int32_t ReserveLimit = 4096;
  /// Raw elements: appends count zero-filled records and returns the bytes of
  /// the first, or removes the last count records again (after a failed read
  /// into them).
  std::uint8_t* AppendZeroRecords(std::int32_t count);
  void DropLastRecords(std::int32_t count);
  /// Raw elements: the records back to back, Count() * ItemSize() bytes.
  const std::uint8_t* RecordBytes() const { return items_; }

  /// A plain message box. The lists of the model route it to their document's
  /// user services; a bare list shows nothing.
  virtual void ShowMessage(const std::string& text);
  /// Called before the elements change (added, removed, a record written
  /// to); the base does nothing. Not called while the list is destroyed.
  virtual void BeforeChange() {}

 private:
  /// Bytes an element takes in items_.
  std::size_t ElementBytes() const {
    return itemSize_ == 0 ? sizeof(TStreamableObject*) : static_cast<std::size_t>(itemSize_);
  }
  TStreamableObject* ObjectAt(std::size_t index) const;
  void SetObjectAt(std::size_t index, TStreamableObject* object);

  // The elements' bytes: used_ of capacity_ bytes.
  std::size_t usedBytes() const { return used_; }
  // Makes room for at least bytes in all (more than asked when growing one
  // element at a time, so that adding stays cheap).
  void reserveBytes(std::size_t bytes, bool exact);
  // Appends count zero bytes; returns where they begin.
  std::uint8_t* appendBytes(std::size_t count);
  // Removes count bytes from offset on.
  void eraseBytes(std::size_t offset, std::size_t count);
  void releaseBytes();

  // The elements back to back: the records of a list of raw records, or the
  // address of every object the list owns. One buffer serves both kinds, and
  // it is an address and two sizes, so that the hundreds of thousands of small
  // lists of a large game stay small.
  std::uint8_t* items_ = nullptr;
  std::uint32_t used_ = 0;
  std::uint32_t capacity_ = 0;
  std::int32_t itemSize_;
};

/// An owning list with a binary form (count, then the elements) and a hex form
/// (the count, then every element one indent deeper, with progress reports).
class TStreamableODList : public TODList {
 public:
  using TODList::TODList;

  /// A new, empty element object to read into; the base has none, so an
  /// object list that does not override it cannot read elements.
  virtual std::unique_ptr<TStreamableObject> CreateItem();
  /// ReadCount, then the elements, appended to those already present; stops
  /// at the first failing element (which is not added). Raw records are read
  /// straight into the list, up to ReserveLimit of them in one read; a read
  /// that fails adds none of its records.
  [[nodiscard]] virtual Status ReadFromStream(foundation::TStream& stream);
  /// Reads one element and appends it when its status is StatusOk; a failed
  /// element is released.
  [[nodiscard]] virtual Status ReadItem(foundation::TStream& stream);
  /// Reads the signed 32-bit count.
  [[nodiscard]] virtual Status ReadCount(foundation::TStream& stream, std::int32_t& count);
  /// WriteDWord (indent, Count) and one line break.
  [[nodiscard]] virtual Status WriteHexCount(std::int32_t indent, THexFileStream& hex);
  /// Writes Count as 4 bytes.
  [[nodiscard]] virtual Status WriteCount(foundation::TStream& stream);
  /// WriteCount, then every element (raw records in one write).
  [[nodiscard]] virtual Status WriteToStream(foundation::TStream& stream);
  /// WriteHexCount, then every element at indent + 1, reporting progress to
  /// the hex stream's ProgressForm before element 101 and then every 102.
  /// A list of at least ShareWorkFrom elements whose stream SharesWork makes
  /// the text of its elements on two threads, a piece of neighbouring
  /// elements at a time, and writes the pieces in order, reporting progress
  /// after each piece: the text is the same.
  [[nodiscard]] virtual Status WriteHex(std::int32_t indent, THexFileStream& hex);
  static constexpr std::int32_t ShareWorkFrom = 1024;
  /// One element as hex: an object with its own WriteHex; a raw record as
  /// 32-bit values when ItemSize is a multiple of 4, else as single bytes, one
  /// TAB between values and one line break after it.
  [[nodiscard]] virtual Status WriteHexItem(std::int32_t indent, THexFileStream& hex,
                                            std::int32_t index);
  /// One element in its binary form.
  [[nodiscard]] virtual Status WriteItem(foundation::TStream& stream, std::int32_t index);

 private:
  [[nodiscard]] Status WriteHexOnTwoThreads(std::int32_t indent, THexFileStream& hex);
};

}  // namespace kestrion::hexfile
