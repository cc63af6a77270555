/*
 * Reads and writes the places of a saved game and answers questions about one player's places and
 * parties. Reading takes a count, then for each place a type code that selects the class, which
 * reads the rest itself; a finished place goes into the list and then to the tracker, if there is
 * one. Writing runs through one loop that gets its places either from the finished list or, while
 * the load is still running, from the tracker. The player functions walk the list anew on each
 * call and keep no index.
 */
#include "savegame/object_list.h"

#include "foundation/cp1252.h"
#include "foundation/language.h"
#include "hexfile/file_streams.h"
#include "hexfile/stream_guard.h"
#include "savegame/actors.h"
#include "savegame/document.h"
#include "savegame/load_tracker.h"
#include "savegame/parties.h"
#include "savegame/places.h"

namespace kestrion::savegame {

using namespace foundation::literals;

namespace {

/// The progress step of the object list: the dialog is asked before every
/// 12th place only, so that processing window messages does not dominate.
class PlaceProgress {
 public:
  explicit PlaceProgress(foundation::TStream& stream) : progress_(hexfile::ProgressOf(stream)) {}

  /// True when the user cancelled. done: places counted from 1; total > 0.
  bool Step(std::int64_t done, std::int64_t total) {
    if (progress_ == nullptr) {
      return false;
    }
    // The counter lets 11 calls pass and asks on the 12th, then starts again. At place 12 of 200
    // the dialog gets 1200 / 200 = 6 percent. As done never exceeds total, the value stays within
    // 100 and fits the byte.
    if (counter_ <= 10) {
      ++counter_;
      return false;
    }
    counter_ = 0;
    const std::int32_t percent = detail::RoundedAverage(done * 100, total);
    return progress_->SetProgress(static_cast<std::uint8_t>(percent));
  }

 private:
  foundation::IProgress* progress_;
  int counter_ = 0;
};

}  // namespace

TLS_SPR::TLS_SPR(TLoM& document) : TLoMList(0, document, MaxPlaceCount) {}

TPartyContainer* TLS_SPR::Item(std::int32_t index) const {
  return ItemAs<TPartyContainer>(index);
}

// Takes the code already read from the stream and gives an empty place of the matching class,
// still to be read. A code without a case gives null, which ends the reading of the file, so a new
// kind of place needs its case here.
std::unique_ptr<TPartyContainer> TLS_SPR::CreatePlace(std::int32_t typeCode, TLoM& document) {
  switch (typeCode) {
    case OpenAirCode:
      return std::make_unique<TOpenAir>(document, typeCode);
    case HutCode:
      return std::make_unique<THuette>(document, typeCode);
    case BuildingCode:
      return std::make_unique<TGebaeude>(document, typeCode);
    case CityCode:
      return std::make_unique<TCity>(document, typeCode);
    case SevenCode:
      return std::make_unique<TSeven>(document, typeCode);
    default:
      return nullptr;
  }
}

Status TLS_SPR::ReadFromStream(foundation::TStream& stream) {
  return ReadFromStream(stream, nullptr);
}

Status TLS_SPR::ReadFromStream(foundation::TStream& stream, LoadTracker* tracker) {
  PlaceProgress progress(stream);
  hexfile::GuardedStream in(stream);
  std::int32_t count = 0;
  if (in.readInt32LE(count) != StatusOk) {
    return in.status();
  }
  // An empty object list is an error here, unlike in TLoMList::ReadCount, which accepts 0.
  if (count <= 0) {
    return StatusError;
  }
  if (count > MaxCount()) {
    ShowMessage(
        foundation::formatText("%1 Einträge sollen gelesen werden, erlaubt sind aber nur %2!"_tr,
                               {std::to_string(count), std::to_string(MaxCount())}));
    return StatusError;
  }
  // Announced only after both checks, because the tracker reserves room for this count and the
  // writer puts it into its output at once.
  if (tracker != nullptr) {
    tracker->PlacesAnnounced(count);
  }
  for (std::int32_t k = 1; k <= count; ++k) {
    if (progress.Step(k, count)) {
      return StatusCancelled;
    }
    std::int32_t typeCode = 0;
    if (in.readInt32LE(typeCode) != StatusOk) {
      return in.status();
    }
    std::unique_ptr<TPartyContainer> place = CreatePlace(typeCode, Document());
    if (!place) {
      std::int64_t position = 0;
      if (in.position(position) != StatusOk) {
        return in.status();
      }
      // The four bytes of the type code are already consumed, so the code itself began 4 bytes
      // earlier: at position 1204 the message names 1200.
      ShowMessage(foundation::formatText("Unbekannter Objekttyp in LS_SPR_ an Position %1"_tr,
                                         {std::to_string(position - 4)}));
      return StatusError;
    }
    const Status status = place->ReadFromStream(stream);
    // A place that failed to read is still held by the unique_ptr alone and goes with it; neither
    // the list nor the tracker ever sees it.
    if (status != StatusOk) {
      return status;
    }
    // Taken before the move, which leaves place empty. The tracker hears of the place only once it
    // is fully read and added, since the writer may use it from that moment on while this loop
    // goes on to the next.
    TPartyContainer* const read = place.get();
    Add(std::move(place));
    if (tracker != nullptr) {
      tracker->PlaceRead(read);
    }
  }
  return StatusOk;
}

Status TLS_SPR::WriteToStream(foundation::TStream& stream) {
  if (const Status status = WriteCount(stream); status != StatusOk) {
    return status;
  }
  return WritePlaces(stream, Count(), [this](std::int32_t j) { return Item(j); });
}

Status TLS_SPR::WriteBehindLoad(foundation::TStream& stream, LoadTracker& load) {
  // A successful read added exactly the places it announced, so the count is
  // the one WriteCount writes once the list is read.
  const std::int32_t count = load.WaitForPlaceCount();
  if (count < 0) {
    return StatusError;
  }
  if (const Status status = hexfile::GuardedStream(stream).writeInt32LE(count);
      status != StatusOk) {
    return status;
  }
  // Each call may block until the load has added place j. If the load is abandoned meanwhile, the
  // null it returns makes WritePlaces stop with StatusError.
  return WritePlaces(stream, count, [&load](std::int32_t j) { return load.WaitForPlace(j); });
}

// Shared by both ways of writing, so they give the places in the same order and form. placeAt(j)
// is called once per place, in rising order from 0, and may wait; null means that no further place
// will come.
template <class PlaceAt>
Status TLS_SPR::WritePlaces(foundation::TStream& stream, std::int32_t count, PlaceAt placeAt) {
  PlaceProgress progress(stream);
  for (std::int32_t j = 0; j < count; ++j) {
    if (progress.Step(j + 1, count)) {
      return StatusCancelled;
    }
    TPartyContainer* const place = placeAt(j);
    if (place == nullptr) {
      return StatusError;
    }
    if (const Status status = place->WriteToStream(stream); status != StatusOk) {
      return status;
    }
  }
  return StatusOk;
}

std::vector<TPartyContainer*> TLS_SPR::GetPlayerObjects(std::int32_t player,
                                                        std::int32_t type) const {
  std::vector<TPartyContainer*> result;
  for (std::int32_t i = 0; i < Count(); ++i) {
    TPartyContainer* place = Item(i);
    // The owner number lies at offset 40 of the data record; a record too
    // short to hold it belongs to nobody.
    if (place->TypeCode() == type && place->DataSize() >= 44 && place->Int32At(40) == player) {
      result.push_back(place);
    }
  }
  return result;
}

// Goes by the owner of each party, not of the place, so a player's parties standing in another
// player's city are found too. The pointers still belong to the party lists and hold only as long
// as those keep their elements.
std::vector<TParty*> TLS_SPR::GetPlayerParties(std::int32_t player) const {
  std::vector<TParty*> result;
  for (std::int32_t i = 0; i < Count(); ++i) {
    const TPartyList& parties = Item(i)->Parties();
    for (std::int32_t j = 0; j < parties.Count(); ++j) {
      TParty* party = parties.Item(j);
      if (party->OwnerPlayer() == player) {
        result.push_back(party);
      }
    }
  }
  return result;
}

// An average of party averages, in which each party counts the same whatever its size: parties
// averaging 10 and 30 give 20, even if the second has many more members.
std::int32_t TLS_SPR::GetPlayerHitAverage(std::int32_t player) const {
  const std::vector<TParty*> parties = GetPlayerParties(player);
  std::int64_t sum = 0;
  for (const TParty* party : parties) {
    sum += party->GetHitAverage();
  }
  return detail::RoundedAverage(sum, static_cast<std::int64_t>(parties.size()));
}

void TLS_SPR::SetPlayerHitValues(std::int32_t player, std::int32_t value) {
  // Compares with the average, not with the single values: parties averaging 40 and 60 keep their
  // values when 50 is set. Otherwise all of the player's parties get the same value.
  if (value == GetPlayerHitAverage(player)) {
    return;
  }
  for (TParty* party : GetPlayerParties(player)) {
    party->SetAllHitValues(value);
  }
  Changed();
}

std::int32_t TLS_SPR::GetPlayerHitSum(std::int32_t player) const {
  // Added up in 64 bits and brought into the int32 range only at the end, so a large total cannot
  // wrap on the way.
  std::int64_t sum = 0;
  for (const TParty* party : GetPlayerParties(player)) {
    sum += party->GetHitSum();
  }
  return detail::ClampToInt32(sum);
}

std::int32_t TLS_SPR::GetPlayerMoveAverage(std::int32_t player) const {
  const std::vector<TParty*> parties = GetPlayerParties(player);
  std::int64_t sum = 0;
  for (const TParty* party : parties) {
    sum += party->GetMoveAverage();
  }
  return detail::RoundedAverage(sum, static_cast<std::int64_t>(parties.size()));
}

void TLS_SPR::SetPlayerMovement(std::int32_t player, std::int32_t value) {
  // The same rule as for the hit values: a value equal to the current average changes nothing and
  // does not mark the document modified.
  if (value == GetPlayerMoveAverage(player)) {
    return;
  }
  for (TParty* party : GetPlayerParties(player)) {
    party->SetAllMovement(value);
  }
  Changed();
}

}  // namespace kestrion::savegame
