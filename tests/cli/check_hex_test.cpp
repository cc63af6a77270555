// kestrion-cli check on annotated hex text: the text is converted and the
// chunk check runs on the image, as when the editor opens a hex file.

#include <gtest/gtest.h>

#include <string>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "run_cli.h"
#include "support/test_support.h"

namespace kestrion::cli {
namespace {

TEST(CliCheckHex, HexTextGivesTheOffsetsOfItsImage) {
  test::TempDir logs;
  test::TempDir dir;
  const fixture::FileImage image = fixture::write(fixture::varied(93));
  test::writeFileBytes(dir / "in.sav", image.bytes);
  const std::string in = (dir / "in.sav").string();
  const std::string hex = (dir / "in.txt").string();
  ASSERT_EQ(test::runKestrionCli(logs.path(), {"tohex", in, hex}).exitCode, 0);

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
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"(Kommentar (offen) 00", "Schließendes Kommentarzeichen fehlt\n"},
      {"4C 5", "Zweite Hexziffer fehlt\n"},
      {"4C xy", "\"x\" ist keine Hexadezimalziffer\n"},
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

}  // namespace
}  // namespace kestrion::cli
