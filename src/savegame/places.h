#pragma once
// Places of the game map, where parties stand. Each is introduced in the
// object list (object_list.h) by its object type code:
//
//   code  class       stored form after the type code
//   0     TOpenAir    one party (parties.h), nothing before or after it
//   1     THuette     Header (5 x int32), data record (20 bytes), party list
//   2     TGebaeude   Header, data record (80 bytes), party list
//   3     TCity       Header, data record (64 bytes), 10 facility records
//                     (68 bytes each), CityExtra28 (7 x int32), party list
//   7     TSeven      data record (68 bytes; its first int32 is the type code)
//
// The first int32 of Header (of a type 7 record) repeats the type code. The
// type code in front of a place is kept as it was read (TypeCode) and written
// back and exported as such, so that a file whose copies disagree is written
// back unchanged.
//
// Hut record (20 bytes):     0 HutKind (30: great temple), 4 3 x int32,
//                            16 HutKult (owner and origin faith).
// Building record (80 bytes): 0 4 x int32, 16 BuildingKult (uint16, origin
//                            faith), 18 2 bytes, 20 BuildingKind (9 mage tower,
//                            10 barracks, 12 thieves' guild, 14 library),
//                            24 14 x int32.
// City record (64 bytes):    0 2 x int32, 8 CityName (28 bytes, NUL-padded),
//                            36 CityLevel, 40 OwnerPlayer, 44 2 x int32,
//                            52 CityKult (origin faith), 56 2 x int32.
// Facility record (68 bytes): 28 Novizen (int32); the rest not interpreted.
// All integers little-endian. Fields not named are carried unchanged.
//
// Ownership: the object list owns its places; a place owns its party list; a
// city owns its ten facilities.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "savegame/lom_data.h"

namespace kestrion::savegame {

class TParty;
class TPartyList;

/// The object type codes of the places.
inline constexpr std::int32_t OpenAirCode = 0;
inline constexpr std::int32_t HutCode = 1;
inline constexpr std::int32_t BuildingCode = 2;
inline constexpr std::int32_t CityCode = 3;
inline constexpr std::int32_t SevenCode = 7;

/// The base of all places: the header and the party list.
class TPartyContainer : public TLoMDataObject {
 public:
  /// typeCode: the object type code the place is read with; dataSize: its
  /// data record (zero until read). Makes an empty party list.
  TPartyContainer(std::int32_t typeCode, std::int32_t dataSize, TLoM& document);
  ~TPartyContainer() override;

  /// The object type code in front of the place, as read; written back and
  /// exported in front of the place.
  std::int32_t TypeCode() const { return typeCode_; }

  /// Header, data record, ReadParties.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  /// Type code, Header, data record, WriteParties.
  [[nodiscard]] Status WriteToStream(foundation::TStream& stream) override;
  /// An empty line, the type code, the banner, the header, the record block,
  /// WriteHexParties one indent deeper, an empty line.
  [[nodiscard]] Status WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) override;
  /// The empty text.
  std::string GetName() override { return {}; }
  /// GetName as the interface shows it: the kind of place that the program
  /// names itself ("offenes Gelände", "Hütte", ...) in the interface
  /// language; a name from the saved game as it stands.
  virtual std::string GetShownName();
  /// The first int32 of Header.
  std::int32_t GetTypeIndex() override { return header_[0]; }
  void SetName(const std::string& text) override;

  /// Makes the party list empty and reads it.
  [[nodiscard]] virtual Status ReadParties(foundation::TStream& stream);
  [[nodiscard]] virtual Status WriteHexParties(std::int32_t indent, hexfile::THexFileStream& hex);
  [[nodiscard]] virtual Status WriteParties(foundation::TStream& stream);

  const std::array<std::int32_t, 5>& Header() const { return header_; }
  TPartyList& Parties() const { return *parties_; }
  /// The party of the place, or null.
  TParty* FirstParty() const;

  /// The record, then TypeCode.
  void SaveState(std::vector<std::uint8_t>& out) const override;
  void RestoreState(TStateReader& in) override;

 protected:
  /// The banner line "(******************** OWNER: TYPE NAME, ORIGIN
  /// ******************)" at the indent, with one line break.
  [[nodiscard]] Status WriteBanner(std::int32_t indent, hexfile::THexFileStream& hex);
  /// The name as it stands in the banner; names from the saved game are made
  /// safe for a comment.
  virtual std::string BannerName() { return GetName(); }

  std::array<std::int32_t, 5> header_{};
  std::unique_ptr<TPartyList> parties_;

 private:
  std::int32_t typeCode_;
};

/// Open terrain ("offenes Gelände") with one party.
class TOpenAir : public TPartyContainer {
 public:
  explicit TOpenAir(TLoM& document, std::int32_t typeCode = OpenAirCode);

  /// Reads one party; it joins the party list when it was read.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  /// The type code, then the party.
  [[nodiscard]] Status WriteToStream(foundation::TStream& stream) override;
  [[nodiscard]] Status WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) override;
  std::string GetName() override;

  /// The ObjectType of the party, taken when it was read.
  std::int32_t StoredType() const { return storedType_; }

 private:
  std::int32_t storedType_ = 0;
};

/// A hut ("Hütte") or great temple ("großer Tempel").
class THuette : public TPartyContainer {
 public:
  explicit THuette(TLoM& document, std::int32_t typeCode = HutCode);

  std::int32_t GetOwnerKult() override { return HutKult(); }
  std::int32_t GetOriginKult() override { return HutKult(); }
  std::string GetName() override;

  std::int32_t HutKind() const { return Int32At(0); }
  std::int32_t HutKult() const { return Int32At(16); }
};

/// A building: mage tower, barracks, thieves' guild, library.
class TGebaeude : public TPartyContainer {
 public:
  explicit TGebaeude(TLoM& document, std::int32_t typeCode = BuildingCode);

  std::int32_t GetOriginKult() override { return BuildingKult(); }
  std::string GetName() override;

  std::int32_t BuildingKult() const { return UInt16At(16); }
  std::int32_t BuildingKind() const { return Int32At(20); }
};

class TCity;

/// One of the ten facilities of a city.
class TCityEinrichtung : public TLoMDataObject {
 public:
  TCityEinrichtung(TCity* owner, std::uint8_t facilityIndex, TLoM& document);

  TCity* Owner() const { return owner_; }
  std::uint8_t FacilityIndex() const { return facilityIndex_; }

  /// "(CAPTION) " padded to 9 characters, then the 17 int32 of the record.
  [[nodiscard]] Status WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) override;
  std::int32_t GetTypeIndex() override { return facilityIndex_; }
  /// 1 "Festung", 2 "Magistrat", 3 "Tempel", 4 "Taverne", 5 "Markt", 0 and
  /// 6..9 "Unbekannt", above 9 "unbekannter Einrichtungsindex".
  std::string GetTypeName() override;

  std::int32_t Novizen() const { return Int32At(28); }
  std::int32_t GetNovizen() const { return Novizen(); }
  /// Ignored when unchanged or negative; otherwise marks modified.
  void SetNovizen(std::int32_t value);

 private:
  TCity* owner_;
  std::uint8_t facilityIndex_;
};

/// A city ("Hauptstadt") with its ten facilities.
class TCity : public TPartyContainer {
 public:
  static constexpr int FacilityCount = 10;
  static constexpr std::int32_t NameSize = 28;

  explicit TCity(TLoM& document, std::int32_t typeCode = CityCode);
  ~TCity() override;

  /// The owning player's GetOwnerKult; -2 when no player has OwnerPlayer.
  std::int32_t GetOwnerKult() override;
  std::int32_t GetOriginKult() override { return CityKult(); }
  /// CityName up to the first NUL, at most 28 characters.
  std::string GetName() override;
  /// "Hauptstadt".
  std::string GetTypeName() override { return "Hauptstadt"; }
  /// The city's name from the saved game, in every language.
  std::string GetShownName() override { return GetName(); }
  /// Stores the first 28 characters and marks modified, unless unchanged.
  void SetName(const std::string& text) override;

  /// Facilities, CityExtra28, then the party list.
  [[nodiscard]] Status ReadParties(foundation::TStream& stream) override;
  [[nodiscard]] Status WriteHexParties(std::int32_t indent, hexfile::THexFileStream& hex) override;
  [[nodiscard]] Status WriteParties(foundation::TStream& stream) override;

  std::int32_t CityLevel() const { return Int32At(36); }
  std::int32_t GetLevel() const { return CityLevel(); }
  std::int32_t OwnerPlayer() const { return Int32At(40); }
  std::int32_t CityKult() const { return Int32At(52); }
  TCityEinrichtung& Facility(int index) const { return *facilities_.at(index); }
  const std::array<std::int32_t, 7>& CityExtra28() const { return cityExtra28_; }

 protected:
  std::string BannerName() override;

 private:
  std::array<std::unique_ptr<TCityEinrichtung>, FacilityCount> facilities_;
  std::array<std::int32_t, 7> cityExtra28_{};
};

/// A place of type 7, whose meaning the program does not use.
class TSeven : public TPartyContainer {
 public:
  explicit TSeven(TLoM& document, std::int32_t typeCode = SevenCode);

  /// The 68-byte record.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  /// The type code, then the 68 bytes.
  [[nodiscard]] Status WriteToStream(foundation::TStream& stream) override;
  [[nodiscard]] Status WriteHex(std::int32_t indent, hexfile::THexFileStream& hex) override;
  /// "unbekannt (TSeven)".
  std::string GetName() override;
};

}  // namespace kestrion::savegame
