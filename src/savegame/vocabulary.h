#pragma once
// The game's German vocabulary: faiths ("Kult"), resources, round suffixes and
// actor types, as constant tables. All texts are Windows-1252, held in static
// storage for the whole run.

#include <array>
#include <cstdint>
#include <string>

namespace kestrion::savegame {

/// A row of KultTable: a faith code and its name (at most 43 characters).
struct KultEntry {
  std::int32_t Code;
  std::string Name;
};

/// A row of ActorTypeTable: the caption of the type (at most 35 characters) and
/// whether an actor of the type carries the 47-byte extra record.
struct ActorTypeEntry {
  std::string Name;
  bool HasExtraRecord;
};

inline constexpr int KultCount = 13;
inline constexpr int ResourceCount = 5;
inline constexpr int RoundCount = 3;
inline constexpr int ActorTypeCount = 120;

/// The faiths 0 to 7 (Leben, Tod, Ordnung, Chaos, Feuer, Wasser, Erde, Luft),
/// then 15, 16 and 17 (the placeholder and the two defaults of GetOwnerKult and
/// GetOriginKult), -1 (no faith) and -2 (no owner).
const std::array<KultEntry, KultCount>& KultTable();

/// The name of the faith code, or the empty text for an unknown code.
const std::string& KultName(std::int32_t code);

/// The resource names by the index of their group in a player's record:
/// "Bier", "Ruhm", "Gold", "Kristalle", "Unknown" (at most 9 characters).
const std::array<std::string, ResourceCount>& ResourceTable();

/// The round suffixes; row i stands for round offset i - 1 and begins with a
/// space: " Vorrunde", " diese Runde", " nächste Runde".
const std::array<std::string, RoundCount>& RoundTable();

/// The actor types by type code 0 to 119: 14 per faith in the order Tod,
/// Leben, Ordnung, Chaos, Feuer, Wasser, Erde, Luft, then 8 further types.
const std::array<ActorTypeEntry, ActorTypeCount>& ActorTypeTable();

/// Type predicates of an actor type code; all are false outside 0 to 119.
/// The actor carries the 47-byte extra record behind its data record.
bool HasExtraRecord(std::int32_t type);
/// A troop: the actor holds a list of single fighters.
bool HasFighters(std::int32_t type);
bool IsHero(std::int32_t type);
/// The actor carries the 20-byte mana record.
bool IsMagician(std::int32_t type);

}  // namespace kestrion::savegame
