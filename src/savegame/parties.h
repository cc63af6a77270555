#pragma once
// Parties: groups of up to 12 actors that belong to a player and stand at a
// place (open terrain, hut, building or city).
//
// Ownership: a place owns its TPartyList; the list owns its party (at most
// one); a party owns its actor list and its AddData.
//
// Stored form of a party (all integers little-endian, int32 signed):
//   data record, 32 bytes:
//     0  int32  ObjectType   the party's type code (0 on open terrain)
//     4  6 x int32           not interpreted
//    28  int32  OwnerPlayer  PlayerIndex1 of the owning player
//   the actor list (actors.h): count 0..12, HeadValue, the actors
//   Extra16      4 x int32
//   AddDataSize  int32, 0..10000
//   AddData      AddDataSize bytes
//   Extra120     30 x int32
//   Extra12      3 x int32
//   ExtraWord    uint16
//   Extra93      3 bytes, only in a save-game of version 93
// Everything but ObjectType, OwnerPlayer and the actors is carried unchanged.
// A party list: count (0 or 1), the party, NewUnitExperience (int32).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "savegame/lom_data.h"

namespace kestrion::savegame {

class TActorList;
class TPartyContainer;
class TPartyList;

inline constexpr std::int32_t PartyRecordSize = 32;
/// The largest AddDataSize accepted when reading.
inline constexpr std::int32_t MaxAddDataSize = 10000;

class TParty : public TLoMDataObject {
 public:
  /// A 32-byte record (zero until read), an empty actor list, no AddData.
  TParty(TPartyList* owner, TLoM& document);
  ~TParty() override;

  TPartyList* Owner() const { return owner_; }

  /// Reads the stored form; the document's Version decides whether Extra93
  /// follows (any version but 92 and 93: "Kann die Version " + v + " nicht
  /// lesen"). AddDataSize outside 0..10000 is refused with its message.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  [[nodiscard]] Status WriteToStream(foundation::TStream& stream) override;
  /// An empty line, the banner "(*************** OWNERKULT: Party CAPTION
  /// ****************)", the record block, the actors and the further fields.
  [[nodiscard]] Status WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) override;

  /// The owning player's GetOwnerKult; -2 when no player has OwnerPlayer.
  std::int32_t GetOwnerKult() override;
  /// Always -1, "(ohne Kult)".
  std::int32_t GetOriginKult() override { return -1; }
  std::int32_t GetTypeIndex() override { return ObjectType(); }
  /// "Party".
  std::string GetTypeName() override { return "Party"; }
  /// "Leere Party" without actors; the name of the first hero (also when it is
  /// empty); "(ohne Held)" when no actor is a hero.
  std::string GetCaption();
  /// GetCaption as the interface shows it: a hero's name as it stands, the two
  /// fixed captions in the interface language.
  std::string GetShownCaption();

  std::int32_t ObjectType() const { return Int32At(0); }
  std::int32_t OwnerPlayer() const { return Int32At(28); }
  std::int32_t GetOwnerPlayer() const { return OwnerPlayer(); }

  TActorList& Actors() const { return *actors_; }
  const std::array<std::int32_t, 4>& Extra16() const { return extra16_; }
  std::int32_t AddDataSize() const { return static_cast<std::int32_t>(addData_.size()); }
  const std::vector<std::uint8_t>& AddData() const { return addData_; }
  const std::array<std::int32_t, 30>& Extra120() const { return extra120_; }
  const std::array<std::int32_t, 3>& Extra12() const { return extra12_; }
  std::uint16_t ExtraWord() const { return extraWord_; }
  const std::array<std::uint8_t, 3>& Extra93() const { return extra93_; }

  // Sums and averages over the actors; averages round half to even and are 0
  // for a party without actors.
  /// The average of GetHitValue over the actors.
  std::int32_t GetHitAverage() const;
  /// SetHitValue on every actor.
  void SetAllHitValues(std::int32_t value);
  /// The sum of Hits over the actors, computed in 64 bits and clamped to
  /// 2147483647.
  std::int32_t GetHitSum() const;
  /// The average of Movement over the actors.
  std::int32_t GetMoveAverage() const;
  /// SetMovement on every actor.
  void SetAllMovement(std::int32_t value);

 private:
  /// The caption with a hero's name made safe for a comment.
  std::string CommentCaption();

  TPartyList* owner_;
  std::unique_ptr<TActorList> actors_;
  std::array<std::int32_t, 4> extra16_{};
  std::vector<std::uint8_t> addData_;
  std::array<std::int32_t, 30> extra120_{};
  std::array<std::int32_t, 3> extra12_{};
  std::uint16_t extraWord_ = 0;
  std::array<std::uint8_t, 3> extra93_{};
};

/// The party list of a place: at most one party, then NewUnitExperience.
class TPartyList : public TLoMList {
 public:
  TPartyList(TPartyContainer* owner, TLoM& document);

  TPartyContainer* Owner() const { return owner_; }
  std::int32_t NewUnitExperience() const { return newUnitExperience_; }
  TParty* Item(std::int32_t index) const { return ItemAs<TParty>(index); }

  std::unique_ptr<hexfile::TStreamableObject> CreateItem() override;
  /// Count, the party, then NewUnitExperience when the party was read.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  [[nodiscard]] Status WriteToStream(foundation::TStream& stream) override;
  /// The list export, then "(Erfahrung für neue Einheiten:) " and the value.
  [[nodiscard]] Status WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) override;
  std::int32_t GetTypeIndex() override { return 0; }

 private:
  TPartyContainer* owner_;
  std::int32_t newUnitExperience_ = 0;
};

}  // namespace kestrion::savegame
