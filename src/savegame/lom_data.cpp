#include "savegame/lom_data.h"

#include <string>

#include "foundation/cp1252.h"
#include "savegame/document.h"

namespace kestrion::savegame {

using namespace foundation::literals;

namespace {

// The faith names by code; replaced by the shared vocabulary table.
std::string KultNameOf(std::int32_t code) {
  struct Row {
    std::int32_t code;
    const char* name;
  };
  static const Row rows[] = {{0, "Leben"},
                             {1, "Tod"},
                             {2, "Ordnung"},
                             {3, "Chaos"},
                             {4, "Feuer"},
                             {5, "Wasser"},
                             {6, "Erde"},
                             {7, "Luft"},
                             {15, "Kult 15??"},
                             {16, "(GetOwnerKult noch nicht implementiert)"},
                             {17, "(GetOriginKult noch nicht implementiert)"},
                             {-1, "(ohne Kult)"},
                             {-2, "(ohne Besitzer)"}};
  for (const Row& row : rows) {
    if (row.code == code) {
      return row.name;
    }
  }
  return {};
}

}  // namespace

// TLoMDataObject

void TLoMDataObject::Changed() {
  Document().SetModified(true);
}

std::int32_t TLoMDataObject::GetOwnerKult() {
  return 16;
}

std::string TLoMDataObject::GetOwnerKultName() {
  return KultNameOf(GetOwnerKult());
}

std::int32_t TLoMDataObject::GetOriginKult() {
  return 17;
}

std::string TLoMDataObject::GetOriginKultName() {
  return KultNameOf(GetOriginKult());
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
  return KultNameOf(GetOwnerKult());
}

std::int32_t TLoMList::GetOriginKult() {
  return 17;
}

std::string TLoMList::GetOriginKultName() {
  return KultNameOf(GetOriginKult());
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
