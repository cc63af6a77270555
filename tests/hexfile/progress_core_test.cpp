/*
 * Checks a progress bar divided into nested areas, and the functions that shorten a path for a
 * label. ProgressCore keeps a stack of areas, and together they decide where the percentage given
 * to SetProgress lands on the bar. Lambdas in its hooks take the place of a window. ShortenPath
 * cuts to a number of characters; UpdateText lowers that number until a measuring callback finds
 * the text narrow enough.
 */
#include "hexfile/progress_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/cp1252.h"
#include "foundation/errors.h"

namespace kestrion::hexfile {
namespace {

using namespace foundation::literals;

// Part 1 of 4 begins at 25 and is 25 wide. Part 2 of 7 inside it begins at 25 + 25 * 2 / 7 =
// 32.14, shown as 32, and takes 1/28 of the bar. Reporting 50 percent adds 50 / 28 = 1.79, and
// 33.9 rounds to 34.
TEST(ProgressCore, BarPositionOfNestedAreas) {
  ProgressCore progress;
  progress.Reset();
  progress.Start(4);
  progress.NextArea();  // outer part 1 of 4
  progress.PushArea(7);
  progress.SetCurrentArea(2);
  EXPECT_EQ(progress.AreaBase(), 32);
  EXPECT_FLOAT_EQ(progress.AreaScale(), 1.0F / 28.0F);
  EXPECT_FALSE(progress.SetProgress(50));
  EXPECT_EQ(progress.BarPosition(), 34);
}

TEST(ProgressCore, AreasWithoutEntries) {
  ProgressCore progress;
  EXPECT_EQ(progress.AreaBase(), 0);
  EXPECT_FLOAT_EQ(progress.AreaScale(), 1.0F);
  const std::string message =
      "TProgressObject.GetCurrentArea: Keine Listeneinträge vorhanden!"_ansi;
  try {
    progress.NextArea();
    FAIL() << "NextArea without an area must raise";
  } catch (const foundation::Exception& error) {
    EXPECT_EQ(std::string(error.what()), message);
  }
  EXPECT_THROW(progress.GetCurrentArea(), foundation::Exception);
  progress.SetCurrentArea(3);  // nothing happens
  progress.PopArea();          // nothing happens
  EXPECT_EQ(progress.AreaCount(), 0);
}

// Entries are told apart by their place on the stack, not by their value: with (0, 3) there twice,
// the change must leave the outer entry at 0.
TEST(ProgressCore, SetCurrentAreaChangesTheInnermostEvenWhenAnOuterIsEqual) {
  ProgressCore progress;
  progress.PushArea(3);
  progress.PushArea(3);
  progress.SetCurrentArea(1);
  EXPECT_EQ(progress.Area(0).x, 0);
  EXPECT_EQ(progress.Area(1).x, 1);
  progress.PopArea();
  progress.SetCurrentArea(1);  // now (1, 3) is the only entry
  progress.PushArea(3);
  progress.SetCurrentArea(1);  // equal to the outer entry
  EXPECT_EQ(progress.Area(0).x, 1);
  EXPECT_EQ(progress.Area(1).x, 1);
  EXPECT_EQ(progress.GetCurrentArea(), 1);
  // The refresh shows the beginning of the part: 100 * (1/3 + 1/9) = 44.4.
  EXPECT_EQ(progress.BarPosition(), 44);
}

// The result of a report is settled before its events are processed, so a click during report 10
// still returns false and the bar moves to 10. Report 20 finds the flag set and returns true.
TEST(ProgressCore, CancelClickIsSeenAtTheNextReport) {
  ProgressCore progress;
  progress.Reset();
  progress.Start(1);
  int processed = 0;
  progress.Hooks().processEvents = [&] {
    ++processed;
    progress.SetCancelled(true);  // the click handled while events are processed
  };
  EXPECT_FALSE(progress.SetProgress(10));
  EXPECT_TRUE(progress.Cancelled());
  EXPECT_EQ(progress.BarPosition(), 10);
  EXPECT_TRUE(progress.SetProgress(20));
  EXPECT_EQ(processed, 1);                // no events processed once cancelled
  EXPECT_EQ(progress.BarPosition(), 10);  // and the bar stays
  progress.Reset();
  EXPECT_FALSE(progress.Cancelled());
  EXPECT_EQ(progress.BarPosition(), 0);
}

// While cancelling is not allowed, the flag is frozen in both directions. The last true in the
// list of button states comes from Reset.
TEST(ProgressCore, AllowCancelGuardsTheCancelFlag) {
  ProgressCore progress;
  std::vector<bool> buttonStates;
  progress.Hooks().allowCancelChanged = [&](bool allow) { buttonStates.push_back(allow); };
  progress.SetAllowCancel(false);
  progress.SetAllowCancel(false);  // unchanged: no notification
  progress.SetCancelled(true);
  EXPECT_FALSE(progress.Cancelled());
  progress.SetAllowCancel(true);
  progress.SetCancelled(true);
  EXPECT_TRUE(progress.Cancelled());
  progress.SetAllowCancel(false);
  progress.SetCancelled(false);  // cannot be cleared either
  EXPECT_TRUE(progress.Cancelled());
  progress.Reset();  // allows cancelling again and clears the flag
  EXPECT_FALSE(progress.Cancelled());
  EXPECT_TRUE(progress.AllowCancel());
  EXPECT_EQ(buttonStates, (std::vector<bool>{false, true, false, true}));
}

TEST(ProgressCore, BusyIndicatorTurnsOnceAReport) {
  ProgressCore progress;
  std::vector<int> steps;
  progress.Hooks().busyStepShown = [&](int step) { steps.push_back(step); };
  for (int i = 0; i < 14; ++i) {
    progress.SetProgress(0);
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
  progress.Reset();
  EXPECT_EQ(progress.BusyStep(), 0);
}

TEST(ProgressCore, StartAndFinishCallTheirHooks) {
  ProgressCore progress;
  std::vector<std::string> calls;
  progress.Hooks().started = [&] { calls.push_back("started"); };
  progress.Hooks().finished = [&] { calls.push_back("finished"); };
  progress.Reset();
  progress.Start(3);
  EXPECT_EQ(progress.AreaCount(), 1);
  EXPECT_EQ(progress.Area(0), (foundation::Point{0, 3}));
  progress.Finish();
  EXPECT_EQ(progress.AreaCount(), 1);  // kept until the next Reset
  EXPECT_EQ(calls, (std::vector<std::string>{"started", "finished"}));
}

// Exact halves go to the even neighbour; rounding up would turn 12.5 into 13. Eighths are exact in
// binary floating point, so these are true halves.
TEST(ProgressCore, AreaBaseRoundsHalfToEven) {
  ProgressCore progress;
  progress.PushArea(8);
  progress.SetCurrentArea(1);  // 12.5 -> 12
  EXPECT_EQ(progress.AreaBase(), 12);
  progress.SetCurrentArea(3);  // 37.5 -> 38
  EXPECT_EQ(progress.AreaBase(), 38);
}

TEST(CharPositions, OneBasedAscending) {
  const auto positions = CharPositions('\\', "C:\\Spiele\\Magie\\Saves\\Spiel1.sav");
  ASSERT_EQ(positions->Count(), 4);
  EXPECT_EQ(positions->Items(0), 3);
  EXPECT_EQ(positions->Items(1), 10);
  EXPECT_EQ(positions->Items(2), 16);
  EXPECT_EQ(positions->Items(3), 22);
  EXPECT_EQ(CharPositions('/', "none")->Count(), 0);
}

TEST(ShortenPath, CutsBetweenSeparatorsOrKeepsTheFileName) {
  const std::string path = "C:\\Spiele\\Magie\\Saves\\Spiel1.sav";
  struct Case {
    std::int32_t maxLength;
    std::string expected;
  };
  // The path has 32 characters, so a limit of 32 leaves it whole. At 25 the result has 23, at 20
  // it has 17, and at 12 the file name of 10 stands alone. The dots are not cut: a limit of 2
  // still gives 3 characters.
  const Case cases[] = {
      {40, path},
      {32, path},
      {25, "C:\\...\\Saves\\Spiel1.sav"},
      {20, "C:\\...\\Spiel1.sav"},
      {12, "Spiel1.sav"},
      {8, "Spiel..."},
      {2, "..."},
  };
  for (const Case& c : cases) {
    std::string result = "previous";
    ShortenPath(path, c.maxLength, result, '\\');
    EXPECT_EQ(result, c.expected) << c.maxLength;
  }
}

TEST(ShortenPath, UsesTheSlashByDefault) {
  std::string result;
  ShortenPath("/home/user/games/magic/saves/spiel1.sav", 30, result);
  EXPECT_EQ(result, "/home/.../saves/spiel1.sav");
}

// The result is input as well as output: with fewer than two separators it is left alone, so a
// caller must fill it beforehand.
TEST(ShortenPath, TooFewSeparatorsKeepThePreviousResult) {
  std::string result = "previous";
  ShortenPath("ein_sehr_langer_dateiname.sav", 10, result, '\\');
  EXPECT_EQ(result, "previous");
  ShortenPath("C:\\ein_sehr_langer_dateiname.sav", 10, result, '\\');
  EXPECT_EQ(result, "previous");
}

// The limit of 8 includes the three dots, which leaves 5 letters of langername. An extension is
// dropped first, so name and the dots make 7.
TEST(ShortenPath, LongFileNameWithoutExtensionIsCut) {
  std::string result;
  ShortenPath("a\\b\\langername", 8, result, '\\');
  EXPECT_EQ(result, "lange...");
  ShortenPath("a\\b\\name.extension", 8, result, '\\');
  EXPECT_EQ(result, "name...");
}

// Every character 7 pixels wide.
std::optional<std::int32_t> fixedWidth(std::string_view text) {
  return static_cast<std::int32_t>(text.size()) * 7;
}

// The whole path measures 32 * 7 = 224 pixels. A width of 175 forces a cut to 23 characters, or
// 161 pixels. An empty path gives back the fourth argument.
TEST(UpdateText, ShortensUntilTheTextFits) {
  const std::string path = "C:\\Spiele\\Magie\\Saves\\Spiel1.sav";
  std::vector<std::string> messages;
  auto show = [&](const std::string& text) { messages.push_back(text); };
  EXPECT_EQ(UpdateText(path, true, 25 * 7, "", fixedWidth, show, '\\'),
            "C:\\...\\Saves\\Spiel1.sav");
  EXPECT_EQ(UpdateText(path, true, 400, "", fixedWidth, show, '\\'), path);
  EXPECT_EQ(UpdateText(path, false, 10, "", fixedWidth, show, '\\'), path);
  EXPECT_EQ(UpdateText("", true, 10, "shown", fixedWidth, show, '\\'), "shown");
  EXPECT_TRUE(messages.empty());
}

TEST(UpdateText, NarrowLabelEndsAtLengthZero) {
  const std::string path = "C:\\Spiele\\Magie\\Saves\\Spiel1.sav";
  int measurements = 0;
  auto counting = [&](std::string_view text) {
    ++measurements;
    return fixedWidth(text);
  };
  // The dots alone measure 21 pixels, more than 10, so no length fits and the search runs to its
  // end.
  EXPECT_EQ(UpdateText(path, true, 10, "", counting, nullptr, '\\'), "...");
  EXPECT_EQ(measurements, 32);  // lengths 32 down to 1; length 0 is not measured
}

TEST(UpdateText, FailedMeasurementShowsAMessage) {
  const std::string path = "C:\\Spiele\\Magie\\Saves\\Spiel1.sav";
  std::vector<std::string> messages;
  int calls = 0;
  auto failing = [&](std::string_view text) -> std::optional<std::int32_t> {
    // Lengths 32, 31 and 30 are measured in turn, so the failure meets the text cut to 30. That
    // text is returned although its width is unknown.
    if (++calls == 3) {
      return std::nullopt;
    }
    return fixedWidth(text);
  };
  const std::string shown = UpdateText(
      path, true, 10, "", failing, [&](const std::string& text) { messages.push_back(text); },
      '\\');
  EXPECT_EQ(messages, (std::vector<std::string>{"Schiefgegangen"}));
  std::string expected = path;
  ShortenPath(path, 30, expected, '\\');
  EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace kestrion::hexfile
