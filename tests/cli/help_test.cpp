// kestrion-cli --help and COMMAND --help: the help goes to standard output,
// exit code 0, nothing on standard error; the command itself does not run.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_cli.h"
#include "support/test_support.h"

namespace kestrion::cli {
namespace {

// Runs the tool with a request for help or for its version and compares what it prints. The help
// of the tool and of check is compared in full, so a change to either text has to be made here
// too; the other commands are checked by their usage line and a few fixed parts. The last two
// tests mark the limits: behind "--" the word --help is an ordinary argument, and --version
// without a command asks for the tool's own version.
TEST(CliHelp, ToolHelpListsEveryCommand) {
  test::TempDir dir;
  for (const char* option : {"--help", "-h"}) {
    // Both spellings have to give the same text; the option streamed into each check tells which
    // one failed.
    const test::CliResult result = test::runKestrionCli(dir.path(), {option});
    EXPECT_EQ(result.exitCode, 0) << option;
    EXPECT_EQ(result.err, "") << option;
    // Neighbouring literals are joined by the compiler, so a line of output ends only at \n:
    // "Spielstand " and "nach OUT" stand in one line.
    EXPECT_EQ(result.out,
              "Aufruf: kestrion-cli BEFEHL [OPTIONEN] [ARGUMENTE]\n"
              "       kestrion-cli BEFEHL --help\n"
              "Liest, prüft und ändert Spielstände von Lords of Magic (Versionen 92 und 93).\n"
              "\n"
              "Befehle:\n"
              "  check   prüft, ob FILE ein Spielstand ist, und nennt die Lage der Chunks\n"
              "  save    liest IN (Spielstand oder Hex-Text) und schreibt es als Spielstand "
              "nach OUT\n"
              "  tohex   liest IN (Spielstand oder Hex-Text) und schreibt es als Hex-Text nach "
              "OUT\n"
              "  game    zeigt die Installation des Spiels und schaltet \"Spiel als Balkoth "
              "möglich\"\n"
              "  tree    gibt den Baum des Spielstands IN aus\n"
              "  set     setzt Werte wie im Bearbeiten-Dialog und schreibt OUT als Spielstand\n"
              "  find    gibt die Pfade der Knoten aus, die TEXT enthalten\n"
              "  diff    vergleicht zwei Spielstände und gibt die Unterschiede aus\n"
              "\n"
              "Optionen:\n"
              "  -h, --help        zeigt diese Hilfe und endet\n"
              "  --version         zeigt die Version und endet\n"
              "\n"
              "Exit-Status: 0 Erfolg, 1 Fehler (Grund auf der Standardfehlerausgabe),\n"
              "2 falscher Aufruf. Anders find und diff, wie grep und diff: 0 gefunden bzw.\n"
              "keine Unterschiede, 1 nichts gefunden bzw. Unterschiede, 2 falscher Aufruf\n"
              "oder eine Datei nicht lesbar.\n"
              "Mehr in der Handbuchseite: man kestrion-cli\n")
        << option;
  }
}

// check takes neither --version nor --no-backup, unlike save; the comparison in full also makes
// sure that its help doesn't list them.
TEST(CliHelp, CheckHelp) {
  test::TempDir dir;
  const test::CliResult result = test::runKestrionCli(dir.path(), {"check", "--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "Aufruf: kestrion-cli check [--] FILE\n"
            "Prüft, ob FILE ein Spielstand von Lords of Magic ist, und gibt die Lage\n"
            "der acht Chunks (Name und Offset) aus. Die Datei wird nicht verändert.\n"
            "\n"
            "Optionen:\n"
            "  --                beendet die Optionen: jedes weitere Argument ist ein\n"
            "                    Name oder Wert, auch wenn es mit - beginnt (-- -f\n"
            "                    nennt die Datei -f)\n"
            "  -h, --help        zeigt diese Hilfe und endet\n");
}

// The help stands anywhere among the arguments and wins over them: the
// command does not run, so OUT is not written even when IN exists.
TEST(CliHelp, EveryCommandHelpsInsteadOfRunning) {
  // usageLine leaves out "Aufruf: kestrion-cli ", which the loop puts in front.
  struct Case {
    std::vector<std::string> args;
    std::string usageLine;
  };
  // The request stands directly behind the command, or at the end. The set call has NODE and ROW
  // but no VALUE, which alone would be wrong usage: the help has to win over the count of
  // arguments as well.
  const std::vector<Case> cases = {
      {{"save", "in.sav", "out.sav", "--help"}, "save [--version 92|93] [--no-backup] [--] IN OUT"},
      {{"tohex", "-h", "in.sav", "out.sav"}, "tohex [--version 92|93] [--no-backup] [--] IN OUT"},
      {{"game", "--special", "on", "--help"}, "game [--special on|off]"},
      {{"tree", "--version", "93", "--help"}, "tree [--version 92|93] [--] IN"},
      {{"set", "in.sav", "out.sav", "A", "B", "--help"},
       "set [--version 92|93] [--no-backup] [--] IN OUT NODE ROW VALUE [NODE ROW VALUE ...]"},
      {{"find", "in.sav", "Held", "--help"}, "find [--version 92|93] [--] IN TEXT"},
      {{"diff", "-h", "a.sav", "b.sav"}, "diff [--version 92|93] [--] A B"},
  };
  for (const Case& c : cases) {
    // A folder of its own for each case keeps a file written by one call from failing the check of
    // the next.
    test::TempDir dir;
    const test::CliResult result = test::runKestrionCli(dir.path(), c.args);
    EXPECT_EQ(result.exitCode, 0) << c.usageLine;
    EXPECT_EQ(result.err, "") << c.usageLine;
    // rfind with position 0 can match only at the start, so it gives 0 if the output begins with
    // the text and npos otherwise. The \n at the end makes the usage line complete: an option
    // added behind it fails the test.
    EXPECT_EQ(result.out.rfind("Aufruf: kestrion-cli " + c.usageLine + "\n", 0), 0u) << result.out;
    // The \n in front ties the heading to the start of a line, so the word inside a sentence
    // doesn't count.
    EXPECT_NE(result.out.find("\nOptionen:\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  -h, --help        zeigt diese Hilfe und endet\n"),
              std::string::npos)
        << result.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.sav")) << c.usageLine;
  }
}

// find and diff end as grep and diff do; their help says so.
TEST(CliHelp, FindAndDiffGiveTheirOwnExitCodes) {
  test::TempDir dir;
  // Each text holds two lines with their break, so the wrapping is checked too. The number 1 means
  // nothing found for find but differences for diff, which is why each help has to explain its own
  // codes.
  const std::pair<const char*, const char*> cases[] = {
      {"find",
       "Exit-Status: 0 etwas gefunden, 1 nichts gefunden, 2 falscher Aufruf oder\n"
       "IN nicht lesbar (der Fehler steht dann zuletzt).\n"},
      {"diff",
       "Exit-Status: 0 keine Unterschiede, 1 Unterschiede, 2 falscher Aufruf oder\n"
       "eine Datei nicht lesbar (der Fehler steht dann zuletzt).\n"},
  };
  for (const auto& [command, exitCodes] : cases) {
    const test::CliResult result = test::runKestrionCli(dir.path(), {command, "--help"});
    // A request for help ends with 0 here too, though for a real run of these commands 0 means
    // something found or no differences.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find(exitCodes), std::string::npos) << result.out;
  }
}

// After "--" a "--help" is a value of set, not a request for help.
TEST(CliHelp, HelpAfterDoubleDashIsAnArgument) {
  test::TempDir dir;
  // The two files stand before "--", so "--help" becomes the NODE, and ROW and VALUE are missing.
  // That makes it wrong usage with exit code 2, and the empty standard output shows that no help
  // was printed.
  const test::CliResult result =
      test::runKestrionCli(dir.path(), {"set", "in.sav", "out.sav", "--", "--help"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("kestrion-cli: ", 0), 0u) << result.err;
}

TEST(CliHelp, VersionOfTheTool) {
  test::TempDir dir;
  // Without a command --version takes no value; behind save, tohex, tree, set, find and diff it
  // expects 92 or 93.
  const test::CliResult result = test::runKestrionCli(dir.path(), {"--version"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  // The number is part of the expected text, so this line has to change with each new version of
  // the tool.
  EXPECT_EQ(result.out, "kestrion-cli 1.1.0.1\n");
}

}  // namespace
}  // namespace kestrion::cli
