#pragma once
// The players of a saved game: the "LS_PLR_" chunk.
//
// On disk (little-endian) the chunk holds zero to nine player entries and then
// the int32 -1 as end marker; no count is stored. A player entry:
//
//   offset       length   content
//   0            4        PlayerIndex1 (never -1 in an entry)
//   4            4        PlayerIndex2
//   8            4        Kult1
//   12           4        Kult2
//   16           4        n, the number of six-list records (0 to 100)
//   20           24 * n   the six-list records
//   20 + 24 * n  3003     the player record
//
// The player record (3003 bytes):
//
//   offset  length  content
//   0       4       int32, not interpreted
//   4       4       int32, not interpreted
//   8       2688    16 blocks of 42 int32 values, not interpreted
//   2696    160     4 blocks of 10 int32 values, not interpreted
//   2856    4       int32, not interpreted
//   2860    1       byte, not interpreted
//   2861    60      resources: for each resource r (0 to 4) three int32 values
//                   at 2861 + 12 * r: previous round, this round, next round
//   2921    3       bytes, not interpreted
//   2924    44      11 int32 values, not interpreted
//   2968    31      the name: up to 30 characters, NUL bytes to the field's end
//   2999    4       int32, not interpreted
//
// A player is identified by PlayerIndex1; cities and parties name their owner
// by that number, and FindPlayer finds the player for it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/byte_stream.h"
#include "foundation/status.h"
#include "savegame/lom_data.h"

namespace kestrion::savegame {

class TCity;
class TParty;

inline constexpr std::int32_t PlayerRecordSize = 3003;
inline constexpr std::int32_t PlayerNameOffset = 2968;
inline constexpr std::int32_t PlayerNameFieldSize = 31;
inline constexpr std::int32_t PlayerNameMaxLength = 30;
inline constexpr std::int32_t PlayerResourceOffset = 2861;
inline constexpr std::int32_t PlayerResourceCount = 5;
/// The most cities GetCapitals hands out.
inline constexpr std::int32_t MaxCapitals = 8;

/// Resource numbers (the resource table's order).
enum PlayerResource : std::int32_t {
  ResourceBier = 0,
  ResourceRuhm = 1,
  ResourceGold = 2,
  ResourceKristalle = 3,
  ResourceUnknown = 4,
};

/// One player entry. Its Data is the 3003-byte player record; it owns its
/// six-list, which it creates on the first read.
class TPlayer : public TLoMDataObject {
 public:
  explicit TPlayer(TLoM& document);
  ~TPlayer() override;

  /// Reads the entry; when PlayerIndex1 is the end marker -1 nothing more is
  /// read and the status is StatusOk.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  /// Writes the entry (a player without a six-list writes an empty one).
  [[nodiscard]] Status WriteToStream(foundation::TStream& stream) override;
  /// The entry as annotated hex text, with the player's name in a banner.
  [[nodiscard]] Status WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) override;

  std::int32_t PlayerIndex1() const { return playerIndex1_; }
  std::int32_t PlayerIndex2() const { return playerIndex2_; }
  std::int32_t Kult1() const { return kult1_; }
  std::int32_t Kult2() const { return kult2_; }
  /// The six-list; null before the first read.
  TLS_PLR_SixList* SixList() const { return sixList_.get(); }

  /// -1 for player 15, otherwise Kult1.
  std::int32_t GetOriginKult() override;
  /// -2 for player 15, otherwise Kult2. Cities and parties report their
  /// owner's faith through it.
  std::int32_t GetOwnerKult() override;
  /// The characters of the name field before its first NUL (at most 31).
  std::string GetName() override;
  /// Cuts the text to 30 characters and stores it NUL-padded; an unchanged
  /// name does nothing, another marks the document modified.
  void SetName(const std::string& text) override;
  std::int32_t GetTypeIndex() override { return 0; }

  /// The value of resource (0 to 4) for round offset -1, 0 or 1; 0 for any
  /// other resource or offset.
  std::int32_t GetResource(std::int32_t roundOffset, std::int32_t resource) const;
  /// Stores the value and marks the document modified, also when it was
  /// already there. Any other resource or offset does nothing.
  void SetResource(std::int32_t roundOffset, std::int32_t resource, std::int32_t value);

  std::int32_t GetBier(std::int32_t roundOffset) const;
  void SetBier(std::int32_t roundOffset, std::int32_t value);
  std::int32_t GetRuhm(std::int32_t roundOffset) const;
  void SetRuhm(std::int32_t roundOffset, std::int32_t value);
  std::int32_t GetGold(std::int32_t roundOffset) const;
  void SetGold(std::int32_t roundOffset, std::int32_t value);
  std::int32_t GetKristalle(std::int32_t roundOffset) const;
  void SetKristalle(std::int32_t roundOffset, std::int32_t value);

  /// The player's cities in file order, or none (after the message "Spieler N
  /// hat K Hauptstädte. Vorgang abgebrochen!") when there are more than 8.
  /// The pointers stay owned by the object list.
  std::optional<std::vector<TCity*>> GetCapitals();
  /// The player's cities in file order, however many, without a message.
  std::vector<TCity*> GetCities();
  /// The parties whose owner is this player, from all places in file order.
  std::vector<TParty*> GetParties();

 private:
  std::int32_t playerIndex1_ = 0;
  std::int32_t playerIndex2_ = 0;
  std::int32_t kult1_ = 0;
  std::int32_t kult2_ = 0;
  std::unique_ptr<TLS_PLR_SixList> sixList_;
};

/// The "LS_PLR_" chunk: the list of players (at most 9), stored with an end
/// marker instead of a count.
class TLS_PLR : public TLoMList {
 public:
  explicit TLS_PLR(TLoM& document);

  /// Empties the list and reads players up to the end marker; a tenth player
  /// gives the message "Fehler: Mehr als 9 Spieler gelesen!" and StatusError.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  /// Every player, then the end marker.
  [[nodiscard]] Status WriteToStream(foundation::TStream& stream) override;
  /// Every player at indent + 1, then the end marker at indent with two line
  /// breaks.
  [[nodiscard]] Status WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) override;
  std::int32_t GetTypeIndex() override { return 0; }

  /// The player at list position i (from 0); raises EListError when there is
  /// none.
  TPlayer* GetPlayer(std::int32_t i) const;
  /// The first player whose PlayerIndex1 is number; null when none has it.
  TPlayer* FindPlayer(std::int32_t number) const;
};

}  // namespace kestrion::savegame
