/*
 * Loads, saves, dumps and edits the player entries of a saved game. The list hands the stream to
 * one fresh player at a time until a player comes back holding the end marker; saving runs in the
 * same order and puts the marker last. A player takes its four leading numbers and its six-list
 * itself and leaves the fixed-size record to its base class. Name and resources are views into
 * that record at fixed offsets, so the bytes nobody interprets survive a load and save. Cities and
 * parties are not held here but looked up through the document by PlayerIndex1.
 */
#include "savegame/players.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/language.h"
#include "hexfile/file_streams.h"
#include "hexfile/stream_guard.h"
#include "savegame/chunk_table.h"
#include "savegame/document.h"
#include "savegame/object_list.h"
#include "savegame/parties.h"
#include "savegame/places.h"
#include "savegame/vocabulary.h"

namespace kestrion::savegame {

using namespace foundation::literals;

namespace {

// Stands where the next entry's PlayerIndex1 would be, so a player with this index would end the
// list on reading.
constexpr std::int32_t EndMarker = -1;
constexpr std::int32_t NoFaithPlayer = 15;
// One more than the nine players allowed: with nine in the list, the loop still has a pass left to
// read the end marker.
constexpr std::int32_t MaxPlayersRead = 10;
constexpr std::int32_t CityType = 3;

// The groups of the player record as the hex export writes them.
constexpr std::int32_t BlockOffset = 8;
// Values are 4 bytes wide, so the blocks end at 8 + 16 * 42 * 4 = 2696, just where the small
// blocks begin; those end at 2696 + 4 * 10 * 4 = 2856.
constexpr std::int32_t BlockCount = 16;
constexpr std::int32_t BlockValues = 42;
constexpr std::int32_t SmallBlockOffset = 2696;
constexpr std::int32_t SmallBlockCount = 4;
constexpr std::int32_t SmallBlockValues = 10;
constexpr std::int32_t ValueAt2856 = 2856;
constexpr std::int32_t ByteAt2860 = 2860;
constexpr std::int32_t ThreeBytesOffset = 2921;
constexpr std::int32_t ElevenValuesOffset = 2924;
constexpr std::int32_t LastValueOffset = 2999;

// The resource name as the hex export's label: padded with blanks to 9
// characters.
std::string ResourceLabel(std::int32_t resource) {
  std::string label = ResourceTable()[static_cast<std::size_t>(resource)];
  // Only shorter names are resized; a longer one would be cut to 9 characters.
  if (label.size() < 9) {
    label.resize(9, ' ');
  }
  return label;
}

// Keeps ResourceOffset inside the resource table. Resource 5 at round offset 0, for instance,
// would give 2925, which lies in the eleven values behind it.
bool ValidResource(std::int32_t roundOffset, std::int32_t resource) {
  return roundOffset >= -1 && roundOffset <= 1 && resource >= 0 && resource < PlayerResourceCount;
}

// The added 4 makes this round, the middle of the three values, the zero point. Resource 2 for the
// next round: 2861 + 4 + 24 + 4 = 2893. The arguments must have passed ValidResource.
std::int32_t ResourceOffset(std::int32_t roundOffset, std::int32_t resource) {
  return PlayerResourceOffset + 4 + 12 * resource + 4 * roundOffset;
}

}  // namespace

// TPlayer

TPlayer::TPlayer(TLoM& document) : TLoMDataObject(PlayerRecordSize, document) {}

// Defined where TLS_PLR_SixList is a complete type, which the unique_ptr needs to delete it.
TPlayer::~TPlayer() = default;

// On the end marker the other fields and the record keep their former values, so the caller must
// look at PlayerIndex1 before using the player.
Status TPlayer::ReadFromStream(foundation::TStream& stream) {
  hexfile::GuardedStream in(stream);
  if (in.readInt32LE(playerIndex1_) != StatusOk) {
    return in.status();
  }
  if (playerIndex1_ == EndMarker) {
    return StatusOk;
  }
  in.readInt32LE(playerIndex2_);
  in.readInt32LE(kult1_);
  // Only the last of three results is tested, which relies on the guard keeping an earlier
  // failure.
  if (in.readInt32LE(kult2_) != StatusOk) {
    return in.status();
  }
  // A second read reuses the list object, so pointers from SixList() stay valid while its old
  // records go.
  if (sixList_) {
    sixList_->Clear();
  } else {
    sixList_ = std::make_unique<TLS_PLR_SixList>(Document());
  }
  const Status status = sixList_->ReadFromStream(stream);
  if (status != StatusOk) {
    return status;
  }
  return TLoMDataObject::ReadFromStream(stream);
}

Status TPlayer::WriteToStream(foundation::TStream& stream) {
  hexfile::GuardedStream out(stream);
  out.writeInt32LE(playerIndex1_);
  out.writeInt32LE(playerIndex2_);
  out.writeInt32LE(kult1_);
  out.writeInt32LE(kult2_);
  // A zero record count stands in for the missing list; without it, a reader would take the start
  // of the record for the count.
  if (!sixList_) {
    out.writeInt32LE(0);
  }
  // The six-list and the base class write to the stream directly, not through this guard, so its
  // failures must be caught before they start.
  if (out.status() != StatusOk) {
    return out.status();
  }
  if (sixList_) {
    const Status status = sixList_->WriteToStream(stream);
    if (status != StatusOk) {
      return status;
    }
  }
  return TLoMDataObject::WriteToStream(stream);
}

// Values must appear in the order and widths WriteToStream uses, since the text is the same entry
// in hex with comments between.
Status TPlayer::WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) {
  const std::uint8_t* record = std::as_const(*this).Data();
  // Every write is checked: a text cut short must not be reported as written.
  Status status = StatusOk;
  // Keeps the first failure and returns whether all is well so far. The argument is evaluated
  // before the call, so it is the short-circuiting around step that stops further writes.
  auto step = [&status](Status result) {
    if (status == StatusOk) {
      status = result;
    }
    return status == StatusOk;
  };

  // The name is free text from the file, hence CommentSafe before it goes inside a comment.
  if (!step(hex.WriteComment(indent,
                             "*********************** " + hexfile::CommentSafe(GetName()) +
                                 " **************************",
                             1))) {
    return status;
  }
  if (!step(hex.WriteComment(indent, "PlayerIndex Nr. 1:", 0)) ||
      !step(hex.WriteDWord(0, static_cast<std::uint32_t>(playerIndex1_), 1)) ||
      !step(hex.WriteComment(indent, "PlayerIndex Nr. 2:", 0)) ||
      !step(hex.WriteDWord(0, static_cast<std::uint32_t>(playerIndex2_), 1)) ||
      !step(hex.WriteComment(indent, "Kult Nr. 1:       ", 0)) ||
      !step(hex.WriteDWord(0, static_cast<std::uint32_t>(kult1_), 0)) ||
      !step(hex.WriteComment(0, GetOriginKultName(), 1)) ||
      !step(hex.WriteComment(indent, "Kult Nr. 2:       ", 0)) ||
      !step(hex.WriteDWord(0, static_cast<std::uint32_t>(kult2_), 1)) ||
      !step(hex.WriteComment(indent, "Sixlist:          ", 1))) {
    return status;
  }
  // Neither branch uses step's result; the status test below covers both.
  if (sixList_) {
    step(sixList_->WriteHex(indent + 1, hex));
  } else {
    step(hex.WriteDWord(indent + 1, 0, 1));
  }
  if (status != StatusOk) {
    return status;
  }
  if (!step(hex.WriteComment(indent, "/Sixlist:", 0)) ||
      !step(hex.WriteDWord(1, static_cast<std::uint32_t>(Int32At(0)), 0)) ||
      !step(hex.WriteDWord(1, static_cast<std::uint32_t>(Int32At(4)), 1))) {
    return status;
  }
  for (std::int32_t i = 0; i < BlockCount; ++i) {
    if (!step(hex.WriteDWordArray(indent, record + BlockOffset + 4 * BlockValues * i, BlockValues,
                                  1, 1))) {
      return status;
    }
  }
  for (std::int32_t i = 0; i < SmallBlockCount; ++i) {
    if (!step(hex.WriteDWordArray(indent, record + SmallBlockOffset + 4 * SmallBlockValues * i,
                                  SmallBlockValues, 1, 1))) {
      return status;
    }
  }
  if (!step(hex.WriteDWord(indent, static_cast<std::uint32_t>(Int32At(ValueAt2856)), 0)) ||
      !step(hex.WriteByte(indent, record[ByteAt2860], 1))) {
    return status;
  }
  for (std::int32_t r = 0; r < PlayerResourceCount; ++r) {
    if (!step(hex.WriteComment(indent, ResourceLabel(r), 0)) ||
        !step(hex.WriteDWordArray(1, record + PlayerResourceOffset + 12 * r, 3, 1, 1))) {
      return status;
    }
  }
  // The chain stops at the first failure, which status then holds for the return. The name goes
  // out as all 31 raw bytes, including whatever follows its first NUL.
  step(hex.WriteByteArray(indent, record + ThreeBytesOffset, 3, 0, 1)) &&
      step(hex.WriteDWordArray(indent, record + ElevenValuesOffset, 11, 1, 1)) &&
      step(hex.WriteByteArray(indent, record + PlayerNameOffset, PlayerNameFieldSize, 0, 1)) &&
      step(hex.WriteDWord(indent, static_cast<std::uint32_t>(Int32At(LastValueOffset)), 2));
  return status;
}

// Kult1() still gives the stored number for player 15, and saving writes that one.
std::int32_t TPlayer::GetOriginKult() {
  return playerIndex1_ == NoFaithPlayer ? -1 : kult1_;
}

std::int32_t TPlayer::GetOwnerKult() {
  return playerIndex1_ == NoFaithPlayer ? -2 : kult2_;
}

std::string TPlayer::GetName() {
  const auto* field = reinterpret_cast<const char*>(std::as_const(*this).Data() + PlayerNameOffset);
  // The length is bounded because a field read from a file may fill all 31 bytes without a NUL.
  return std::string(field, strnlen(field, PlayerNameFieldSize));
}

void TPlayer::SetName(const std::string& text) {
  if (text == GetName()) {
    return;
  }
  // At most 30 of the 31 bytes are used, so a NUL always remains at the end.
  const std::size_t length = std::min<std::size_t>(text.size(), PlayerNameMaxLength);
  std::uint8_t* field = Data() + PlayerNameOffset;
  // Clearing first leaves no tail of a longer old name: "Bob" over "Alexander" would otherwise
  // read "Bobxander".
  std::memset(field, 0, PlayerNameFieldSize);
  std::memcpy(field, text.data(), length);
  Document().SetModified(true);
}

std::int32_t TPlayer::GetResource(std::int32_t roundOffset, std::int32_t resource) const {
  if (!ValidResource(roundOffset, resource)) {
    return 0;
  }
  return Int32At(ResourceOffset(roundOffset, resource));
}

void TPlayer::SetResource(std::int32_t roundOffset, std::int32_t resource, std::int32_t value) {
  if (!ValidResource(roundOffset, resource)) {
    return;
  }
  SetInt32At(ResourceOffset(roundOffset, resource), value);
  Changed();
}

std::int32_t TPlayer::GetBier(std::int32_t roundOffset) const {
  return GetResource(roundOffset, ResourceBier);
}
void TPlayer::SetBier(std::int32_t roundOffset, std::int32_t value) {
  SetResource(roundOffset, ResourceBier, value);
}
std::int32_t TPlayer::GetRuhm(std::int32_t roundOffset) const {
  return GetResource(roundOffset, ResourceRuhm);
}
void TPlayer::SetRuhm(std::int32_t roundOffset, std::int32_t value) {
  SetResource(roundOffset, ResourceRuhm, value);
}
std::int32_t TPlayer::GetGold(std::int32_t roundOffset) const {
  return GetResource(roundOffset, ResourceGold);
}
void TPlayer::SetGold(std::int32_t roundOffset, std::int32_t value) {
  SetResource(roundOffset, ResourceGold, value);
}
std::int32_t TPlayer::GetKristalle(std::int32_t roundOffset) const {
  return GetResource(roundOffset, ResourceKristalle);
}
void TPlayer::SetKristalle(std::int32_t roundOffset, std::int32_t value) {
  SetResource(roundOffset, ResourceKristalle, value);
}

namespace {

// Objects that are not a TCity are dropped, so the result can be shorter than the input; order is
// kept.
template <class Objects>
std::vector<TCity*> citiesOf(const Objects& objects) {
  std::vector<TCity*> cities;
  cities.reserve(objects.size());
  for (auto* object : objects) {
    if (auto* city = dynamic_cast<TCity*>(object)) {
      cities.push_back(city);
    }
  }
  return cities;
}

}  // namespace

std::optional<std::vector<TCity*>> TPlayer::GetCapitals() {
  const auto objects = Document().Spr().GetPlayerObjects(playerIndex1_, CityType);
  // Counts the objects found, before the cast filters them. Eight pass, nine give the message and
  // no list, which differs from the empty list of a player without cities.
  if (objects.size() > static_cast<std::size_t>(MaxCapitals)) {
    ShowMessage(
        foundation::formatText("Spieler %1 hat %2 Hauptstädte. Vorgang abgebrochen!"_tr,
                               {std::to_string(playerIndex1_), std::to_string(objects.size())}));
    return std::nullopt;
  }
  return citiesOf(objects);
}

std::vector<TCity*> TPlayer::GetCities() {
  return citiesOf(Document().Spr().GetPlayerObjects(playerIndex1_, CityType));
}

std::vector<TParty*> TPlayer::GetParties() {
  const auto found = Document().Spr().GetPlayerParties(playerIndex1_);
  std::vector<TParty*> parties;
  parties.reserve(found.size());
  for (auto* party : found) {
    // The cast is unchecked: GetPlayerParties must yield nothing but TParty objects.
    parties.push_back(static_cast<TParty*>(party));
  }
  return parties;
}

// TLS_PLR

TLS_PLR::TLS_PLR(TLoM& document) : TLoMList(0, document, ChunkTable[ChunkPlayers].Count) {}

Status TLS_PLR::ReadFromStream(foundation::TStream& stream) {
  Clear();
  while (Count() < MaxPlayersRead) {
    auto player = std::make_unique<TPlayer>(Document());
    const Status status = player->ReadFromStream(stream);
    const bool endMarker = player->PlayerIndex1() == EndMarker;
    // A player whose reading failed is still added, so after an error the list can end in a partly
    // read entry. The one that met the marker is discarded.
    if (!endMarker) {
      Add(std::move(player));
    }
    if (status != StatusOk || endMarker) {
      return status;
    }
  }
  // Reached only when ten entries were read without a marker; all ten stay in the list.
  ShowMessage("Fehler: Mehr als 9 Spieler gelesen!"_tr);
  return StatusError;
}

Status TLS_PLR::WriteToStream(foundation::TStream& stream) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    const Status status = GetPlayer(i)->WriteToStream(stream);
    if (status != StatusOk) {
      return status;
    }
  }
  return hexfile::GuardedStream(stream).writeInt32LE(EndMarker);
}

Status TLS_PLR::WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    const Status status = GetPlayer(i)->WriteHex(indent + 1, hex);
    if (status != StatusOk) {
      return status;
    }
  }
  return hex.WriteDWord(indent, static_cast<std::uint32_t>(EndMarker), 2);
}

TPlayer* TLS_PLR::GetPlayer(std::int32_t i) const {
  return ItemAs<TPlayer>(i);
}

// Searches by PlayerIndex1, not by list position; the two need not agree.
TPlayer* TLS_PLR::FindPlayer(std::int32_t number) const {
  for (std::int32_t i = 0; i < Count(); ++i) {
    TPlayer* player = ItemAs<TPlayer>(i);
    if (player->PlayerIndex1() == number) {
      return player;
    }
  }
  return nullptr;
}

}  // namespace kestrion::savegame
