/*
 * Gives model objects and lists their defaults and ties them to their document: changes mark it
 * modified, messages go to its services, and its edit history is told before a change. The history
 * then copies state through SaveState and puts it back through RestoreState, so the two must agree
 * on order and width in both bases and in the classes built on them.
 */
#include "savegame/lom_data.h"

#include <string>

#include "foundation/cp1252.h"
#include "foundation/language.h"
#include "savegame/document.h"
#include "savegame/vocabulary.h"

namespace kestrion::savegame {

using namespace foundation::literals;

// TLoMDataObject

void TLoMDataObject::Changed() {
  Document().SetModified(true);
}

std::int32_t TLoMDataObject::GetOwnerKult() {
  return 16;
}

std::string TLoMDataObject::GetOwnerKultName() {
  return KultName(GetOwnerKult());
}

std::int32_t TLoMDataObject::GetOriginKult() {
  return 17;
}

std::string TLoMDataObject::GetOriginKultName() {
  return KultName(GetOriginKult());
}

std::string TLoMDataObject::GetName() {
  return "(ohne Namen)";
}

std::string TLoMDataObject::GetTypeName() {
  return {};
}

void TLoMDataObject::SetName(const std::string& /*text*/) {}

void TLoMDataObject::Clear() {
  SetDataSize(0);
}

void TLoMDataObject::ShowMessage(const std::string& text) const {
  Document().Services().messages.ShowMessage(text);
}

void TLoMDataObject::BeforeChange() {
  Document().RememberBeforeChange(*this);
}

void TLoMDataObject::SaveState(std::vector<std::uint8_t>& out) const {
  // The size goes first because RestoreState needs it to know where the record ends and the fields
  // appended by a derived class begin. An empty record is just a size of 0.
  AppendState(out, DataSize());
  if (DataSize() > 0) {
    out.insert(out.end(), Data(), Data() + DataSize());
  }
}

void TLoMDataObject::RestoreState(TStateReader& in) {
  std::int32_t size = 0;
  in.Read(&size, sizeof size);
  // A state is only ever one this object wrote; the bound keeps a damaged
  // one from asking for more than it holds.
  if (size < 0 || static_cast<std::size_t>(size) > in.Remaining()) {
    size = 0;
  }
  SetDataSize(size);
  if (size > 0) {
    in.Read(Data(), static_cast<std::size_t>(size));
  }
}

// TLoMList

void TLoMList::Changed() {
  Document().SetModified(true);
}

Status TLoMList::ReadCount(foundation::TStream& stream, std::int32_t& count) {
  const Status status = TStreamableODList::ReadCount(stream, count);
  if (status != StatusOk) {
    return status;
  }
  // Has to come before the limit check, which a negative count would pass whatever maxCount_ is.
  if (count < 0) {
    ShowMessage("Negative Listenanzahl gelesen!"_tr);
    return StatusError;
  }
  // The limit itself is allowed: with maxCount_ 50 a count of 50 is read and 51 is refused.
  if (maxCount_ < 0 || maxCount_ >= count) {
    return StatusOk;
  }
  ShowMessage(
      foundation::formatText("%1 Einträge sollen gelesen werden, erlaubt sind aber nur %2!"_tr,
                             {std::to_string(count), std::to_string(maxCount_)}));
  return StatusError;
}

std::int32_t TLoMList::GetOwnerKult() {
  return 16;
}

std::string TLoMList::GetOwnerKultName() {
  return KultName(GetOwnerKult());
}

std::int32_t TLoMList::GetOriginKult() {
  return 17;
}

std::string TLoMList::GetOriginKultName() {
  return KultName(GetOriginKult());
}

std::string TLoMList::GetName() {
  return "(ohne Namen)";
}

std::string TLoMList::GetTypeName() {
  return {};
}

void TLoMList::ShowMessage(const std::string& text) {
  Document().Services().messages.ShowMessage(text);
}

void TLoMList::BeforeChange() {
  // An item size of 0 marks a list of objects, here as in SaveState and RestoreState. Its elements
  // may be named by plain pointers in the kept steps, so the steps go before the elements can.
  if (ItemSize() > 0) {
    Document().RememberBeforeChange(*this);
  } else {
    Document().DiscardHistory();
  }
}

void TLoMList::SaveState(std::vector<std::uint8_t>& out) const {
  if (ItemSize() == 0) {
    return;
  }
  AppendState(out, Count());
  for (std::int32_t i = 0; i < Count(); ++i) {
    const std::uint8_t* record = GetRecord(i);
    out.insert(out.end(), record, record + ItemSize());
  }
}

void TLoMList::RestoreState(TStateReader& in) {
  // Nothing was written for a list of objects, so nothing may be taken from the reader either.
  if (ItemSize() == 0) {
    return;
  }
  std::int32_t count = 0;
  in.Read(&count, sizeof count);
  // Checks the whole need before the old records are dropped: 3 records of 28 bytes ask for 84
  // remaining bytes. The product is formed in size_t so that it is not limited to int32.
  if (count < 0 ||
      static_cast<std::size_t>(count) * static_cast<std::size_t>(ItemSize()) > in.Remaining()) {
    count = 0;
  }
  Clear();
  for (std::int32_t i = 0; i < count; ++i) {
    // Adds a slot without source bytes, which the next line fills in place from the state.
    AddRecord(nullptr);
    in.Read(GetRecord(i), static_cast<std::size_t>(ItemSize()));
  }
}

}  // namespace kestrion::savegame
