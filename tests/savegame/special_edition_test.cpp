// Recognising a saved game of the later Special Edition (fixture built by
// fixture::specialEdition: a minimal game with "LS_MULT" after the version).

#include <gtest/gtest.h>

#include <optional>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "savegame/chunk_table.h"

namespace kestrion::savegame {
namespace {

// Checks both sides of recognising a Special Edition save from the opening bytes of its image.
// Images that qualify must yield their version number while LocateChunks refuses them; near
// misses, each off in one respect, and images cut short must yield nullopt.
TEST(SpecialEditionVersion, NamesTheVersionOfASpecialEditionSave) {
  // 108 is the lowest version accepted here, as 107 is refused below; 0x7FFFFFFF is the largest a
  // signed 32-bit number holds.
  for (const std::int32_t version : {108, 111, 0x7FFFFFFF}) {
    const foundation::Bytes image = fixture::specialEdition(version);
    EXPECT_EQ(SpecialEditionVersion(image), version);
    ChunkOffsets offsets{};
    EXPECT_EQ(LocateChunks(image, offsets), -1) << "not readable as a saved game";
  }
}

TEST(SpecialEditionVersion, NothingForAnyOtherFile) {
  struct Case {
    const char* name;
    foundation::Bytes image;
  };
  // Version 111 would qualify, so the one changed byte alone must cause the refusal.
  foundation::Bytes noVersionTag = fixture::specialEdition(111);
  noVersionTag[6] = 'X';
  foundation::Bytes multiElsewhere = fixture::write(fixture::minimal(111)).bytes;
  const foundation::Bytes multi = {'L', 'S', '_', 'M', 'U', 'L', 'T', 0};
  // Offset 20 puts the marker eight bytes late: it belongs at 12 to 19, where this game has its
  // map tag.
  multiElsewhere.insert(multiElsewhere.begin() + 20, multi.begin(), multi.end());
  foundation::Bytes noNul = fixture::specialEdition(111);
  // Byte 19 ends the eight-byte marker; comparing just its seven letters would wrongly accept this
  // image.
  noNul[19] = ' ';
  const Case cases[] = {
      {"a game of version 93", fixture::write(fixture::minimal(93)).bytes},
      {"a game of version 111 without LS_MULT", fixture::write(fixture::minimal(111)).bytes},
      {"version 107", fixture::specialEdition(107)},
      {"version 93", fixture::specialEdition(93)},
      {"a negative version", fixture::specialEdition(-111)},
      {"no version tag", noVersionTag},
      {"LS_MULT behind the map tag", multiElsewhere},
      {"LS_MULT without its NUL", noNul},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpecialEditionVersion(c.image), std::nullopt) << c.name;
  }
}

// Every cut of the first tags and the version is too short to tell.
TEST(SpecialEditionVersion, ShortImagesAreNoSpecialEditionSaves) {
  const foundation::Bytes full = fixture::specialEdition(111);
  for (std::size_t size = 0; size < 20; ++size) {
    const foundation::Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(SpecialEditionVersion(cut), std::nullopt) << size;
  }
  // Twenty bytes, up to and including the marker's NUL, are enough: nothing behind them is needed.
  const foundation::Bytes exact(full.begin(), full.begin() + 20);
  EXPECT_EQ(SpecialEditionVersion(exact), 111);
}

}  // namespace
}  // namespace kestrion::savegame
