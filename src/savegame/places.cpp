/*
 * Loads, stores and exports the places of the map. TPartyContainer fixes the general sequence of
 * header, data record and party part, and calls the party part through virtual methods, which
 * TCity overrides to put its facilities and extra numbers in front of the party list. Open terrain
 * and type 7 have no header and replace the whole sequence. Reading starts behind the type code,
 * which the constructor receives, while writing puts that code out first.
 */
#include "savegame/places.h"

#include <utility>

#include "foundation/cp1252.h"
#include "foundation/language.h"
#include "hexfile/file_streams.h"
#include "hexfile/stream_guard.h"
#include "savegame/actors.h"
#include "savegame/document.h"
#include "savegame/parties.h"
#include "savegame/players.h"

namespace kestrion::savegame {

using namespace foundation::literals;

namespace {

std::uint32_t Bits(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}

inline constexpr std::int32_t HutRecordSize = 20;
inline constexpr std::int32_t BuildingRecordSize = 80;
inline constexpr std::int32_t CityRecordSize = 64;
// 68 bytes are 17 int32. The facility export divides by 4 to get this count, and the type 7 export
// splits it into 9 and 8.
inline constexpr std::int32_t FacilityRecordSize = 68;
inline constexpr std::int32_t SevenRecordSize = 68;
// The name fills bytes 8 to 35 (8 + 28 = 36), directly before CityLevel at 36.
inline constexpr std::int32_t CityNameOffset = 8;

}  // namespace

// ---------------------------------------------------------------- TPartyContainer

TPartyContainer::TPartyContainer(std::int32_t typeCode, std::int32_t dataSize, TLoM& document)
    : TLoMDataObject(dataSize, document),
      parties_(std::make_unique<TPartyList>(this, document)),
      typeCode_(typeCode) {}

TPartyContainer::~TPartyContainer() = default;

// The type code must already have been taken from the stream. It is not compared with the copy in
// the header, so a file in which the two differ still loads.
Status TPartyContainer::ReadFromStream(foundation::TStream& stream) {
  if (const Status status = hexfile::GuardedStream(stream).read(header_.data(), sizeof header_);
      status != StatusOk) {
    return status;
  }
  const Status status = TLoMDataObject::ReadFromStream(stream);
  if (status != StatusOk) {
    return status;
  }
  return ReadParties(stream);
}

// The status after the header also covers the type code written just before it, so one test is
// enough for both.
Status TPartyContainer::WriteToStream(foundation::TStream& stream) {
  hexfile::GuardedStream out(stream);
  out.writeInt32LE(typeCode_);
  if (out.write(header_.data(), sizeof header_) != StatusOk) {
    return out.status();
  }
  const Status status = TLoMDataObject::WriteToStream(stream);
  if (status != StatusOk) {
    return status;
  }
  return WriteParties(stream);
}

Status TPartyContainer::WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) {
  const std::int32_t n = indent;
  detail::FirstFailure failure;
  failure(hex.WriteNewLines(1));
  failure(hex.WriteDWord(n, Bits(typeCode_), 0));
  failure(WriteBanner(n, hex));
  failure(hex.WriteDWordArray(n + 1, header_.data(), 5, 1, 1));
  failure(TLoMDataObject::WriteHex(n + 1, hex));
  failure(WriteHexParties(n + 1, hex));
  failure(hex.WriteNewLines(1));
  return failure.Result();
}

// Apart from cities, places have names chosen by the program from their kind, with nothing stored
// to change. TCity overrides this.
void TPartyContainer::SetName(const std::string& /*text*/) {}

std::string TPartyContainer::GetShownName() {
  return foundation::translate(GetName());
}

// The header and the party list are not added here. RestoreState has to take the parts in the same
// order.
void TPartyContainer::SaveState(std::vector<std::uint8_t>& out) const {
  TLoMDataObject::SaveState(out);
  AppendState(out, typeCode_);
}

void TPartyContainer::RestoreState(TStateReader& in) {
  TLoMDataObject::RestoreState(in);
  in.Read(&typeCode_, sizeof typeCode_);
}

Status TPartyContainer::ReadParties(foundation::TStream& stream) {
  parties_->Clear();
  return parties_->ReadFromStream(stream);
}

Status TPartyContainer::WriteHexParties(std::int32_t indent, hexfile::THexFileStream& hex) {
  return parties_->WriteHex(indent, hex);
}

Status TPartyContainer::WriteParties(foundation::TStream& stream) {
  return parties_->WriteToStream(stream);
}

// The list holds at most one party, so index 0 is the only one to look at. The writers of open
// terrain depend on null for an empty list.
TParty* TPartyContainer::FirstParty() const {
  return parties_->Count() > 0 ? parties_->Item(0) : nullptr;
}

// Uses BannerName rather than GetName, because a city name from the saved game could contain
// characters that upset the comment around it.
Status TPartyContainer::WriteBanner(std::int32_t indent, hexfile::THexFileStream& hex) {
  return hex.WriteComment(indent,
                          "******************** " + GetOwnerKultName() + ": " + GetTypeName() +
                              " " + BannerName() + ", " + GetOriginKultName() +
                              " ******************",
                          1);
}

// ---------------------------------------------------------------- TOpenAir

TOpenAir::TOpenAir(TLoM& document, std::int32_t typeCode)
    : TPartyContainer(typeCode, 0, document) {}

// Open terrain stores a bare party, so the list's own reading, which expects a count and
// NewUnitExperience, is bypassed. The party is read outside the list and joins it only on success;
// a failure leaves the list empty.
Status TOpenAir::ReadFromStream(foundation::TStream& stream) {
  parties_->Clear();
  auto party = std::make_unique<TParty>(parties_.get(), Document());
  const Status status = party->ReadFromStream(stream);
  if (status == StatusOk) {
    // Has to come before the move, after which party no longer points to anything.
    storedType_ = party->GetTypeIndex();
    parties_->Add(std::move(party));
  }
  return status;
}

Status TOpenAir::WriteToStream(foundation::TStream& stream) {
  TParty* party = FirstParty();
  if (party == nullptr) {
    // Open terrain always stores exactly one party; without one there is
    // nothing that could be read back.
    return StatusError;
  }
  if (const Status status = hexfile::GuardedStream(stream).writeInt32LE(TypeCode());
      status != StatusOk) {
    return status;
  }
  return party->WriteToStream(stream);
}

Status TOpenAir::WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) {
  const std::int32_t n = indent;
  detail::FirstFailure failure;
  failure(hex.WriteNewLines(1));
  failure(hex.WriteDWord(n, Bits(TypeCode()), 0));
  failure(WriteBanner(n, hex));
  if (TParty* party = FirstParty()) {
    failure(party->WriteHex(n + 1, hex));
  } else {
    // The type code and the banner are already out at this point; the error tells the caller that
    // the export is incomplete.
    failure(StatusError);
  }
  return failure.Result();
}

std::string TOpenAir::GetName() {
  return "offenes Gelände"_ansi;
}

// ---------------------------------------------------------------- THuette

THuette::THuette(TLoM& document, std::int32_t typeCode)
    : TPartyContainer(typeCode, HutRecordSize, document) {
  // Makes a new hut agree with its type code before anything is read; reading replaces the whole
  // header.
  header_[0] = typeCode;
}

std::string THuette::GetName() {
  return HutKind() == 30 ? "großer Tempel"_ansi : "Hütte"_ansi;
}

// ---------------------------------------------------------------- TGebaeude

TGebaeude::TGebaeude(TLoM& document, std::int32_t typeCode)
    : TPartyContainer(typeCode, BuildingRecordSize, document) {
  header_[0] = typeCode;
}

std::string TGebaeude::GetName() {
  switch (BuildingKind()) {
    case 9:
      return "Magierturm";
    case 10:
      return "Kaserne";
    case 12:
      return "Diebesgilde";
    case 14:
      return "Bibliothek";
    default:
      return "unbekanntes Gebäude"_ansi;
  }
}

// ---------------------------------------------------------------- TCityEinrichtung

TCityEinrichtung::TCityEinrichtung(TCity* owner, std::uint8_t facilityIndex, TLoM& document)
    : TLoMDataObject(FacilityRecordSize, document), owner_(owner), facilityIndex_(facilityIndex) {}

Status TCityEinrichtung::WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) {
  std::string caption = GetTypeName();
  // Pads short captions so that the numbers line up: "Markt" gets 4 blanks, "Magistrat" already
  // has 9 characters.
  if (caption.size() < 9) {
    caption.append(9 - caption.size(), ' ');
  }
  // The export below takes 68 bytes from the record, so another size is refused before anything is
  // written.
  if (DataSize() != FacilityRecordSize) {
    return StatusError;
  }
  const Status status = hex.WriteComment(indent, caption, 0);
  const Status values =
      hex.WriteDWordArray(1, std::as_const(*this).Data(), FacilityRecordSize / 4, 1, 1);
  // The numbers are written even if the caption failed, but the caption's failure is the one
  // reported.
  return status != StatusOk ? status : values;
}

// The kind of a facility is not read from its record; it follows from its position in the city.
// TCity uses 0 to 9, so the default serves only a facility made with another index.
std::string TCityEinrichtung::GetTypeName() {
  switch (facilityIndex_) {
    case 0:
    case 6:
    case 7:
    case 8:
    case 9:
      return "Unbekannt";
    case 1:
      return "Festung";
    case 2:
      return "Magistrat";
    case 3:
      return "Tempel";
    case 4:
      return "Taverne";
    case 5:
      return "Markt";
    default:
      return "unbekannter Einrichtungsindex";
  }
}

void TCityEinrichtung::SetNovizen(std::int32_t value) {
  // Leaving early for an equal value keeps the document from being marked modified without a
  // change.
  if (value == Novizen() || value < 0) {
    return;
  }
  SetInt32At(28, value);
  Changed();
}

// ---------------------------------------------------------------- TCity

TCity::TCity(TLoM& document, std::int32_t typeCode)
    : TPartyContainer(typeCode, CityRecordSize, document) {
  header_[0] = typeCode;
  // The position in the array becomes the facility index, and the records are read and written in
  // this same order.
  for (int i = 0; i < FacilityCount; ++i) {
    facilities_[static_cast<std::size_t>(i)] =
        std::make_unique<TCityEinrichtung>(this, static_cast<std::uint8_t>(i), document);
  }
}

TCity::~TCity() = default;

// OwnerPlayer is a player's number, not a faith, so the player is looked up at each call and a
// change to that player shows without touching the city.
std::int32_t TCity::GetOwnerKult() {
  TPlayer* player = Document().Plr().FindPlayer(OwnerPlayer());
  return player != nullptr ? player->GetOwnerKult() : -2;
}

std::string TCity::GetName() {
  return detail::FixedText(std::as_const(*this).Data() + CityNameOffset, NameSize);
}

void TCity::SetName(const std::string& text) {
  if (text == GetName()) {
    return;
  }
  // NameSize bounds the write to the name field, so a longer text cannot run into CityLevel behind
  // it.
  detail::SetFixedText(Data() + CityNameOffset, NameSize, text);
  Changed();
}

std::string TCity::BannerName() {
  return hexfile::CommentSafe(GetName());
}

// Runs after the city record was read. The facilities take 10 x 68 = 680 bytes and CityExtra28
// another 28, so the party list starts 708 bytes further on.
Status TCity::ReadParties(foundation::TStream& stream) {
  for (auto& facility : facilities_) {
    const Status status = facility->ReadFromStream(stream);
    if (status != StatusOk) {
      return status;
    }
  }
  if (const Status status =
          hexfile::GuardedStream(stream).read(cityExtra28_.data(), sizeof cityExtra28_);
      status != StatusOk) {
    return status;
  }
  return TPartyContainer::ReadParties(stream);
}

// Must mirror ReadParties step by step, since nothing in the stored form marks where one part
// ends.
Status TCity::WriteParties(foundation::TStream& stream) {
  for (auto& facility : facilities_) {
    const Status status = facility->WriteToStream(stream);
    if (status != StatusOk) {
      return status;
    }
  }
  if (const Status status =
          hexfile::GuardedStream(stream).write(cityExtra28_.data(), sizeof cityExtra28_);
      status != StatusOk) {
    return status;
  }
  return TPartyContainer::WriteParties(stream);
}

// A failing facility ends this part at once, whereas the steps after the loop are all tried and
// the first failure among them is returned.
Status TCity::WriteHexParties(std::int32_t indent, hexfile::THexFileStream& hex) {
  for (auto& facility : facilities_) {
    const Status status = facility->WriteHex(indent, hex);
    if (status != StatusOk) {
      return status;
    }
  }
  detail::FirstFailure failure;
  // The seven numbers go out as two blocks, the first six and then the last one.
  failure(hex.WriteDWordArray(indent, cityExtra28_.data(), 6, 1, 1));
  failure(hex.WriteDWordArray(indent, &cityExtra28_[6], 1, 1, 1));
  failure(TPartyContainer::WriteHexParties(indent, hex));
  return failure.Result();
}

// ---------------------------------------------------------------- TSeven

TSeven::TSeven(TLoM& document, std::int32_t typeCode)
    : TPartyContainer(typeCode, SevenRecordSize, document) {
  // Type 7 has no stored header, so the copy of the type code goes into the start of the record
  // instead.
  InitInt32At(0, typeCode);
}

// Calls the record's reading directly, past TPartyContainer, because neither a header nor a party
// list is stored for this type.
Status TSeven::ReadFromStream(foundation::TStream& stream) {
  return TLoMDataObject::ReadFromStream(stream);
}

Status TSeven::WriteToStream(foundation::TStream& stream) {
  if (const Status status = hexfile::GuardedStream(stream).writeInt32LE(TypeCode());
      status != StatusOk) {
    return status;
  }
  return TLoMDataObject::WriteToStream(stream);
}

Status TSeven::WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) {
  const std::int32_t n = indent;
  detail::FirstFailure failure;
  if (DataSize() != SevenRecordSize) {
    return StatusError;
  }
  failure(hex.WriteNewLines(1));
  failure(hex.WriteDWord(n, Bits(TypeCode()), 0));
  // The banner of a type 7 place stands at indent 1, whatever the place's.
  failure(WriteBanner(1, hex));
  const std::uint8_t* record = std::as_const(*this).Data();
  // 9 numbers take 36 bytes, so the second block starts at offset 36 and its 8 numbers end at 68,
  // the full record.
  failure(hex.WriteDWordArray(n + 1, record, 9, 1, 1));
  failure(hex.WriteDWordArray(n + 1, record + 36, 8, 1, 1));
  failure(hex.WriteNewLines(1));
  return failure.Result();
}

std::string TSeven::GetName() {
  return "unbekannt (TSeven)";
}

}  // namespace kestrion::savegame
