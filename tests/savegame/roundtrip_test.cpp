// Load -> save -> compare bytes, and hex export -> import -> save -> compare,
// for the fixture builder's games in both versions.

#include <gtest/gtest.h>

#include <string>

#include "core_test_support.h"
#include "fixture/games.h"
#include "fixture/writer.h"

namespace kestrion::savegame {
namespace {

using test::CoreDocument;

struct GameCase {
  const char* name;
  fixture::SavedGame (*make)(std::int32_t);
  std::int32_t version;
};

void PrintTo(const GameCase& c, std::ostream* out) {
  *out << c.name;
}

class RoundTrip : public ::testing::TestWithParam<GameCase> {};

TEST_P(RoundTrip, SavedGameAndHexTextGiveTheSameBytes) {
  const GameCase& c = GetParam();
  const foundation::Bytes bytes = fixture::write(c.make(c.version)).bytes;

  CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, bytes), StatusOk);
  EXPECT_EQ(doc.document.Version(), c.version);
  EXPECT_TRUE(doc.services.messages.empty());
  EXPECT_EQ(test::saveImage(doc.document), bytes);

  Status status = StatusError;
  const std::string text = test::saveHex(doc.document, &status);
  ASSERT_EQ(status, StatusOk);

  // Read the hex text the way a hex file is opened: check the image, then
  // read from the hex stream.
  auto hex = hexfile::THexFileStream::FromText(nullptr, text);
  ChunkOffsets offsets{};
  ASSERT_EQ(LocateChunks(hex->Image(), offsets), 0);
  CoreDocument fromHex;
  ASSERT_EQ(fromHex.document.LoadFromStream(*hex, offsets), StatusOk);
  EXPECT_EQ(test::saveImage(fromHex.document), bytes);
  EXPECT_EQ(test::saveHex(fromHex.document), text);
}

INSTANTIATE_TEST_SUITE_P(Games, RoundTrip,
                         ::testing::Values(GameCase{"minimal92", fixture::minimal, 92},
                                           GameCase{"minimal93", fixture::minimal, 93},
                                           GameCase{"varied92", fixture::varied, 92},
                                           GameCase{"varied93", fixture::varied, 93},
                                           GameCase{"demo93", fixture::demo, 93},
                                           GameCase{"largest92", fixture::largest, 92}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kestrion::savegame
