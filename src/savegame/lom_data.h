#pragma once
// The two bases of every object of the save-game model, and the two simple
// record lists.
//
// Every model object knows its document (not owned): edits mark the document
// modified through Changed(), readers ask it for the save-game version, and
// places and parties find their owning player through it. Messages of the
// readers go to the document's user services. Before its state changes an
// object reports to the document's edit history (BeforeChange), which copies
// the state through SaveState and puts it back through RestoreState.

#include <cstdint>
#include <string>
#include <vector>

#include "hexfile/streamable.h"
#include "savegame/edit_history.h"

namespace kestrion::savegame {

class TLoM;

/// An object of the model that holds one raw record.
class TLoMDataObject : public hexfile::TStreamableDataObject {
 public:
  TLoMDataObject(std::int32_t dataSize, TLoM& document)
      : TStreamableDataObject(dataSize), document_(&document) {}

  TLoM& Document() const { return *document_; }

  /// Marks the document modified.
  void Changed() override;
  /// Faith code of the owner; default 16.
  virtual std::int32_t GetOwnerKult();
  /// KultName of GetOwnerKult.
  std::string GetOwnerKultName();
  /// Faith code of the origin; default 17.
  virtual std::int32_t GetOriginKult();
  /// KultName of GetOriginKult.
  std::string GetOriginKultName();
  /// Default "(ohne Namen)".
  virtual std::string GetName();
  /// Type code of the object.
  virtual std::int32_t GetTypeIndex() = 0;
  /// A caption of the object's kind; default empty.
  virtual std::string GetTypeName();
  /// Stores an edited name; default does nothing.
  virtual void SetName(const std::string& text);
  /// Drops the record.
  virtual void Clear();

  /// The record (its size, int32, then its bytes); a class that keeps state
  /// beside the record appends it.
  virtual void SaveState(std::vector<std::uint8_t>& out) const;
  virtual void RestoreState(TStateReader& in);

 protected:
  /// A plain message box through the document's user services.
  void ShowMessage(const std::string& text) const;
  /// Reports the coming change to the document's edit history.
  void BeforeChange() override;

 private:
  TLoM* document_;
};

/// A list of the model: objects or raw records, with a limit on the count
/// read from a file. The state of a list of raw records is its records; a
/// list of objects has no state of its own, and a change of its elements
/// clears the document's edit history (its objects may go).
class TLoMList : public hexfile::TStreamableODList {
 public:
  /// maxCount: the largest element count accepted when reading; negative
  /// means no limit.
  TLoMList(std::int32_t itemSize, TLoM& document, std::int32_t maxCount)
      : TStreamableODList(itemSize), maxCount_(maxCount), document_(&document) {}

  TLoM& Document() const { return *document_; }
  std::int32_t MaxCount() const { return maxCount_; }

  /// Marks the document modified.
  void Changed() override;
  /// Reads the count; a negative count shows "Negative Listenanzahl
  /// gelesen!", a count above MaxCount shows COUNT + " Einträge sollen gelesen
  /// werden, erlaubt sind aber nur " + MaxCount + "!"; both give StatusError.
  [[nodiscard]] Status ReadCount(foundation::TStream& stream, std::int32_t& count) override;

  virtual std::int32_t GetOwnerKult();
  std::string GetOwnerKultName();
  virtual std::int32_t GetOriginKult();
  std::string GetOriginKultName();
  virtual std::string GetName();
  virtual std::int32_t GetTypeIndex() = 0;
  virtual std::string GetTypeName();

  /// The count (int32), then the raw records; nothing for a list of objects.
  virtual void SaveState(std::vector<std::uint8_t>& out) const;
  virtual void RestoreState(TStateReader& in);

 protected:
  void ShowMessage(const std::string& text) override;
  void BeforeChange() override;

 private:
  // First, so that it fills the room the list's fields leave before the
  // pointer (a large game has half a million lists).
  std::int32_t maxCount_;
  TLoM* document_;
};

/// The property records of an actor or a fighter: raw records of 28 bytes,
/// at most 50. In the file: count, then the records.
class TEigenschaftenList : public TLoMList {
 public:
  TEigenschaftenList(TLoMDataObject* owner, TLoM& document)
      : TLoMList(28, document, 50), owner_(owner) {}
  TLoMDataObject* Owner() const { return owner_; }
  std::int32_t GetTypeIndex() override { return 0; }

 private:
  TLoMDataObject* owner_;
};

/// The list inside a player entry: raw records of 24 bytes, at most 100.
class TLS_PLR_SixList : public TLoMList {
 public:
  explicit TLS_PLR_SixList(TLoM& document) : TLoMList(24, document, 100) {}
  std::int32_t GetTypeIndex() override { return 0; }
};

}  // namespace kestrion::savegame
