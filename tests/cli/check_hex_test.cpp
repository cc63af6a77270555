// kestrion-cli check on annotated hex text: the text is converted and the
// chunk check runs on the image, as when the editor opens a hex file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "run_cli.h"
#include "support/broken_hex.h"
#include "support/test_support.h"

namespace kestrion::cli {
namespace {

// Checks one game in both forms, binary and hex text, against the same expected listing.
TEST(CliCheckHex, HexTextGivesTheOffsetsOfItsImage) {
  test::TempDir logs;
  test::TempDir dir;
  const fixture::FileImage image = fixture::write(fixture::varied(93));
  test::writeFileBytes(dir / "in.sav", image.bytes);
  const std::string in = (dir / "in.sav").string();
  const std::string hex = (dir / "in.txt").string();
  // The hex file is the program's own tohex output, so a failed conversion ends the test here
  // instead of showing up as a wrong check result below.
  ASSERT_EQ(test::runKestrionCli(logs.path(), {"tohex", in, hex}).exitCode, 0);

  // Tags and offsets are paired by index, giving one "TAG offset" line per chunk in file order.
  // The offsets come from the binary image, so for the hex file they must be positions in the
  // converted bytes, not in the longer text.
  std::string expected;
  for (std::size_t k = 0; k < fixture::kChunkTags.size(); ++k) {
    expected +=
        std::string(fixture::kChunkTags[k]) + " " + std::to_string(image.chunkOffsets[k]) + "\n";
  }
  for (const std::string& file : {in, hex}) {
    const test::CliResult result = test::runKestrionCli(logs.path(), {"check", file});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
  }
}

TEST(CliCheckHex, ConversionErrorsAndTextThatIsNoSavedGame) {
  test::TempDir logs;
  test::TempDir dir;
  // Each text is paired with its full error output. An empty message marks a text that converts
  // without error but yields no saved game. Comments nest: the ")" in the first text closes only
  // the inner one, so the place reported is the outer "(" in column 1. In "4C 5" the lone digit
  // stands in column 4, after two digits and a space.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"(Kommentar (offen) 00", "Stelle: Zeile 1, Spalte 1\nSchließendes Kommentarzeichen fehlt\n"},
      {"4C 5", "Stelle: Zeile 1, Spalte 4\nZweite Hexziffer fehlt\n"},
      {"4C xy", "Stelle: Zeile 1, Spalte 4\n\"x\" ist keine Hexadezimalziffer\n"},
      {"4C535F5645525F", ""},
      {"", ""},
  };
  const std::string file = (dir / "text.txt").string();
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    test::writeFileText(dir / "text.txt", text);
    const test::CliResult result = test::runKestrionCli(logs.path(), {"check", file});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, message.empty() ? file + " ist keine LoM-Datei.\n" : message);
  }
}

// Every command that reads a hex text names the place of its error on the
// line before the unchanged message, the last line; CR LF and LF alike.
TEST(CliCheckHex, ConversionErrorsNameTheirPlace) {
  test::TempDir logs;
  test::TempDir dir;
  const std::string file = (dir / "kaputt.txt").string();
  const std::string out = (dir / "out").string();
  for (const char* lineEnd : {"\r\n", "\n"}) {
    for (const test::BrokenHex& broken : test::brokenHexTexts(lineEnd)) {
      SCOPED_TRACE(broken.text);
      test::writeFileText(dir / "kaputt.txt", broken.text);
      const std::string expected = "Stelle: " + broken.place + "\n" + broken.message + "\n";
      // check and tree only read, while save and tohex also name an output file; all four must
      // fail with the same text.
      for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
               {"check", file}, {"save", file, out}, {"tohex", file, out}, {"tree", file}}) {
        const test::CliResult result = test::runKestrionCli(logs.path(), args);
        EXPECT_EQ(result.exitCode, 1) << args[0];
        EXPECT_EQ(result.out, "") << args[0];
        EXPECT_EQ(result.err, expected) << args[0];
      }
      // Nothing deletes this path between runs, so one look after the four commands catches an
      // output left by either writing command.
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  }
}

}  // namespace
}  // namespace kestrion::cli
