#pragma once
// The object list chunk "LS_SPR_": every place of the game map (places.h)
// and, through the places, every party, actor and fighter.
//
// Stored form after the chunk tag (little-endian): a count (int32, 1..10000),
// then count times the object type code (int32: 0, 1, 2, 3 or 7) followed by
// the place's stored form. The list owns its places, in file order.
//
// The look-ups hand out plain pointers to objects the list keeps owning; they
// stay valid until the list is cleared or re-read.

#include <cstdint>
#include <memory>
#include <vector>

#include "savegame/lom_data.h"

namespace kestrion::savegame {

class TParty;
class TPartyContainer;
class LoadTracker;

/// The largest number of places a saved game may hold.
inline constexpr std::int32_t MaxPlaceCount = 10000;

class TLS_SPR : public TLoMList {
 public:
  explicit TLS_SPR(TLoM& document);

  /// Reads the count and the places, appending them. A count of 0 or less
  /// gives StatusError without a message; a count above 10000 and an unknown
  /// type code are refused with their messages. Reports progress before every
  /// 12th place when the stream carries a progress dialog; Cancel gives
  /// StatusCancelled. A place that failed is not added; the places before it
  /// stay.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  /// The same, telling tracker (may be null) the count and each place read,
  /// for a writer that follows the load (WriteBehindLoad).
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream, LoadTracker* tracker);
  /// The count, then every place with its type code in front, with the same
  /// progress reports.
  [[nodiscard]] Status WriteToStream(foundation::TStream& stream) override;
  /// The same bytes while the list is still being read: the count and the
  /// places as the load announces and reads them (LoadTracker). StatusError
  /// when the load was abandoned first.
  [[nodiscard]] Status WriteBehindLoad(foundation::TStream& stream, LoadTracker& load);
  std::int32_t GetTypeIndex() override { return 0; }

  /// The place at the index (raises EListError outside 0..Count - 1).
  TPartyContainer* Item(std::int32_t index) const;

  /// The places read with the type code and whose data record holds the
  /// player number at offset 40 (for type 3: the player's cities), in file
  /// order.
  std::vector<TPartyContainer*> GetPlayerObjects(std::int32_t player, std::int32_t type) const;
  /// Every party of every place whose OwnerPlayer is the player, in file order.
  std::vector<TParty*> GetPlayerParties(std::int32_t player) const;

  // Values over a player's parties. Averages round half to even and are 0
  // for a player without parties; sums are clamped to 2147483647.
  /// The average of the parties' GetHitAverage.
  std::int32_t GetPlayerHitAverage(std::int32_t player) const;
  /// Nothing when the value equals GetPlayerHitAverage; otherwise
  /// SetAllHitValues on every party, then marks the document modified.
  void SetPlayerHitValues(std::int32_t player, std::int32_t value);
  /// The sum of the parties' GetHitSum.
  std::int32_t GetPlayerHitSum(std::int32_t player) const;
  /// The average of the parties' GetMoveAverage.
  std::int32_t GetPlayerMoveAverage(std::int32_t player) const;
  /// Nothing when the value equals GetPlayerMoveAverage; otherwise
  /// SetAllMovement on every party, then marks the document modified.
  void SetPlayerMovement(std::int32_t player, std::int32_t value);

  /// A new place for the object type code, or null for an unknown code.
  static std::unique_ptr<TPartyContainer> CreatePlace(std::int32_t typeCode, TLoM& document);

 private:
  /// Every place after the count: count places, the place at index j from
  /// placeAt(j), null for none.
  template <class PlaceAt>
  [[nodiscard]] Status WritePlaces(foundation::TStream& stream, std::int32_t count,
                                   PlaceAt placeAt);
};

}  // namespace kestrion::savegame
