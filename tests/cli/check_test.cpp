// Runs the built kestrion-cli on files in a temporary folder and compares its
// standard output, standard error and exit code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_cli.h"
#include "support/chunk_image.h"
#include "support/test_support.h"

namespace kestrion::cli {
namespace {

// The test's own folder also serves as the log folder, so tests here need only one TempDir.
test::CliResult runCli(const test::TempDir& dir, const std::vector<std::string>& args) {
  return test::runKestrionCli(dir.path(), args);
}

// Compared in full after the error line, so any change to the program's usage text must be
// repeated here.
const char* const Usage =
    "Aufruf:\n"
    "  kestrion-cli check [--] FILE\n"
    "  kestrion-cli save [--version 92|93] [--no-backup] [--] IN OUT\n"
    "  kestrion-cli tohex [--version 92|93] [--no-backup] [--] IN OUT\n"
    "  kestrion-cli game [--special on|off]\n"
    "  kestrion-cli tree [--version 92|93] [--] IN\n"
    "  kestrion-cli set [--version 92|93] [--no-backup] [--] IN OUT NODE ROW VALUE [NODE ROW "
    "VALUE ...]\n"
    "  kestrion-cli find [--version 92|93] [--] IN TEXT\n"
    "  kestrion-cli diff [--version 92|93] [--] A B\n";

// The sizes set in the shape can be read back from the offsets. A chunk starts with an 8-byte tag,
// so LS_USER follows LS_SPR_ by 8 + 100 = 108 bytes (196644 to 196752), and LS_PLR_ follows
// LS_GAME by 8 + 50 = 58 (203032 to 203090).
TEST(CliCheck, PrintsTheEightOffsetsOfASavedGame) {
  test::TempDir dir;
  test::ChunkImageShape shape;
  shape.objectList.assign(100, 0);
  shape.gameRecordSize = 50;
  const auto image = test::makeChunkImage(shape);
  // The space and the umlaut in the name check that such a path reaches the program intact.
  test::writeFileBytes(dir / "Spielstand ä.sav", image.bytes);
  const auto result = runCli(dir, {"check", (dir / "Spielstand ä.sav").string()});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "LS_VER_ 0\n"
            "LS_MAP_ 12\n"
            "LS_SPR_ 196644\n"
            "LS_USER 196752\n"
            "LS_GAME 203032\n"
            "LS_PLR_ 203090\n"
            "LS_REGN 203102\n"
            "LS_ALRM 311202\n");
}

TEST(CliCheck, RejectsAFileThatIsNoSavedGame) {
  test::TempDir dir;
  auto lowerCase = test::makeChunkImage();
  // Only the seven letters of one tag change and all sizes and offsets stay valid, so the
  // rejection shows that tags are compared case-sensitively.
  std::memcpy(lowerCase.bytes.data() + lowerCase.offsets[savegame::ChunkUser], "ls_user", 7);
  // This file ends right after its first tag, so the chunks that should follow are absent.
  test::writeFileBytes(dir / "klein.sav", {'L', 'S', '_', 'V', 'E', 'R', '_', 0});
  test::writeFileBytes(dir / "ls_user.sav", lowerCase.bytes);
  for (const char* name : {"klein.sav", "ls_user.sav"}) {
    SCOPED_TRACE(name);
    const std::string file = (dir / name).string();
    const auto result = runCli(dir, {"check", file});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, file + " ist keine LoM-Datei.\n");
  }
}

TEST(CliCheck, NamesTheFileAsGiven) {
  test::TempDir dir;
  // A NUL byte makes it a binary file rather than hex text.
  test::writeFileBytes(dir / "x.sav", {1, 0, 3});
  // A relative name with a dot component is repeated unchanged.
  const std::string file =
      (dir.path().lexically_relative(std::filesystem::current_path()) / "." / "x.sav").string();
  const auto result = runCli(dir, {"check", file});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, file + " ist keine LoM-Datei.\n");
}

// A file that cannot be opened gets its own message, distinct from the one for a readable file
// that is no saved game, but the same exit code 1.
TEST(CliCheck, ReportsAFileThatCannotBeOpened) {
  test::TempDir dir;
  const std::string file = (dir / "fehlt.sav").string();
  const auto result = runCli(dir, {"check", file});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Die Datei " + file + " kann nicht geöffnet werden.\n");
}

TEST(CliCheck, WrongUsageExitsWith2) {
  test::TempDir dir;
  // This file is never created: too many arguments must give the usage error with code 2, not the
  // open error with code 1.
  const std::string file = (dir / "a.sav").string();
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"check"}, std::string("kestrion-cli: Datei fehlt\n") + Usage},
      {{"check", file, file}, std::string("kestrion-cli: zu viele Argumente\n") + Usage},
  };
  for (const Case& c : cases) {
    // The argument count, 1 or 3, is enough to tell the two cases apart in a failure report.
    SCOPED_TRACE(c.args.size());
    const auto result = runCli(dir, c.args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

}  // namespace
}  // namespace kestrion::cli
