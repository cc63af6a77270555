#pragma once
// The units of a party: actors (heroes, troops, ships, creatures), the single
// fighters of a troop, and the artifacts an actor carries.
//
// Ownership: a party owns its TActorList; the list owns its actors; an actor
// owns its property list (or fighter list) and its artifact list; a fighter
// owns its property list. Owner references point back up and are not owned.
//
// Stored form of an actor (all integers little-endian, int32 signed):
//   data record, 40 bytes:
//     0  int32  ActorType   type code 0..119 (vocabulary.h ActorTypeTable)
//     4  int32  Hits        hit points; a troop's is the sum of its fighters'
//     8  int32  Marker      expected to be 100 (0x64)
//    12  int32  Movement
//    16  int32  Level
//    20  5 x int32          not interpreted
//   ExtraRecord, 47 bytes, only when HasExtraRecord(type):
//     0  3 x int32          not interpreted
//    12  35 bytes  Name     the hero's name, NUL-padded (a full field has no NUL)
//   ManaRecord, 20 bytes, only when IsMagician(type):
//     0  int32  Mana
//     4  4 x int32          not interpreted
//   when HasFighters(type): the fighter list (count 0..3, fighters, TailValue),
//   otherwise the property list (count 0..50, 28-byte records);
//   the artifact list (count 0..15, 20-byte records).
// A fighter: Hits (int32), then its property list.
// An actor list: count (0..12), HeadValue (int32), the actors.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "savegame/lom_data.h"

namespace kestrion::savegame {

class TActorList;
class TParty;
class TSingleActorList;
class TArteFaktList;

/// Size of an actor's data record, extra record and mana record.
inline constexpr std::int32_t ActorRecordSize = 40;
inline constexpr std::int32_t ActorExtraRecordSize = 47;
inline constexpr std::int32_t ActorManaRecordSize = 20;
/// Width of a hero's name field.
inline constexpr std::int32_t ActorNameSize = 35;

/// One actor of a party.
class TActor : public TLoMDataObject {
 public:
  /// A 40-byte record (zero until read), an empty artifact list; no property
  /// or fighter list yet.
  TActor(TActorList* owner, TLoM& document);
  ~TActor() override;

  TActorList* Owner() const { return owner_; }

  /// Reads the stored form. Refuses a type outside 0..119 ("TActor: ungültiger
  /// Actortyp " + code) and negative hit points ("TActor: Trefferzahl < 0");
  /// beeps on 0 hit points and reports a Marker other than 100, then reads on.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  [[nodiscard]] Status WriteToStream(foundation::TStream& stream) override;
  /// Caption line, "Typ:" line, extra record, "Mana:" line, the property or
  /// fighter list and the artifact list one indent deeper, an empty line.
  [[nodiscard]] Status WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) override;

  /// A hero's name (up to the first NUL, at most 35 characters); empty for
  /// every other type.
  std::string GetName() override;
  /// Heroes only; stores the first 35 characters and marks modified.
  void SetName(const std::string& text) override;
  std::int32_t GetTypeIndex() override { return ActorType(); }
  /// The ActorTypeTable name of the type.
  std::string GetTypeName() override;

  // Fields of the data record.
  std::int32_t ActorType() const { return Int32At(0); }
  std::int32_t Hits() const { return Int32At(4); }
  std::int32_t Marker() const { return Int32At(8); }
  std::int32_t Movement() const { return Int32At(12); }
  std::int32_t Level() const { return Int32At(16); }
  std::int32_t Mana() const;

  // Type predicates of ActorType.
  bool HasExtraRecord() const;
  bool HasFighters() const;
  bool IsHero() const;
  bool IsMagician() const;

  // Value accessors of the property rows; setters mark the document modified
  // when they change something.
  std::int32_t GetHits() const { return Hits(); }
  /// Ignored when unchanged or negative.
  void SetHits(std::int32_t value);
  /// Troop: the rounded average of its fighters (0 without fighters);
  /// otherwise Hits.
  std::int32_t GetHitValue() const;
  /// Troop: every fighter gets the value; otherwise SetHits, then marks
  /// modified in any case.
  void SetHitValue(std::int32_t value);
  std::int32_t GetMovement() const { return Movement(); }
  /// Ignored when unchanged or negative.
  void SetMovement(std::int32_t value);
  std::int32_t GetLevel() const { return Level(); }
  /// Ignored when unchanged; negative values are stored.
  void SetLevel(std::int32_t value);
  /// Magicians only; otherwise shows NAME + " ist kein Magier!" and returns 0.
  std::int32_t GetMana();
  /// Magicians only (otherwise the same message); ignored when unchanged.
  void SetMana(std::int32_t value);
  /// Hits := the sum of the fighters' Hits (clamped to 2147483647) when it
  /// differs; does not mark modified.
  void UpdateHitSum();

  const std::array<std::uint8_t, ActorExtraRecordSize>& ExtraRecord() const {
    return Extras().extra;
  }
  const std::array<std::uint8_t, ActorManaRecordSize>& ManaRecord() const { return Extras().mana; }
  /// Null until an actor without fighters was read.
  TEigenschaftenList* Properties() const { return properties_.get(); }
  /// Null until a troop was read.
  TSingleActorList* Fighters() const { return fighters_.get(); }
  TArteFaktList& Artifacts() const { return *artifacts_; }

  /// The record, then the extra record and the mana record.
  void SaveState(std::vector<std::uint8_t>& out) const override;
  void RestoreState(TStateReader& in) override;

 private:
  void SetField(std::int32_t offset, std::int32_t value);

  // The ExtraRecord and the ManaRecord. Most actors of a game have neither,
  // so they are kept apart and made when first written to; none made reads
  // as zeros.
  struct TExtras {
    std::array<std::uint8_t, ActorExtraRecordSize> extra{};
    std::array<std::uint8_t, ActorManaRecordSize> mana{};
  };
  const TExtras& Extras() const;
  TExtras& OwnExtras();

  TActorList* owner_;
  std::unique_ptr<TExtras> extras_;
  std::unique_ptr<TEigenschaftenList> properties_;
  std::unique_ptr<TSingleActorList> fighters_;
  std::unique_ptr<TArteFaktList> artifacts_;
};

/// The actors of one party: at most 12, preceded by the count and HeadValue.
class TActorList : public TLoMList {
 public:
  TActorList(TParty* owner, TLoM& document);

  TParty* Owner() const { return owner_; }
  std::int32_t HeadValue() const { return headValue_; }
  TActor* Item(std::int32_t index) const { return ItemAs<TActor>(index); }

  std::unique_ptr<hexfile::TStreamableObject> CreateItem() override;
  /// The checked count, then HeadValue.
  [[nodiscard]] Status ReadCount(foundation::TStream& stream, std::int32_t& count) override;
  /// WriteDWord (indent, Count, 0), WriteDWord (1, HeadValue, 1).
  [[nodiscard]] Status WriteHexCount(std::int32_t indent, hexfile::THexFileStream& hex) override;
  /// Count and HeadValue.
  [[nodiscard]] Status WriteCount(foundation::TStream& stream) override;
  std::int32_t GetTypeIndex() override { return 0; }

 private:
  TParty* owner_;
  std::int32_t headValue_ = 0;
};

/// One fighter of a troop ("Einzelkämpfer"). It has no data record.
class TSingleActor : public TLoMDataObject {
 public:
  /// Hits 0 and an empty property list.
  TSingleActor(TSingleActorList* owner, TLoM& document);
  ~TSingleActor() override;

  TSingleActorList* Owner() const { return owner_; }

  /// Hits, then the property list; negative hit points are refused with
  /// "TSingleActor: Trefferzahl < 0 bei Offset " + the position after them.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  [[nodiscard]] Status WriteToStream(foundation::TStream& stream) override;
  /// "(Treffer:) " + Hits, then the property list at the same indent.
  [[nodiscard]] Status WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) override;
  std::int32_t GetTypeIndex() override { return 0; }
  /// "Einzelkämpfer".
  std::string GetTypeName() override;

  std::int32_t Hits() const { return hits_; }
  std::int32_t GetHits() const { return hits_; }
  /// Ignored when unchanged or negative; otherwise updates the troop's Hits
  /// and marks modified.
  void SetHits(std::int32_t value);
  TEigenschaftenList& Properties() const { return *properties_; }

  /// The (empty) record, then Hits.
  void SaveState(std::vector<std::uint8_t>& out) const override;
  void RestoreState(TStateReader& in) override;

 private:
  TSingleActorList* owner_;
  std::int32_t hits_ = 0;
  std::unique_ptr<TEigenschaftenList> properties_;
};

/// The fighters of a troop actor: at most 3, followed by TailValue.
class TSingleActorList : public TLoMList {
 public:
  TSingleActorList(TActor* owner, TLoM& document);

  TActor* Owner() const { return owner_; }
  std::int32_t TailValue() const { return tailValue_; }
  TSingleActor* Item(std::int32_t index) const { return ItemAs<TSingleActor>(index); }

  std::unique_ptr<hexfile::TStreamableObject> CreateItem() override;
  /// Count, fighters, then TailValue when the fighters were read.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  [[nodiscard]] Status WriteToStream(foundation::TStream& stream) override;
  /// The list export, then WriteDWord (indent, TailValue, 1).
  [[nodiscard]] Status WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) override;
  std::int32_t GetTypeIndex() override { return 0; }

  /// The sum of the fighters' Hits, computed in 64 bits and clamped to
  /// 2147483647.
  std::int32_t GetHitSum() const;
  /// GetHitSum / Count rounded half to even; 0 without fighters.
  std::int32_t GetHitAverage() const;
  /// SetHits on every fighter in list order.
  void SetAllHits(std::int32_t value);

 private:
  TActor* owner_;
  std::int32_t tailValue_ = 0;
};

/// The artifacts of an actor ("Artefaktliste"): at most 15 raw records of 20
/// bytes, not interpreted.
class TArteFaktList : public TLoMList {
 public:
  explicit TArteFaktList(TLoM& document) : TLoMList(20, document, 15) {}
  std::int32_t GetTypeIndex() override { return 0; }
  std::string GetTypeName() override { return "Artefaktliste"; }
};

/// Helpers shared by the record classes of the model.
namespace detail {
/// The sum clamped into the signed 32-bit range.
std::int32_t ClampToInt32(std::int64_t value);
/// sum / count rounded to the nearest integer, halves to the even neighbour;
/// 0 when count is 0 or less.
std::int32_t RoundedAverage(std::int64_t sum, std::int64_t count);
/// The text of a NUL-padded field: up to the first NUL, at most size bytes.
std::string FixedText(const std::uint8_t* field, std::size_t size);
/// Stores the first size characters of text and fills the rest with NUL.
void SetFixedText(std::uint8_t* field, std::size_t size, const std::string& text);

/// Keeps the first failing status of a sequence of writes that goes on after
/// a failure (the hex exports write every part and report the first failure).
class FirstFailure {
 public:
  void operator()(Status status) {
    if (first_ == StatusOk) {
      first_ = status;
    }
  }
  [[nodiscard]] Status Result() const { return first_; }

 private:
  Status first_ = StatusOk;
};
}  // namespace detail

}  // namespace kestrion::savegame
