#include "savegame/lom_data.h"

#include <string>

#include "foundation/cp1252.h"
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

// TLoMList

void TLoMList::Changed() {
  Document().SetModified(true);
}

Status TLoMList::ReadCount(foundation::TStream& stream, std::int32_t& count) {
  const Status status = TStreamableODList::ReadCount(stream, count);
  if (status != StatusOk) {
    return status;
  }
  if (count < 0) {
    ShowMessage("Negative Listenanzahl gelesen!");
    return StatusError;
  }
  if (maxCount_ < 0 || maxCount_ >= count) {
    return StatusOk;
  }
  ShowMessage(std::to_string(count) +
              " Einträge sollen gelesen werden, erlaubt sind aber nur "_ansi +
              std::to_string(maxCount_) + "!");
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

}  // namespace kestrion::savegame
