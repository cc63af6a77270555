// The hex export of whole saved games compared with the text that the fixture
// oracle (tools/fixture/hex_oracle.h) computes on its own from the same game
// description: every character, TAB and line break must agree.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core_test_support.h"
#include "fixture/games.h"
#include "fixture/hex_oracle.h"
#include "fixture/writer.h"
#include "foundation/cp1252.h"

namespace kestrion {
namespace {

/// A progress dialog that never cancels and counts the reports it gets.
class CountingProgress : public foundation::IProgress {
 public:
  std::int32_t PushArea(std::int32_t) override { return depth++; }
  void NextArea() override {}
  void PopArea() override { --depth; }
  bool SetProgress(std::uint8_t) override {
    ++reports;
    return false;
  }
  bool Cancelled() const override { return false; }
  void SetAllowCancel(bool) override {}

  int depth = 0;
  int reports = 0;
};

/// Lines shown with their TABs and CRs visible.
std::string visible(const std::string& line) {
  std::string shown;
  for (char c : line) {
    if (c == '\t') {
      shown += "<TAB>";
    } else if (c == '\r') {
      shown += "<CR>";
    } else {
      shown.push_back(c);
    }
  }
  return foundation::cp1252ToUtf8(shown);
}

std::string firstDifference(const std::string& expected, const std::string& actual) {
  return test::firstDifference(expected, actual, visible);
}

struct GameCase {
  const char* name;
  fixture::SavedGame (*make)(std::int32_t);
  std::int32_t version;
};

class OracleHex : public ::testing::TestWithParam<GameCase> {};

TEST_P(OracleHex, ExportIsTheOraclesText) {
  const GameCase& c = GetParam();
  const fixture::SavedGame game = c.make(c.version);
  test::CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, fixture::write(game).bytes), StatusOk);
  EXPECT_TRUE(doc.services.messages.empty());

  Status status = StatusError;
  const std::string actual = test::saveHex(doc.document, &status);
  EXPECT_EQ(status, StatusOk);
  const std::string expected = fixture::expectedHexText(game);
  const std::string difference = firstDifference(expected, actual);
  EXPECT_TRUE(difference.empty()) << difference;
}

INSTANTIATE_TEST_SUITE_P(Games, OracleHex,
                         ::testing::Values(GameCase{"minimal92", fixture::minimal, 92},
                                           GameCase{"minimal93", fixture::minimal, 93},
                                           GameCase{"varied92", fixture::varied, 92},
                                           GameCase{"varied93", fixture::varied, 93},
                                           GameCase{"demo92", fixture::demo, 92},
                                           GameCase{"demo93", fixture::demo, 93}),
                         [](const auto& param) { return std::string(param.param.name); });

/// Games whose export mends what a literal export would break: names with
/// unbalanced parentheses (a comment of the text must stay closed), type codes
/// in front of places that differ from the place's own header or record
/// (written as read), and game and alarm records of odd and zero length.
std::vector<std::pair<std::string, fixture::SavedGame>> mendedGames() {
  using namespace foundation::literals;
  std::vector<std::pair<std::string, fixture::SavedGame>> games;

  fixture::SavedGame names = fixture::varied(93);
  names.players[0].setName("Mortis (der");
  names.places[0].partyList.parties[0].actors[0].setName("Adalbert) v.");
  names.places[9].city.setName("Burg ((");
  games.emplace_back("names", std::move(names));

  fixture::SavedGame codes = fixture::varied(92);
  codes.places[1].header[0] = 3;                        // a great temple whose header says city
  codes.places[4].header[0] = 1;                        // a mage tower whose header says hut
  codes.places[9].header[0] = 5;                        // a city whose header says 5
  codes.places[0].partyList.parties[0].objectType = 4;  // open terrain, party type 4
  for (fixture::Place& place : codes.places) {
    if (place.kind == fixture::PlaceKind::Seven) {
      place.seven[0] = 9;  // a type 7 place whose record begins with 9
    }
  }
  games.emplace_back("codes", std::move(codes));

  fixture::SavedGame odd = fixture::demo(93);
  odd.game = {0x05, 0x00, 0x00, 0x00, 0xAB};
  odd.alarm = {0x01, 0x02, 0x03};
  games.emplace_back("odd records", std::move(odd));

  fixture::SavedGame empty = fixture::demo(92);
  empty.game.clear();
  games.emplace_back("empty game record", std::move(empty));
  return games;
}

TEST(OracleHexMended, ExportIsTheOraclesText) {
  for (const auto& [name, game] : mendedGames()) {
    SCOPED_TRACE(name);
    test::CoreDocument doc;
    ASSERT_EQ(test::loadImage(doc.document, fixture::write(game).bytes), StatusOk);
    Status status = StatusError;
    const std::string actual = test::saveHex(doc.document, &status);
    EXPECT_EQ(status, StatusOk);
    const std::string difference = firstDifference(fixture::expectedHexText(game), actual);
    EXPECT_TRUE(difference.empty()) << difference;
  }
}

// Progress reports during the export (before every 102nd place of the object
// list) leave the text as it is.
TEST(OracleHexProgress, ReportsDoNotChangeTheText) {
  fixture::SavedGame game = fixture::varied(93);
  const fixture::Place spare = game.places.back();
  while (game.places.size() < 250) {
    game.places.push_back(spare);
  }
  test::CoreDocument doc;
  ASSERT_EQ(test::loadImage(doc.document, fixture::write(game).bytes), StatusOk);

  CountingProgress progress;
  auto sink = std::make_unique<foundation::MemoryStream>();
  foundation::MemoryStream* bytes = sink.get();
  // The hex stream owns the memory stream: read it while the stream lives.
  hexfile::THexFileStream hex(&progress, std::move(sink));
  EXPECT_EQ(doc.document.SaveAsHex(hex), StatusOk);
  EXPECT_GE(progress.reports, 2);
  const std::string actual(bytes->bytes().begin(), bytes->bytes().end());
  const std::string difference = firstDifference(fixture::expectedHexText(game), actual);
  EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace
}  // namespace kestrion
