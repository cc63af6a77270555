#pragma once
// The six chunks of a saved game that are single raw records: version, map,
// user data, game data, region data and alarm data. The document creates each
// once and owns it.
//
// Record sizes: "LS_VER_" 4 bytes, "LS_MAP_" 196624, "LS_USER" 6272,
// "LS_REGN" 108092 (the chunk table's sizes); "LS_GAME" takes every byte
// between its tag and the "LS_PLR_" tag, "LS_ALRM" every byte after its tag up
// to the end of the file. Only two values are interpreted: the version number
// (offset 0 of "LS_VER_", int32 little-endian) and the round number (offset 0
// of "LS_GAME", int32 little-endian). Everything else is carried byte for byte.

#include <cstdint>
#include <vector>

#include "foundation/byte_stream.h"
#include "foundation/status.h"
#include "savegame/lom_data.h"

namespace kestrion::savegame {

/// "LS_VER_": the stored version number, and the effective version with which
/// the file is read and written (Version). A stored number other than 92 or 93
/// lets the user choose 92 or 93 through the document's version chooser; the
/// record keeps the stored number and is written back with it.
class TLS_VER : public TLoMDataObject {
 public:
  explicit TLS_VER(TLoM& document);

  /// Reads the record; an unknown number asks for the version to read it with
  /// and gives StatusCancelled when the user cancels.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  std::int32_t GetTypeIndex() override { return 0; }

  /// The effective version: 92 or 93 after a successful read, 0 before and
  /// after Clear.
  std::int32_t Version() const { return version_; }
  /// The stored number; 0 when there is no record.
  std::int32_t GetVersionValue() const;
  /// Stores a new number and marks the document modified; the effective
  /// version stays until the file is read again. An unchanged value, or a
  /// missing record, does nothing.
  void SetVersionValue(std::int32_t value);
  /// Version becomes 0 and the record is dropped.
  void Clear() override;

  /// The record, then Version.
  void SaveState(std::vector<std::uint8_t>& out) const override;
  void RestoreState(TStateReader& in) override;

 private:
  std::int32_t version_ = 0;
};

/// "LS_MAP_": 196624 bytes, not interpreted.
class TLS_MAP : public TLoMDataObject {
 public:
  explicit TLS_MAP(TLoM& document);
  std::int32_t GetTypeIndex() override { return 0; }
};

/// "LS_USER": 6272 bytes, not interpreted.
class TLS_USER : public TLoMDataObject {
 public:
  explicit TLS_USER(TLoM& document);
  std::int32_t GetTypeIndex() override { return 0; }
};

/// "LS_GAME": every byte between its tag and the "LS_PLR_" tag (whose position
/// the document's chunk offsets give); starts empty. Offset 0: the round
/// number (int32).
class TLS_GAME : public TLoMDataObject {
 public:
  explicit TLS_GAME(TLoM& document);

  /// Sizes the record to reach the "LS_PLR_" tag and reads it. A size that
  /// would be negative or reach past the end of the stream gives StatusError.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  std::int32_t GetTypeIndex() override { return 0; }

  /// The first int32 of the record; 0 when the record is shorter than 4 bytes.
  std::int32_t GetRound() const;
  /// Stores a round above 0 that differs from the current one and marks the
  /// document modified; does nothing on a record shorter than 4 bytes.
  void SetRound(std::int32_t value);
};

/// "LS_REGN": 108092 bytes, not interpreted.
class TLS_REGN : public TLoMDataObject {
 public:
  explicit TLS_REGN(TLoM& document);
  std::int32_t GetTypeIndex() override { return 0; }
};

/// "LS_ALRM": every byte after its tag up to the end of the file; starts
/// empty.
class TLS_ALRM : public TLoMDataObject {
 public:
  explicit TLS_ALRM(TLoM& document);

  /// Reads the rest of the stream; returns 1 when the stream's position is not
  /// at its end afterwards.
  [[nodiscard]] Status ReadFromStream(foundation::TStream& stream) override;
  std::int32_t GetTypeIndex() override { return 0; }
};

}  // namespace kestrion::savegame
