// Damaged saved games: bytes changed at random in the object list and the
// players, and every value that a reader takes as a count or size set to
// extremes. Loading must end in success or an error, never in a crash, a hang
// or an unbounded allocation (the sanitizer build runs these too).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "core_test_support.h"
#include "fixture/games.h"
#include "fixture/writer.h"

namespace kestrion::savegame {
namespace {

using test::CoreDocument;

/// Loads the image when it passes the chunk check; a loaded document is
/// written again. Returns whether it loaded.
bool loadIfPossible(const foundation::Bytes& image) {
  ChunkOffsets offsets{};
  if (LocateChunks(image, offsets) != 0) {
    return false;
  }
  CoreDocument doc;
  doc.services.versionChoice = 93;
  try {
    foundation::MemoryStream stream(image);
    if (doc.document.LoadFromStream(stream, offsets) != StatusOk) {
      return false;
    }
  } catch (const foundation::Exception&) {
    return false;
  }
  EXPECT_EQ(test::saveImage(doc.document), image);
  return true;
}

TEST(Corruption, RandomBytesInTheVariableChunks) {
  const fixture::FileImage image = fixture::write(fixture::varied(93));
  const std::size_t objectsFrom = image.chunkOffsets[fixture::kSpr] + 8;
  const std::size_t objectsTo = image.chunkOffsets[fixture::kUser];
  const std::size_t playersFrom = image.chunkOffsets[fixture::kPlr] + 8;
  const std::size_t playersTo = image.chunkOffsets[fixture::kRegn];
  std::mt19937 random(20261215);
  int loaded = 0;
  for (int round = 0; round < 200; ++round) {
    foundation::Bytes bytes = image.bytes;
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < changes; ++i) {
      const bool players = random() % 4 == 0;
      const std::size_t from = players ? playersFrom : objectsFrom;
      const std::size_t to = players ? playersTo : objectsTo;
      const std::size_t at = from + random() % (to - from);
      switch (random() % 3) {
        case 0:
          bytes[at] = static_cast<std::uint8_t>(random());
          break;
        case 1: {
          // An extreme value where a count or size may stand.
          const std::int32_t values[] = {
              -1, 0, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000), 10001, 101};
          const std::int32_t value = values[random() % 6];
          if (at + 4 <= to) {
            std::memcpy(bytes.data() + at, &value, 4);
          }
          break;
        }
        default:
          bytes[at] ^= 0x80;
          break;
      }
    }
    loaded += loadIfPossible(bytes) ? 1 : 0;
  }
  // Most damage is noticed; some falls on bytes that are only carried.
  EXPECT_LT(loaded, 200);
}

TEST(Corruption, ExtremeValuesAtEveryPlayerField) {
  fixture::SavedGame game = fixture::minimal(93);
  game.players.push_back(fixture::player(1, 1, "Eins"));
  const fixture::FileImage image = fixture::write(game);
  const std::size_t entry = image.playerOffsets.at(0);
  for (std::size_t field = 0; field < 5; ++field) {
    for (std::int32_t value : {-1, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000), 100}) {
      foundation::Bytes bytes = image.bytes;
      std::memcpy(bytes.data() + entry + 4 * field, &value, 4);
      loadIfPossible(bytes);
    }
  }
}

TEST(Corruption, CutAnywhereInTheAlarmRecordStillLoads) {
  fixture::SavedGame game = fixture::minimal(92);
  game.alarm.assign(100, 0x33);
  const fixture::FileImage image = fixture::write(game);
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{99}}) {
    foundation::Bytes bytes = image.bytes;
    bytes.resize(image.chunkOffsets[fixture::kAlrm] + 8 + cut);
    EXPECT_TRUE(loadIfPossible(bytes)) << cut;
  }
}

}  // namespace
}  // namespace kestrion::savegame
