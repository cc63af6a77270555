/*
 * Loads, stores and exports a party with its actors, and works out hit and movement figures over
 * them. TPartyList adds one trailing number to the general list and creates the parties, which
 * point back to their list. The field order is the stored format, so reading, writing and the hex
 * export must keep the same sequence. The document supplies the version, which decides on the last
 * three bytes, and the players, through which the owner's faith is found.
 */
#include "savegame/parties.h"

#include "foundation/cp1252.h"
#include "foundation/language.h"
#include "hexfile/file_streams.h"
#include "hexfile/stream_guard.h"
#include "savegame/actors.h"
#include "savegame/document.h"
#include "savegame/places.h"
#include "savegame/players.h"

namespace kestrion::savegame {

using namespace foundation::literals;

namespace {

std::uint32_t Bits(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// ---------------------------------------------------------------- TParty

TParty::TParty(TPartyList* owner, TLoM& document)
    : TLoMDataObject(PartyRecordSize, document),
      owner_(owner),
      actors_(std::make_unique<TActorList>(this, document)) {}

TParty::~TParty() = default;

Status TParty::ReadFromStream(foundation::TStream& stream) {
  Status status = TLoMDataObject::ReadFromStream(stream);
  if (status != StatusOk) {
    return status;
  }
  // Actors from an earlier read are dropped, so that reading a party again does not mix old and
  // new ones.
  actors_->Clear();
  status = actors_->ReadFromStream(stream);
  if (status != StatusOk) {
    return status;
  }
  hexfile::GuardedStream in(stream);
  in.read(extra16_.data(), sizeof extra16_);

  // Emptied before the size is known, so a refused or unreadable size leaves AddDataSize at 0 and
  // no old bytes behind.
  addData_.clear();
  std::int32_t size = 0;
  if (in.readInt32LE(size) != StatusOk) {
    return in.status();
  }
  // The limit has to be tested before the conversion to size_t, where -1 would become a huge
  // length. The offset for the message is asked for after the size was read, so it lies behind
  // those four bytes.
  if (size < 0 || size > MaxAddDataSize) {
    std::int64_t offset = 0;
    if (in.position(offset) != StatusOk) {
      return in.status();
    }
    ShowMessage(
        foundation::formatText("%1 ist kein gültiger Wert für TParty.AddDataSize (Offset %2)"_tr,
                               {std::to_string(size), std::to_string(offset)}));
    return StatusError;
  }
  addData_.assign(static_cast<std::size_t>(size), 0);
  if (size > 0) {
    in.read(addData_.data(), addData_.size());
  }
  // These reads are not checked one by one; the status asked of the guard after ExtraWord answers
  // for them together, AddData included.
  in.read(extra120_.data(), sizeof extra120_);
  in.read(extra12_.data(), sizeof extra12_);
  in.readUInt16LE(extraWord_);
  if (in.status() != StatusOk) {
    return in.status();
  }

  // The version matters only once the fields common to both formats are in. Version 92 ends here
  // and 93 has three more bytes; for another version the end of the party is unknown, so the load
  // stops.
  const std::int32_t version = Document().Version();
  if (version == 92) {
    return StatusOk;
  }
  if (version == 93) {
    return in.read(extra93_.data(), extra93_.size());
  }
  ShowMessage(
      foundation::formatText("Kann die Version %1 nicht lesen"_tr, {std::to_string(version)}));
  return StatusError;
}

Status TParty::WriteToStream(foundation::TStream& stream) {
  Status status = TLoMDataObject::WriteToStream(stream);
  if (status != StatusOk) {
    return status;
  }
  status = actors_->WriteToStream(stream);
  if (status != StatusOk) {
    return status;
  }
  hexfile::GuardedStream out(stream);
  out.write(extra16_.data(), sizeof extra16_);
  // The size comes from the vector itself, so the number agrees with the bytes that follow it.
  out.writeInt32LE(AddDataSize());
  if (!addData_.empty()) {
    out.write(addData_.data(), addData_.size());
  }
  out.write(extra120_.data(), sizeof extra120_);
  out.write(extra12_.data(), sizeof extra12_);
  out.writeUInt16LE(extraWord_);
  // In version 92 these bytes must stay out, or a reader would take them for the data that follows
  // the party.
  if (Document().Version() == 93) {
    out.write(extra93_.data(), extra93_.size());
  }
  return out.status();
}

Status TParty::WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) {
  const std::int32_t n = indent;
  // Every part is written; the first failure is reported at the end.
  detail::FirstFailure failure;
  failure(hex.WriteNewLines(1));
  failure(hex.WriteComment(
      n,
      "*************** " + GetOwnerKultName() + ": Party " + CommentCaption() + " ****************",
      1));
  failure(TLoMDataObject::WriteHex(n, hex));
  failure(actors_->WriteHex(n, hex));
  failure(hex.WriteDWordArray(n, extra16_.data(), 4, 1, 1));
  failure(hex.WriteComment(n, "Count:", 0));
  failure(hex.WriteDWord(0, Bits(AddDataSize()), 0));
  failure(hex.WriteByteArray(1, addData_.data(), AddDataSize(), 0, 1));
  failure(hex.WriteDWordArray(n, extra120_.data(), 30, 1, 1));
  failure(hex.WriteDWordArray(n, extra12_.data(), 3, 1, 0));
  failure(hex.WriteWord(1, extraWord_, 0));
  if (Document().Version() == 93) {
    failure(hex.WriteByteArray(1, extra93_.data(), 3, 0, 0));
  }
  failure(hex.WriteNewLines(1));
  return failure.Result();
}

std::int32_t TParty::GetOwnerKult() {
  TPlayer* player = Document().Plr().FindPlayer(OwnerPlayer());
  return player != nullptr ? player->GetOwnerKult() : -2;
}

std::string TParty::GetCaption() {
  if (actors_->Count() == 0) {
    return "Leere Party";
  }
  for (std::int32_t i = 0; i < actors_->Count(); ++i) {
    TActor* actor = actors_->Item(i);
    if (actor->IsHero()) {
      return actor->GetName();
    }
  }
  return "(ohne Held)";
}

// The hero search is repeated here instead of translating whatever GetCaption returns, because a
// hero's name that matches a translatable text would then be changed. Past the loop there is no
// hero, so GetCaption can only give a fixed caption.
std::string TParty::GetShownCaption() {
  for (std::int32_t i = 0; i < actors_->Count(); ++i) {
    TActor* actor = actors_->Item(i);
    if (actor->IsHero()) {
      return actor->GetName();
    }
  }
  return foundation::translate(GetCaption());
}

std::string TParty::CommentCaption() {
  // Only a hero's name comes from the saved game; the two fixed captions are
  // the program's own.
  for (std::int32_t i = 0; i < actors_->Count(); ++i) {
    TActor* actor = actors_->Item(i);
    if (actor->IsHero()) {
      return hexfile::CommentSafe(actor->GetName());
    }
  }
  return GetCaption();
}

// Values of 2 and 3 sum to 5, and 2.5 rounds to the even 2; values of 3 and 4 give 3.5 and so 4.
std::int32_t TParty::GetHitAverage() const {
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i < actors_->Count(); ++i) {
    sum += actors_->Item(i)->GetHitValue();
  }
  return detail::RoundedAverage(sum, actors_->Count());
}

void TParty::SetAllHitValues(std::int32_t value) {
  for (std::int32_t i = 0; i < actors_->Count(); ++i) {
    actors_->Item(i)->SetHitValue(value);
  }
}

// Adds Hits, not the GetHitValue used for the average. Two actors with 2000000000 each make
// 4000000000, which fits the 64-bit sum and is then cut to 2147483647.
std::int32_t TParty::GetHitSum() const {
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i < actors_->Count(); ++i) {
    sum += actors_->Item(i)->Hits();
  }
  return detail::ClampToInt32(sum);
}

std::int32_t TParty::GetMoveAverage() const {
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i < actors_->Count(); ++i) {
    sum += actors_->Item(i)->Movement();
  }
  return detail::RoundedAverage(sum, actors_->Count());
}

void TParty::SetAllMovement(std::int32_t value) {
  for (std::int32_t i = 0; i < actors_->Count(); ++i) {
    actors_->Item(i)->SetMovement(value);
  }
}

// ---------------------------------------------------------------- TPartyList

TPartyList::TPartyList(TPartyContainer* owner, TLoM& document)
    : TLoMList(0, document, 1), owner_(owner) {}

std::unique_ptr<hexfile::TStreamableObject> TPartyList::CreateItem() {
  return std::make_unique<TParty>(this, Document());
}

// The number stands directly behind the party, so it can only be found when the list was read
// completely; otherwise the old value stays.
Status TPartyList::ReadFromStream(foundation::TStream& stream) {
  const Status status = TLoMList::ReadFromStream(stream);
  if (status != StatusOk) {
    return status;
  }
  return hexfile::GuardedStream(stream).readInt32LE(newUnitExperience_);
}

Status TPartyList::WriteToStream(foundation::TStream& stream) {
  const Status status = TLoMList::WriteToStream(stream);
  if (status != StatusOk) {
    return status;
  }
  return hexfile::GuardedStream(stream).writeInt32LE(newUnitExperience_);
}

Status TPartyList::WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) {
  detail::FirstFailure failure;
  failure(TLoMList::WriteHex(indent, hex));
  failure(hex.WriteComment(indent, "Erfahrung für neue Einheiten:"_ansi, 0));
  failure(hex.WriteDWord(0, Bits(newUnitExperience_), 1));
  return failure.Result();
}

}  // namespace kestrion::savegame
