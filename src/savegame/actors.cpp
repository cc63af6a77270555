/*
 * Reads, writes, hex-exports and edits the actors of a saved game and the single fighters that
 * some actor types carry. An actor's type, held in its fixed record, decides which parts follow:
 * an extra record, a mana record, then either a list of fighters or a list of properties, and at
 * the end the artifacts. The three output and input paths keep to this one order, so a change to
 * one needs the same change in the others. An actor with fighters stores the sum of their hits in
 * its own record; a fighter whose hits are edited has its actor recompute that sum through the
 * list that owns it. Setters announce an edit with BeforeChange before touching the state and with
 * Changed after it.
 */
#include "savegame/actors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "foundation/cp1252.h"
#include "foundation/language.h"
#include "hexfile/file_streams.h"
#include "hexfile/stream_guard.h"
#include "savegame/document.h"
#include "savegame/vocabulary.h"

namespace kestrion::savegame {

using namespace foundation::literals;

namespace detail {

// Saturates instead of wrapping: 2147483648 becomes 2147483647, so an oversized hit sum cannot
// turn negative.
std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Returns 0 for an empty group, which also avoids a division by zero. Halves go to the even
// neighbour: sum 5 over 2 gives quotient 2, remainder 1, a tie, and stays 2; sum 7 over 2 gives 3,
// remainder 1, and becomes 4.
std::int32_t RoundedAverage(std::int64_t sum, std::int64_t count) {
  if (count <= 0) {
    return 0;
  }
  // Floor division, then round the remainder half to even.
  std::int64_t quotient = sum / count;
  std::int64_t remainder = sum % count;
  // C++ division truncates toward zero, so a negative sum needs this step to reach the floor: -7
  // over 4 gives -1 remainder -3, which becomes -2 remainder 1. After it the remainder lies in 0
  // to count - 1.
  if (remainder < 0) {
    --quotient;
    remainder += count;
  }
  const std::int64_t twice = 2 * remainder;
  // The oddness test compares with 0 and not with 1, because an odd negative quotient leaves -1.
  if (twice > count || (twice == count && (quotient % 2) != 0)) {
    ++quotient;
  }
  return ClampToInt32(quotient);
}

// A text that fills the field has no terminating zero, so the length is bounded by size and not
// left to strlen.
std::string FixedText(const std::uint8_t* field, std::size_t size) {
  std::size_t length = 0;
  while (length < size && field[length] != 0) {
    ++length;
  }
  return std::string(reinterpret_cast<const char*>(field), length);
}

// Text beyond size bytes is cut off. Text of exactly size bytes is stored without a terminating
// zero, which FixedText accepts.
void SetFixedText(std::uint8_t* field, std::size_t size, const std::string& text) {
  const std::size_t length = std::min(size, text.size());
  // Clearing the whole field first leaves no tail of a longer earlier text behind the new one.
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), length);
}

}  // namespace detail

namespace {

// Keeps the bit pattern for the hex output: -1 becomes FFFFFFFF.
std::uint32_t Bits(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}

// A signed 32-bit value that becomes 0 where a short read leaves bytes out;
// value is set only when the read succeeds.
[[nodiscard]] Status ReadInt32(hexfile::GuardedStream& in, std::int32_t& value) {
  std::int32_t read = 0;
  const Status status = in.readInt32LE(read);
  if (status == StatusOk) {
    value = read;
  }
  return status;
}

// Copies the bytes because they need not be aligned for a 32-bit access.
std::int32_t Int32In(const std::uint8_t* bytes) {
  std::int32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Eight digits plus the terminating zero fill the buffer exactly; 100 gives "00000064".
std::string Hex8(std::int32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", Bits(value));
  return text;
}

}  // namespace

// ---------------------------------------------------------------- TActor

TActor::TActor(TActorList* owner, TLoM& document)
    : TLoMDataObject(ActorRecordSize, document),
      owner_(owner),
      artifacts_(std::make_unique<TArteFaktList>(document)) {}

TActor::~TActor() = default;

// The namespace qualifier is needed here and in the next three methods: the plain name would find
// the member itself, which takes no argument.
bool TActor::HasExtraRecord() const {
  return savegame::HasExtraRecord(ActorType());
}
bool TActor::HasFighters() const {
  return savegame::HasFighters(ActorType());
}
bool TActor::IsHero() const {
  return savegame::IsHero(ActorType());
}
bool TActor::IsMagician() const {
  return savegame::IsMagician(ActorType());
}

// Lets readers work without allocating: an actor with no extras of its own refers to one shared,
// constant instance. A reference obtained that way does not follow a later OwnExtras, so fetch it
// again after a write.
const TActor::TExtras& TActor::Extras() const {
  static const TExtras none;
  return extras_ ? *extras_ : none;
}

// Allocates on first use, so call it for writing and use Extras for reading.
TActor::TExtras& TActor::OwnExtras() {
  if (!extras_) {
    extras_ = std::make_unique<TExtras>();
  }
  return *extras_;
}

// The mana value is the first four bytes of the mana record. There is no type check and no message
// here, unlike GetMana.
std::int32_t TActor::Mana() const {
  return Int32In(Extras().mana.data());
}

// The actor's own record must come first, since its type tells which parts follow in the stream. A
// failure returns at once and leaves the parts read so far in place.
Status TActor::ReadFromStream(foundation::TStream& stream) {
  Status status = TLoMDataObject::ReadFromStream(stream);
  if (status != StatusOk) {
    return status;
  }
  // The type is checked before anything depends on it; GetTypeName also uses it as a table index.
  const std::int32_t type = ActorType();
  if (type < 0 || type >= ActorTypeCount) {
    ShowMessage(
        foundation::formatText("TActor: ungültiger Actortyp %1"_tr, {std::to_string(type)}));
    return StatusError;
  }
  // Zero hits merely sound a beep and reading goes on, whereas negative hits end it with an error.
  if (Hits() == 0) {
    Document().Services().beeper.Beep();
  }
  if (Hits() < 0) {
    ShowMessage("TActor: Trefferzahl < 0"_tr);
    return StatusError;
  }
  // An unexpected marker is reported to the user but does not stop the read.
  if (Marker() != 100) {
    ShowMessage(foundation::formatText("TActor: Achtung: 64h erwartet, aber %1 gelesen"_tr,
                                       {Hex8(Marker())}));
  }
  hexfile::GuardedStream in(stream);
  if (HasExtraRecord()) {
    in.read(OwnExtras().extra.data(), ActorExtraRecordSize);
  }
  if (IsMagician()) {
    in.read(OwnExtras().mana.data(), ActorManaRecordSize);
  }
  if (in.status() != StatusOk) {
    return in.status();
  }
  if (HasFighters()) {
    // Reading a list appends to what it already holds, so an actor that is read again has to empty
    // its list first.
    if (fighters_) {
      fighters_->Clear();
    } else {
      fighters_ = std::make_unique<TSingleActorList>(this, Document());
    }
    status = fighters_->ReadFromStream(stream);
  } else {
    if (properties_) {
      properties_->Clear();
    } else {
      properties_ = std::make_unique<TEigenschaftenList>(this, Document());
    }
    status = properties_->ReadFromStream(stream);
  }
  if (status != StatusOk) {
    return status;
  }
  artifacts_->Clear();
  return artifacts_->ReadFromStream(stream);
}

// Mirrors ReadFromStream part by part. Extras are written through the reading accessor, so an
// actor without its own writes the shared instance's bytes and allocates none.
Status TActor::WriteToStream(foundation::TStream& stream) {
  Status status = TLoMDataObject::WriteToStream(stream);
  if (status != StatusOk) {
    return status;
  }
  hexfile::GuardedStream out(stream);
  if (HasExtraRecord()) {
    out.write(Extras().extra.data(), ActorExtraRecordSize);
  }
  if (IsMagician()) {
    out.write(Extras().mana.data(), ActorManaRecordSize);
  }
  if (out.status() != StatusOk) {
    return out.status();
  }
  if (HasFighters()) {
    // An actor made without reading has no list yet: it stores an empty one.
    if (!fighters_) {
      fighters_ = std::make_unique<TSingleActorList>(this, Document());
    }
    status = fighters_->WriteToStream(stream);
  } else {
    if (!properties_) {
      properties_ = std::make_unique<TEigenschaftenList>(this, Document());
    }
    status = properties_->WriteToStream(stream);
  }
  if (status != StatusOk) {
    return status;
  }
  return artifacts_->WriteToStream(stream);
}

// Two ways of handling errors meet here: failures passed to the collector let the export continue,
// while a failure in the extra record or in the fighter or property list returns at once with that
// status, in place of any collected one.
Status TActor::WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) {
  const std::int32_t n = indent;
  // The caption, the "Typ:" line, the "Mana:" line and the artifacts do not
  // stop the export; a failure among them is reported at the end.
  detail::FirstFailure failure;
  std::string caption = GetTypeName();
  const std::string name = GetName();
  if (!name.empty()) {
    caption += ", " + hexfile::CommentSafe(name);
  }
  failure(hex.WriteComment(n, caption, 1));

  failure(hex.WriteComment(n, "Typ:", 0));
  failure(hex.WriteDWord(0, Bits(ActorType()), 0));
  failure(hex.WriteDWord(1, Bits(Hits()), 0));
  failure(hex.WriteDWord(1, Bits(Marker()), 0));
  failure(hex.WriteComment(1, "Bewegung:", 0));
  failure(hex.WriteDWord(0, Bits(Movement()), 0));
  failure(hex.WriteComment(1, "Level:", 0));
  failure(hex.WriteDWord(0, Bits(Level()), 0));
  // Five values, at offsets 20, 24, 28, 32 and 36; the last one ends the line.
  for (std::int32_t offset = 20; offset <= 36; offset += 4) {
    failure(hex.WriteDWord(1, Bits(Int32At(offset)), offset == 36 ? 1 : 0));
  }

  const TExtras& extras = Extras();
  Status status = StatusOk;
  if (HasExtraRecord()) {
    const auto& extra = extras.extra;
    // The extra record is three 32-bit values at 0, 4 and 8, followed by the name bytes from
    // offset 12, the same place GetName and SetName use.
    status = hex.WriteDWord(n, Bits(Int32In(&extra[0])), 0);
    if (status == StatusOk) {
      status = hex.WriteDWord(1, Bits(Int32In(&extra[4])), 0);
    }
    if (status == StatusOk) {
      status = hex.WriteDWord(1, Bits(Int32In(&extra[8])), 0);
    }
    if (status == StatusOk) {
      status = hex.WriteByteArray(1, &extra[12], ActorNameSize, 0, 1);
    }
    if (status != StatusOk) {
      return status;
    }
  }

  if (IsMagician()) {
    failure(hex.WriteComment(n, "Mana:", 0));
    failure(hex.WriteDWord(0, Bits(Mana()), 0));
    // The mana value at offset 0 is already out; the four values at 4 to 16 complete the line.
    for (std::size_t offset = 4; offset <= 16; offset += 4) {
      failure(hex.WriteDWord(1, Bits(Int32In(&extras.mana[offset])), offset == 16 ? 1 : 0));
    }
  }

  // An actor made without reading has no list yet: it shows an empty one,
  // made here and not kept, since the text of a long list is made on two
  // threads and writing it changes nothing.
  if (HasFighters()) {
    // The temporary list lives until the end of the full expression, so its WriteHex has finished
    // before it is destroyed.
    status = fighters_ ? fighters_->WriteHex(n + 1, hex)
                       : TSingleActorList(this, Document()).WriteHex(n + 1, hex);
  } else {
    status = properties_ ? properties_->WriteHex(n + 1, hex)
                         : TEigenschaftenList(this, Document()).WriteHex(n + 1, hex);
  }
  if (status != StatusOk) {
    return status;
  }
  failure(artifacts_->WriteHex(n + 1, hex));
  failure(hex.WriteNewLines(1));
  return failure.Result();
}

std::string TActor::GetName() {
  if (!IsHero()) {
    return {};
  }
  return detail::FixedText(&Extras().extra[12], ActorNameSize);
}

void TActor::SetName(const std::string& text) {
  if (!IsHero() || text == GetName()) {
    return;
  }
  // Must precede OwnExtras and the write, so that an override still sees the old name.
  BeforeChange();
  detail::SetFixedText(&OwnExtras().extra[12], ActorNameSize, text);
  Changed();
}

// An actor that was not read may hold a type outside the table; it yields an empty name instead of
// an invalid index.
std::string TActor::GetTypeName() {
  const std::int32_t type = ActorType();
  if (type < 0 || type >= ActorTypeCount) {
    return {};
  }
  return ActorTypeTable()[static_cast<std::size_t>(type)].Name;
}

// SetInt32At calls BeforeChange itself, so just the closing Changed is added here.
void TActor::SetField(std::int32_t offset, std::int32_t value) {
  SetInt32At(offset, value);
  Changed();
}

// Negative values are silently ignored, in line with ReadFromStream, which refuses them.
void TActor::SetHits(std::int32_t value) {
  if (value == Hits() || value < 0) {
    return;
  }
  SetField(4, value);
}

// For a group this is the average per fighter, not the stored sum: fighters with 10 and 11 hits
// have Hits 21 and a hit value of 10, as 10.5 rounds to even.
std::int32_t TActor::GetHitValue() const {
  if (HasFighters()) {
    return fighters_ ? fighters_->GetHitAverage() : 0;
  }
  return Hits();
}

void TActor::SetHitValue(std::int32_t value) {
  // The group's stored sum is not set here; it follows from each fighter's SetHits. A value of 10
  // for three fighters ends with a sum of 30.
  if (HasFighters()) {
    if (fighters_) {
      fighters_->SetAllHits(value);
    }
    return;
  }
  SetHits(value);
  Changed();
}

void TActor::SetMovement(std::int32_t value) {
  if (value == Movement() || value < 0) {
    return;
  }
  SetField(12, value);
}

// Unlike hits and movement, a negative level is accepted.
void TActor::SetLevel(std::int32_t value) {
  if (value == Level()) {
    return;
  }
  SetField(16, value);
}

std::int32_t TActor::GetMana() {
  if (!IsMagician()) {
    ShowMessage(foundation::formatText("%1 ist kein Magier!"_tr, {GetName()}));
    return 0;
  }
  return Mana();
}

void TActor::SetMana(std::int32_t value) {
  if (!IsMagician()) {
    ShowMessage(foundation::formatText("%1 ist kein Magier!"_tr, {GetName()}));
    return;
  }
  if (value == Mana()) {
    return;
  }
  BeforeChange();
  // Replaces the first four bytes and keeps the rest of the mana record.
  std::memcpy(OwnExtras().mana.data(), &value, sizeof value);
  Changed();
}

// Called from TSingleActor::SetHits once the fighter holds its new value. It does not call Changed
// on the actor; the fighter reports the edit afterwards.
void TActor::UpdateHitSum() {
  if (!fighters_) {
    return;
  }
  const std::int32_t sum = fighters_->GetHitSum();
  if (sum != Hits()) {
    SetInt32At(4, sum);
  }
}

// Both extra blocks are appended whether or not the actor owns extras, so RestoreState can read
// fixed sizes without a flag. The fighter, property and artifact lists are not added here.
void TActor::SaveState(std::vector<std::uint8_t>& out) const {
  TLoMDataObject::SaveState(out);
  const TExtras& extras = Extras();
  out.insert(out.end(), extras.extra.begin(), extras.extra.end());
  out.insert(out.end(), extras.mana.begin(), extras.mana.end());
}

// Reads in exactly the order SaveState appends. Afterwards the actor owns extras even if it had
// none before.
void TActor::RestoreState(TStateReader& in) {
  TLoMDataObject::RestoreState(in);
  TExtras& extras = OwnExtras();
  in.Read(extras.extra.data(), extras.extra.size());
  in.Read(extras.mana.data(), extras.mana.size());
}

// ---------------------------------------------------------------- TActorList

TActorList::TActorList(TParty* owner, TLoM& document) : TLoMList(0, document, 12), owner_(owner) {}

std::unique_ptr<hexfile::TStreamableObject> TActorList::CreateItem() {
  return std::make_unique<TActor>(this, Document());
}

// The head value sits between the count and the first actor. Reading it as part of the count puts
// it there, because the list reads its count before its elements.
Status TActorList::ReadCount(foundation::TStream& stream, std::int32_t& count) {
  const Status status = TLoMList::ReadCount(stream, count);
  if (status != StatusOk) {
    return status;
  }
  hexfile::GuardedStream in(stream);
  return ReadInt32(in, headValue_);
}

// Writes the count itself instead of calling the base, which would end the line before the head
// value.
Status TActorList::WriteHexCount(std::int32_t indent, hexfile::THexFileStream& hex) {
  const Status status = hex.WriteDWord(indent, Bits(Count()), 0);
  if (status != StatusOk) {
    return status;
  }
  return hex.WriteDWord(1, Bits(headValue_), 1);
}

// Same order as ReadCount. The status of the last write is returned for both.
Status TActorList::WriteCount(foundation::TStream& stream) {
  hexfile::GuardedStream out(stream);
  out.writeInt32LE(Count());
  return out.writeInt32LE(headValue_);
}

// ---------------------------------------------------------------- TSingleActor

TSingleActor::TSingleActor(TSingleActorList* owner, TLoM& document)
    : TLoMDataObject(0, document),
      owner_(owner),
      properties_(std::make_unique<TEigenschaftenList>(this, document)) {}

TSingleActor::~TSingleActor() = default;

// A fighter has no raw record (its data size is 0); its hits are a separate field, so the base
// read is not used.
Status TSingleActor::ReadFromStream(foundation::TStream& stream) {
  hexfile::GuardedStream in(stream);
  if (const Status status = ReadInt32(in, hits_); status != StatusOk) {
    return status;
  }
  if (hits_ < 0) {
    std::int64_t offset = 0;
    if (const Status status = in.position(offset); status != StatusOk) {
      return status;
    }
    // The offset shown is the position after the value, four bytes past its beginning.
    ShowMessage(foundation::formatText("TSingleActor: Trefferzahl < 0 bei Offset %1"_tr,
                                       {std::to_string(offset)}));
    return StatusError;
  }
  return properties_->ReadFromStream(stream);
}

Status TSingleActor::WriteToStream(foundation::TStream& stream) {
  if (const Status status = hexfile::GuardedStream(stream).writeInt32LE(hits_);
      status != StatusOk) {
    return status;
  }
  return properties_->WriteToStream(stream);
}

Status TSingleActor::WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) {
  detail::FirstFailure failure;
  failure(hex.WriteComment(indent, "Treffer:", 0));
  failure(hex.WriteDWord(0, Bits(hits_), 1));
  failure(properties_->WriteHex(indent, hex));
  return failure.Result();
}

std::string TSingleActor::GetTypeName() {
  return "Einzelkämpfer"_ansi;
}

void TSingleActor::SetHits(std::int32_t value) {
  if (value == hits_ || value < 0) {
    return;
  }
  BeforeChange();
  hits_ = value;
  // The sum is taken over the fighters' current hits, so the new value must be stored before this.
  // With 10 and 20, setting the first to 15 turns the actor's 30 into 35. A fighter may lack a
  // list, and a list an actor.
  if (owner_ != nullptr && owner_->Owner() != nullptr) {
    owner_->Owner()->UpdateHitSum();
  }
  Changed();
}

void TSingleActor::SaveState(std::vector<std::uint8_t>& out) const {
  TLoMDataObject::SaveState(out);
  AppendState(out, hits_);
}

// Sets the hits directly, without BeforeChange, Changed or a new sum for the actor.
void TSingleActor::RestoreState(TStateReader& in) {
  TLoMDataObject::RestoreState(in);
  in.Read(&hits_, sizeof hits_);
}

// ---------------------------------------------------------------- TSingleActorList

TSingleActorList::TSingleActorList(TActor* owner, TLoM& document)
    : TLoMList(0, document, 3), owner_(owner) {}

std::unique_ptr<hexfile::TStreamableObject> TSingleActorList::CreateItem() {
  return std::make_unique<TSingleActor>(this, Document());
}

// The tail value follows the fighters even when the list is empty; left unread, it would be taken
// for the start of the artifacts that come next.
Status TSingleActorList::ReadFromStream(foundation::TStream& stream) {
  const Status status = TLoMList::ReadFromStream(stream);
  if (status != StatusOk) {
    return status;
  }
  hexfile::GuardedStream in(stream);
  return ReadInt32(in, tailValue_);
}

Status TSingleActorList::WriteToStream(foundation::TStream& stream) {
  const Status status = TLoMList::WriteToStream(stream);
  if (status != StatusOk) {
    return status;
  }
  return hexfile::GuardedStream(stream).writeInt32LE(tailValue_);
}

Status TSingleActorList::WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) {
  const Status status = TLoMList::WriteHex(indent, hex);
  if (status != StatusOk) {
    return status;
  }
  return hex.WriteDWord(indent, Bits(tailValue_), 1);
}

namespace {

// Adds in 64 bits, since two fighters with 2000000000 hits already exceed the 32-bit range.
std::int64_t FighterHitSum(const TSingleActorList& fighters) {
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i < fighters.Count(); ++i) {
    sum += fighters.Item(i)->Hits();
  }
  return sum;
}

}  // namespace

std::int32_t TSingleActorList::GetHitSum() const {
  return detail::ClampToInt32(FighterHitSum(*this));
}

// Averages the unclamped sum: for those two fighters GetHitSum stops at 2147483647, while the
// average is still 2000000000.
std::int32_t TSingleActorList::GetHitAverage() const {
  return detail::RoundedAverage(FighterHitSum(*this), Count());
}

// Each fighter that changes updates the actor's sum and reports its edit separately: with 5 and 7
// set to 10, the sum goes from 12 to 17 to 20. A negative value changes nothing.
void TSingleActorList::SetAllHits(std::int32_t value) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    Item(i)->SetHits(value);
  }
}

}  // namespace kestrion::savegame
