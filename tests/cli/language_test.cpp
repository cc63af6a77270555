// kestrion-cli in either language: the locale chooses, "--lang" overrides;
// without a locale, and with C, C.UTF-8, POSIX or --lang de, every output is
// exactly the German one; set takes German paths and rows under any locale;
// the hex text never changes with the language.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "foundation/cp1252.h"
#include "run_cli.h"
#include "support/test_support.h"
#include "ui_core/sample_games.h"

namespace kestrion::test {
namespace {

using namespace foundation::literals;

// Runs the tool on one sample game under different locales and language options and compares the
// runs with each other. The fixture writes the game anew for each test, and the locale goes to the
// tool as a list of environment settings, of which English is the one used for English runs. A run
// without such settings gives the German reference. Trees are compared as text, the results of set
// and tohex as bytes of the files written, since the language may change what is shown but not
// what is saved.
const std::vector<std::string> English = {"LANG=en_US.UTF-8"};

// GoogleTest makes a new object for each test, so each has its own folder. dir_ is built with the
// object and therefore exists before SetUp writes into it.
class CliLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override { writeFileBytes(in(), fixture::write(sampleGame()).bytes); }
  std::filesystem::path in() const { return dir_ / "in.sav"; }
  TempDir dir_;
};

TEST_F(CliLanguageTest, TheLocaleOrTheOptionChoosesTheTreesLanguage) {
  const CliResult german = runKestrionCli(dir_.path(), {"tree", in().string()});
  // ASSERT ends the test here, because the later comparisons with this output would prove nothing
  // if the run had failed.
  ASSERT_EQ(german.exitCode, 0) << german.err;
  EXPECT_NE(german.out.find("Spieldaten\n"), std::string::npos);
  EXPECT_NE(german.out.find("Städte"), std::string::npos);

  // Every way of asking for German gives today's tree byte for byte.
  const std::vector<std::vector<std::string>> germanLocales = {{"LANG=C"},
                                                               {"LANG=C.UTF-8"},
                                                               {"LC_ALL=POSIX", "LANG=en_US.UTF-8"},
                                                               {"LANG=de_DE.UTF-8"},
                                                               {"LANGUAGE=de_AT:en", "LANG=en_US"}};
  // Two entries check the order of precedence: LC_ALL=POSIX wins over an English LANG, and
  // LANGUAGE=de_AT:en wins over LANG=en_US with its first language. The trace shows only the last
  // setting of an entry.
  for (const auto& locale : germanLocales) {
    SCOPED_TRACE(locale.back());
    EXPECT_EQ(runKestrionCli(dir_.path(), {"tree", in().string()}, locale).out, german.out);
  }
  // The option has to win over an English locale, whether its value is a separate argument before
  // the file or, as below, joined by = behind it.
  EXPECT_EQ(runKestrionCli(dir_.path(), {"tree", "--lang", "de", in().string()}, English).out,
            german.out);
  EXPECT_EQ(runKestrionCli(dir_.path(), {"tree", in().string(), "--lang=de"}, English).out,
            german.out);

  const CliResult english = runKestrionCli(dir_.path(), {"tree", in().string()}, English);
  ASSERT_EQ(english.exitCode, 0) << english.err;
  // A match at position 0 means that the tree begins with this line, so nothing may be printed
  // before it.
  EXPECT_EQ(english.out.rfind("Game data\n", 0), 0U) << english.out;
  for (const char* text : {"Cities", "Capital Death", "Name = ", "Average hit points"}) {
    EXPECT_NE(english.out.find(text), std::string::npos) << text << "\n" << english.out;
  }
  // Finding the English words isn't enough: a tree with a few labels left in German would pass the
  // loop above.
  for (const char* text : {"Spieldaten", "Städte", "Hauptstadt", "Trefferdurchschnitt"}) {
    EXPECT_EQ(english.out.find(text), std::string::npos) << text;
  }
  // The same tree line for line: only the words differ.
  EXPECT_EQ(std::count(english.out.begin(), english.out.end(), '\n'),
            std::count(german.out.begin(), german.out.end(), '\n'));
  // The option may also stand before the command, and has to give the same bytes as the English
  // locale.
  EXPECT_EQ(runKestrionCli(dir_.path(), {"--lang", "en", "tree", in().string()}).out, english.out);
}

TEST_F(CliLanguageTest, MessagesAndHelpFollowTheLanguage) {
  const CliResult germanHelp = runKestrionCli(dir_.path(), {"--help"});
  const CliResult englishHelp = runKestrionCli(dir_.path(), {"--help"}, English);
  EXPECT_NE(germanHelp.out.find("Befehle:"), std::string::npos);
  EXPECT_NE(englishHelp.out.find("Commands:"), std::string::npos) << englishHelp.out;
  EXPECT_EQ(englishHelp.out.find("Befehle"), std::string::npos);

  // With no arguments at all the command is missing. This is wrong usage, so the code is 2, and
  // the message must not be the German one.
  const CliResult missing = runKestrionCli(dir_.path(), {}, English);
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.err.find("Befehl fehlt"), std::string::npos) << missing.err;

  // The German node name is found under the English locale too, so the error is about the row. The
  // message is English but repeats both names as typed. The call itself is well formed, hence exit
  // code 1 and not 2.
  const CliResult unknownRow = runKestrionCli(
      dir_.path(), {"set", in().string(), (dir_ / "out.sav").string(), "Spieldaten", "Nix", "1"},
      English);
  EXPECT_EQ(unknownRow.exitCode, 1);
  EXPECT_EQ(unknownRow.err, "kestrion-cli: node \"Spieldaten\" has no row \"Nix\"\n");
  // A set that fails must not leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.sav"));

  // An unknown language and an empty one are both wrong usage, with nothing on standard output;
  // --lang as the last argument, without a value, is checked below.
  for (const char* bad : {"fr", ""}) {
    const CliResult wrong = runKestrionCli(dir_.path(), {"tree", "--lang", bad, in().string()});
    EXPECT_EQ(wrong.exitCode, 2) << bad;
    EXPECT_EQ(wrong.out, "");
  }
  EXPECT_EQ(runKestrionCli(dir_.path(), {"tree", in().string(), "--lang"}).exitCode, 2);
}

TEST_F(CliLanguageTest, SetTakesGermanNamesUnderAnyLocaleAndEnglishOnesUnderEnglish) {
  const std::string german = (dir_ / "german.sav").string();
  const std::string english = (dir_ / "english.sav").string();
  const std::string reference = (dir_ / "reference.sav").string();
  // The reference is made with German names and no locale. One call carries two changes of three
  // arguments each, a city's name and the round, and the backslash, doubled in the source,
  // separates the steps of a node's path.
  ASSERT_EQ(runKestrionCli(dir_.path(), {"set", in().string(), reference,
                                         "Spieldaten\\Leben\\Städte\\Hauptstadt Tod", "Name",
                                         "Feste", "Spieldaten", "Runde", "6"})
                .exitCode,
            0);
  const CliResult byGerman =
      runKestrionCli(dir_.path(),
                     {"set", in().string(), german, "Spieldaten\\Leben\\Städte\\Hauptstadt Tod",
                      "Name", "Feste", "Spieldaten", "Runde", "6"},
                     English);
  EXPECT_EQ(byGerman.exitCode, 0) << byGerman.err;
  const CliResult byEnglish =
      runKestrionCli(dir_.path(),
                     {"set", in().string(), english, "Game data\\Life\\Cities\\Capital Death",
                      "Name", "Feste", "Game data", "Round", "6"},
                     English);
  EXPECT_EQ(byEnglish.exitCode, 0) << byEnglish.err;
  // Equal bytes show that neither the locale nor the language of the path leaves a trace in the
  // saved game.
  EXPECT_EQ(readFileBytes(german), readFileBytes(reference));
  EXPECT_EQ(readFileBytes(english), readFileBytes(reference));
  // English names are the interface's: under German they name nothing.
  EXPECT_EQ(runKestrionCli(dir_.path(), {"set", in().string(), english, "Game data", "Round", "7"})
                .exitCode,
            1);
}

TEST_F(CliLanguageTest, TheHexTextIsTheSameInEveryLanguage) {
  const std::string german = (dir_ / "german.txt").string();
  const std::string english = (dir_ / "english.txt").string();
  // Both runs have to succeed before their files are read, so ASSERT stops the test at the first
  // failure.
  ASSERT_EQ(runKestrionCli(dir_.path(), {"tohex", in().string(), german}).exitCode, 0);
  ASSERT_EQ(runKestrionCli(dir_.path(), {"tohex", in().string(), english}, English).exitCode, 0);
  EXPECT_EQ(readFileBytes(german), readFileBytes(english));
  // Two empty files would be equal as well, so the comparison above counts only if there is some
  // text.
  EXPECT_FALSE(readFileBytes(german).empty());
}

}  // namespace
}  // namespace kestrion::test
