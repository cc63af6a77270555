/*
 * Sizes, reads, edits and restores the single-record chunks of a saved game. Each read depends on
 * a record size settled beforehand, from the chunk table, from the offset of the next tag or from
 * the bytes left in the stream; the base class then fetches that many bytes. The game record
 * therefore needs the document's chunk offsets filled in before it is read, and the stream
 * standing just behind its own tag.
 */
#include "savegame/fixed_chunks.h"

#include <limits>
#include <optional>

#include "foundation/errors.h"
#include "hexfile/stream_guard.h"
#include "savegame/chunk_table.h"
#include "savegame/document.h"

namespace kestrion::savegame {

namespace {

bool IsKnownVersion(std::int32_t value) {
  return value == 92 || value == 93;
}

}  // namespace

// TLS_VER

TLS_VER::TLS_VER(TLoM& document) : TLoMDataObject(ChunkTable[ChunkVersion].Size, document) {}

Status TLS_VER::ReadFromStream(foundation::TStream& stream) {
  const Status status = TLoMDataObject::ReadFromStream(stream);
  if (status != StatusOk) {
    return status;
  }
  const std::int32_t stored = GetVersionValue();
  if (IsKnownVersion(stored)) {
    version_ = stored;
    return StatusOk;
  }
  // Only version_ takes the choice. The record is left alone, so a file that stores 95 and is read
  // as 93 still carries 95.
  const std::optional<std::int32_t> chosen = Document().Services().versions.ChooseVersion();
  // The dialog offers only the two known versions; anything else counts as
  // not chosen.
  if (!chosen || !IsKnownVersion(*chosen)) {
    return StatusCancelled;
  }
  version_ = *chosen;
  return StatusOk;
}

std::int32_t TLS_VER::GetVersionValue() const {
  return Int32At(0);
}

void TLS_VER::SetVersionValue(std::int32_t value) {
  if (DataSize() < 4 || value == GetVersionValue()) {
    return;
  }
  SetInt32At(0, value);
  Changed();
}

void TLS_VER::Clear() {
  // Must come before version_ is reset: the history copies the state here, and SaveState includes
  // version_. Reported later, undo would bring back 0.
  BeforeChange();
  version_ = 0;
  TLoMDataObject::Clear();
}

void TLS_VER::SaveState(std::vector<std::uint8_t>& out) const {
  TLoMDataObject::SaveState(out);
  AppendState(out, version_);
}

void TLS_VER::RestoreState(TStateReader& in) {
  // The base class takes the size and exactly that many record bytes, which leaves the reader at
  // version_. The order must match SaveState.
  TLoMDataObject::RestoreState(in);
  in.Read(&version_, sizeof version_);
}

// TLS_MAP, TLS_USER, TLS_REGN

TLS_MAP::TLS_MAP(TLoM& document) : TLoMDataObject(ChunkTable[ChunkMap].Size, document) {}

TLS_USER::TLS_USER(TLoM& document) : TLoMDataObject(ChunkTable[ChunkUser].Size, document) {}

TLS_REGN::TLS_REGN(TLoM& document) : TLoMDataObject(ChunkTable[ChunkRegion].Size, document) {}

// TLS_GAME

TLS_GAME::TLS_GAME(TLoM& document) : TLoMDataObject(0, document) {}

Status TLS_GAME::ReadFromStream(foundation::TStream& stream) {
  hexfile::GuardedStream in(stream);
  std::int64_t position = 0;
  std::int64_t streamSize = 0;
  if (in.position(position) != StatusOk || in.size(streamSize) != StatusOk) {
    return in.status();
  }
  // With the stream at 1000 and the "LS_PLR_" tag at 5000 the record gets 4000 bytes; a tag
  // directly at the position gives an empty record.
  const std::int64_t size = Document().Offsets()[ChunkPlayers] - position;
  // A file with repeated tags can put the "LS_PLR_" tag found by the chunk
  // check before the end of what the object list really took; offsets of
  // another file could point beyond this one.
  if (size < 0 || size > streamSize - position) {
    return StatusError;
  }
  SetDataSize(static_cast<std::int32_t>(size));
  return TLoMDataObject::ReadFromStream(stream);
}

std::int32_t TLS_GAME::GetRound() const {
  return Int32At(0);
}

void TLS_GAME::SetRound(std::int32_t value) {
  if (DataSize() < 4 || value <= 0 || value == GetRound()) {
    return;
  }
  SetInt32At(0, value);
  Changed();
}

// TLS_ALRM

TLS_ALRM::TLS_ALRM(TLoM& document) : TLoMDataObject(0, document) {}

Status TLS_ALRM::ReadFromStream(foundation::TStream& stream) {
  hexfile::GuardedStream in(stream);
  std::int64_t size = 0;
  std::int64_t position = 0;
  if (in.size(size) != StatusOk || in.position(position) != StatusOk) {
    return in.status();
  }
  const std::int64_t rest = size - position;
  // The record size is an int32, so a longer rest is refused before the cast could cut it. A rest
  // of 0 is accepted and gives an empty record.
  if (rest < 0 || rest > std::numeric_limits<std::int32_t>::max()) {
    return StatusError;
  }
  SetDataSize(static_cast<std::int32_t>(rest));
  const Status status = TLoMDataObject::ReadFromStream(stream);
  if (status != StatusOk) {
    return status;
  }
  if (in.position(position) != StatusOk || in.size(size) != StatusOk) {
    return in.status();
  }
  return position != size ? 1 : StatusOk;
}

}  // namespace kestrion::savegame
