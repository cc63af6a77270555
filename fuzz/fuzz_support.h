#pragma once
// Shared by the fuzz targets and the seed writer: user services that answer
// without a user, and the structured input of the loading targets.
//
// Structured input (what the fuzzer mutates), all integers little-endian:
//   0   1 byte   version: odd 93, even 92
//   1   uint32   length of the object list
//   5   uint32   length of the game record
//   9   uint32   length of the player entries
//   13  ...      the object list, the game record, the player entries, and
//                everything after them is the alarm record
// A length larger than what is left takes what is left; missing header bytes
// count as zero. The harness adds the eight tags, the version record and the
// zero-filled map, user and region records around these parts, so the fuzzer
// spends its time in the variable chunks.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/byte_stream.h"
#include "foundation/errors.h"
#include "foundation/status.h"
#include "foundation/user_services.h"
#include "savegame/chunk_table.h"
#include "savegame/document.h"
#include "savegame/saved_game_file.h"

/// Discards messages and beeps; the version dialog answers a fixed version.
class QuietServices : public kestrion::foundation::IMessageBox,
                      public kestrion::foundation::IBeeper,
                      public kestrion::foundation::IVersionChooser {
 public:
  explicit QuietServices(std::int32_t answer = 93) : answer_(answer) {}
  void ShowMessage(const std::string&) override {}
  void Beep() override {}
  std::optional<std::int32_t> ChooseVersion() override { return answer_; }
  kestrion::foundation::UserServices services() { return {*this, *this, *this}; }

 private:
  std::int32_t answer_;
};

/// The variable parts of a saved game.
struct GameParts {
  std::int32_t version = 93;
  kestrion::foundation::Bytes objects;
  kestrion::foundation::Bytes game;
  kestrion::foundation::Bytes players;
  kestrion::foundation::Bytes alarm;
};

inline constexpr std::size_t PartsHeaderSize = 13;

/// Splits fuzzer input into the parts (see the top of this file).
inline GameParts DecodeParts(const std::uint8_t* data, std::size_t size) {
  GameParts parts;
  std::uint8_t header[PartsHeaderSize] = {};
  for (std::size_t i = 0; i < PartsHeaderSize && i < size; ++i) {
    header[i] = data[i];
  }
  parts.version = (header[0] & 1) != 0 ? 93 : 92;
  std::size_t at = size < PartsHeaderSize ? size : PartsHeaderSize;
  const auto take = [&](kestrion::foundation::Bytes& into, std::size_t lengthAt) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      length |= static_cast<std::size_t>(header[lengthAt + i]) << (8 * i);
    }
    if (length > size - at) {
      length = size - at;
    }
    into.assign(data + at, data + at + length);
    at += length;
  };
  take(parts.objects, 1);
  take(parts.game, 5);
  take(parts.players, 9);
  parts.alarm.assign(data + at, data + size);
  return parts;
}

/// The fuzzer input that DecodeParts turns into these parts.
inline kestrion::foundation::Bytes EncodeParts(const GameParts& parts) {
  kestrion::foundation::Bytes out;
  out.push_back(parts.version == 93 ? 1 : 0);
  for (const auto* part : {&parts.objects, &parts.game, &parts.players}) {
    const auto length = static_cast<std::uint32_t>(part->size());
    for (int i = 0; i < 4; ++i) {
      out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    }
  }
  for (const auto* part : {&parts.objects, &parts.game, &parts.players, &parts.alarm}) {
    out.insert(out.end(), part->begin(), part->end());
  }
  return out;
}

/// The whole saved game: tags, fixed records and the parts.
inline kestrion::foundation::Bytes BuildImage(const GameParts& parts) {
  using namespace kestrion::savegame;
  kestrion::foundation::Bytes bytes;
  bytes.reserve(MinimumFileSize + UserToGameDistance + RegionToAlarmDistance + 64 +
                parts.objects.size() + parts.game.size() + parts.players.size() +
                parts.alarm.size());
  const auto tag = [&](int k) {
    const char* text = ChunkTable[static_cast<std::size_t>(k)].Tag;
    bytes.insert(bytes.end(), text, text + TagSize);
  };
  const auto append = [&](const kestrion::foundation::Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
  };
  tag(ChunkVersion);
  for (int i = 0; i < 4; ++i) {
    bytes.push_back(
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(parts.version) >> (8 * i)));
  }
  tag(ChunkMap);
  bytes.insert(bytes.end(), MapRecordSize, 0);
  tag(ChunkObjects);
  append(parts.objects);
  tag(ChunkUser);
  bytes.insert(bytes.end(), UserRecordSize, 0);
  tag(ChunkGame);
  append(parts.game);
  tag(ChunkPlayers);
  append(parts.players);
  tag(ChunkRegion);
  bytes.insert(bytes.end(), RegionRecordSize, 0);
  tag(ChunkAlarm);
  append(parts.alarm);
  return bytes;
}

/// The parts of a whole saved game that passes the chunk check.
inline std::optional<GameParts> SplitImage(const kestrion::foundation::Bytes& image) {
  using namespace kestrion::savegame;
  ChunkOffsets at{};
  if (LocateChunks(image, at) != 0) {
    return std::nullopt;
  }
  const auto slice = [&](int from, std::size_t end) {
    const auto begin = static_cast<std::size_t>(at[static_cast<std::size_t>(from)]) + TagSize;
    return kestrion::foundation::Bytes(image.begin() + static_cast<std::ptrdiff_t>(begin),
                                       image.begin() + static_cast<std::ptrdiff_t>(end));
  };
  GameParts parts;
  parts.version = image[8] == 92 ? 92 : 93;
  parts.objects = slice(ChunkObjects, static_cast<std::size_t>(at[ChunkUser]));
  parts.game = slice(ChunkGame, static_cast<std::size_t>(at[ChunkPlayers]));
  parts.players = slice(ChunkPlayers, static_cast<std::size_t>(at[ChunkRegion]));
  parts.alarm = slice(ChunkAlarm, image.size());
  return parts;
}

/// Opens the image through the program's one open (chunk check, Special
/// Edition check, reading; the stream takes the bytes). The document, or null
/// when the checks or the reader refused the image (an error the open raises
/// as foundation::Exception or savegame::ENotASavedGame is an expected
/// refusal; anything else escapes and counts as a crash).
inline std::unique_ptr<kestrion::savegame::TLoM> LoadImage(QuietServices& services,
                                                           kestrion::foundation::Bytes image) {
  try {
    return kestrion::savegame::openSavedGameBytes(std::move(image), "fuzz", services.services(),
                                                  {kestrion::savegame::FileForm::SavedGame})
        .document;
  } catch (const kestrion::savegame::ENotASavedGame&) {
    return nullptr;
  } catch (const kestrion::foundation::Exception&) {
    return nullptr;
  }
}

/// Stops the run with a message; the fuzzer records the input as a crash.
[[noreturn]] inline void FuzzFail(const char* what) {
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::abort();
}
