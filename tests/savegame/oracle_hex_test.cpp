// The hex export of whole saved games compared with the text that the fixture
// oracle (tools/fixture/hex_oracle.h) computes on its own from the same game
// description: every character, TAB and line break must agree.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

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

/// Empty when the texts agree; otherwise the number of the first line (from
/// 1) where they differ, with both lines.
std::string firstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) {
    return {};
  }
  std::istringstream want(expected);
  std::istringstream got(actual);
  std::string wantLine;
  std::string gotLine;
  for (std::size_t number = 1;; ++number) {
    const bool hasWant = static_cast<bool>(std::getline(want, wantLine));
    const bool hasGot = static_cast<bool>(std::getline(got, gotLine));
    if (!hasWant && !hasGot) {
      return "the texts differ only after their last line break";
    }
    if (!hasWant || !hasGot || wantLine != gotLine) {
      std::ostringstream report;
      report << "first difference in line " << number
             << "\n  expected: " << (hasWant ? visible(wantLine) : "(end of text)")
             << "\n  actual:   " << (hasGot ? visible(gotLine) : "(end of text)");
      return report.str();
    }
  }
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
