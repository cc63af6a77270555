// kestrion-cli set: each kind of row writes exactly the bytes its setter
// produces (the expected file is the same fixture description with the edited
// value, written by the fixture builder), and every refusal leaves OUT alone.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixture/writer.h"
#include "foundation/cp1252.h"
#include "run_cli.h"
#include "support/test_support.h"
#include "ui_core/sample_games.h"

namespace kestrion::test {
namespace {

using namespace foundation::literals;

// Node paths are the captions of the tree joined by backslashes. The player's and the city's
// captions do not contain their names (Anna, Burg), so renaming those leaves these paths valid;
// the party's caption does contain its hero's name, Held.
const std::string Player = "Spieldaten\\Leben";
const std::string Burg = "Spieldaten\\Leben\\Städte\\Hauptstadt Tod";
const std::string Parties = "Spieldaten\\Leben\\Parties";
const std::string PartyHeld = "Spieldaten\\Leben\\Parties\\Party Held";

// Returns a reference into the given game, so an edit through it changes what fixture::write will
// produce. Of its actors, 0 is the hero Held, 1 the magician Merlin and 2 a troop with single
// fighters.
fixture::Party& partyInBurg(fixture::SavedGame& game) {
  return game.places[0].partyList.parties[0];
}

// Every actor of player 2's three parties.
std::vector<fixture::Actor*> actorsOfPlayer2(fixture::SavedGame& game) {
  // The pointers lead into the game's own vectors and stay valid only while no actor is added or
  // removed. An empty party adds none.
  std::vector<fixture::Actor*> actors;
  for (int place : {0, 1, 2}) {
    auto& list = game.places[static_cast<std::size_t>(place)].partyList.parties;
    for (auto& actor : list[0].actors) {
      actors.push_back(&actor);
    }
  }
  return actors;
}

// One edit described twice: as arguments for the tool, and as the same change made to the fixture
// description. The test holds if both lead to the same bytes; out and err are the complete
// expected texts.
struct EditCase {
  const char* title;
  std::vector<std::string> assignments;  // NODE ROW VALUE ...
  std::function<void(fixture::SavedGame&)> edit;
  std::string out;
  std::string err;
};

class SetTest : public ::testing::Test {
 protected:
  // Every test starts from the sample game. A test that needs another input overwrites in.sav
  // before its run.
  void SetUp() override { writeFileBytes(in(), fixture::write(sampleGame()).bytes); }
  std::filesystem::path in() const { return dir_ / "in.sav"; }
  std::filesystem::path out() const { return dir_ / "out.sav"; }
  CliResult run(const std::vector<std::string>& assignments) {
    // The assignments follow IN and OUT, so an option passed among them also reaches the tool
    // after both paths.
    std::vector<std::string> args = {"set", in().string(), out().string()};
    args.insert(args.end(), assignments.begin(), assignments.end());
    return runKestrionCli(dir_.path(), args);
  }
  TempDir dir_;
};

TEST_F(SetTest, EachKindOfRowWritesTheBytesOfItsSetter) {
  // Several paths also test how nodes are named. One trailing backslash is accepted and repeated
  // in the output as typed, and [2] picks the second of the nodes with the same caption:
  // "Unbekannt[2]" is facility index 6 of the city.
  const EditCase cases[] = {
      {"version",
       {"Spieldaten", "Version", "92"},
       [](fixture::SavedGame& g) {
         // Only the number changes. Setting partyLayout to 93 makes the builder keep the layout
         // the file was read with, which is the mismatch the expected warning describes. The
         // warning does not change the exit code.
         g.version = 92;
         g.partyLayout = 93;
       },
       "Spieldaten / Version: 93 -> 92\n",
       "Achtung: Die Datei wurde als Version 93 gelesen und wird auch so gespeichert. Mit der "
       "Versionsnummer 92 passt die Nummer nicht mehr zum Aufbau der Datei, und weder das Spiel "
       "noch Kestrion können sie dann richtig lesen.\n"},
      {"round",
       {"Spieldaten\\", "Runde", "999"},
       [](fixture::SavedGame& g) { g.setRound(999); },
       "Spieldaten\\ / Runde: 5 -> 999\n",
       ""},
      {"player name",
       {Player, "Name", "Jürgen"},
       [](fixture::SavedGame& g) { g.players[0].setName("Jürgen"_ansi); },
       Player + " / Name: Anna -> Jürgen\n",
       ""},
      {"player resource",
       {Player + "\\", "Kristalle nächste Runde", "65535"},
       [](fixture::SavedGame& g) { g.players[0].setResource(1, 3, 65535); },
       Player + "\\ / Kristalle nächste Runde: 312 -> 65535\n",
       ""},
      {"city name",
       {Burg, "Name", "Neue Feste am großen Fluss"},
       [](fixture::SavedGame& g) { g.places[0].city.setName("Neue Feste am großen Fluss"_ansi); },
       Burg + " / Name: Burg -> Neue Feste am großen Fluss\n",
       ""},
      {"novices of the second unknown facility",
       {Burg + "\\Unbekannt[2]", "Novizen", "3"},
       [](fixture::SavedGame& g) { g.places[0].facilities[6].novizen = 3; },
       Burg + "\\Unbekannt[2] / Novizen: 0 -> 3\n",
       ""},
      {"party hit average",
       {PartyHeld, "Trefferdurchschnitt", "7"},
       [](fixture::SavedGame& g) {
         // Setting the average gives the same value to each actor and to each single fighter,
         // whatever they had before.
         for (auto& actor : partyInBurg(g).actors) {
           actor.hits = 7;
           for (auto& fighter : actor.fighters) {
             fighter.hits = 7;
           }
         }
         // A troop's own hits are the sum of its fighters, 3 * 7 = 21. This has to follow the
         // loop, which has just set them to 7.
         partyInBurg(g).actors[2].hits = 21;
       },
       PartyHeld + " / Trefferdurchschnitt: 34 -> 7\n",
       ""},
      {"party movement average",
       {PartyHeld, "Beweglichkeitsdurchschnitt", "0"},
       [](fixture::SavedGame& g) {
         // Movement has no sum to keep: the troop gets the value like the others, and its fighters
         // are not touched.
         for (auto& actor : partyInBurg(g).actors) {
           actor.movement = 0;
         }
       },
       PartyHeld + " / Beweglichkeitsdurchschnitt: 13 -> 0\n",
       ""},
      {"player-wide hit average",
       {Parties, "Trefferdurchschnitt", "6"},
       [](fixture::SavedGame& g) {
         // The row on the Parties node reaches the actors of all three parties, not just those of
         // the party in the city.
         for (fixture::Actor* actor : actorsOfPlayer2(g)) {
           // The troop without fighters keeps its hit points.
           if (actor->actorType != 3 || !actor->fighters.empty()) {
             // For a troop with fighters this is only provisional; the sum set after the loop
             // replaces it.
             actor->hits = 6;
           }
           for (auto& fighter : actor->fighters) {
             fighter.hits = 6;
           }
         }
         // The city's troop again holds the sum of its three fighters, 3 * 6 = 18.
         partyInBurg(g).actors[2].hits = 18;
       },
       // The empty party counts with 0, the great temple's party with
       // (0 + 6) / 2: the new average is (6 + 0 + 3) / 3.
       Parties + " / Trefferdurchschnitt: 18 -> 3\n",
       ""},
      {"player-wide movement average",
       {Parties, "Beweglichkeitsdurchschnitt", "65535"},
       [](fixture::SavedGame& g) {
         // Here the troop without fighters is changed too, unlike with the hits. The average shown
         // afterwards is taken over the parties: (65535 + 0 + 65535) / 3 = 43690. The sum of
         // 131070 no longer fits into 16 bits.
         for (fixture::Actor* actor : actorsOfPlayer2(g)) {
           actor->movement = 65535;
         }
       },
       // The empty party counts with 0.
       Parties + " / Beweglichkeitsdurchschnitt: 8 -> 43690\n",
       ""},
      {"actor name",
       {PartyHeld + "\\Tod: Magier", "Name", "Gandalf der Graue"},
       [](fixture::SavedGame& g) { partyInBurg(g).actors[1].setName("Gandalf der Graue"); },
       PartyHeld + "\\Tod: Magier / Name: Merlin -> Gandalf der Graue\n",
       ""},
      {"actor name filling its field",
       {PartyHeld + "\\Tod: Krieger", "Name", std::string(35, 'x')},
       [](fixture::SavedGame& g) { partyInBurg(g).actors[0].setName(std::string(35, 'x')); },
       PartyHeld + "\\Tod: Krieger / Name: Held -> " + std::string(35, 'x') + "\n",
       ""},
      {"actor level",
       {PartyHeld + "\\Tod: Krieger", "Level", "5000000"},
       [](fixture::SavedGame& g) { partyInBurg(g).actors[0].level = 5000000; },
       PartyHeld + "\\Tod: Krieger / Level: 3 -> 5000000\n",
       ""},
      {"mana",
       {PartyHeld + "\\Tod: Magier", "Mana", "0"},
       [](fixture::SavedGame& g) { partyInBurg(g).actors[1].mana = 0; },
       PartyHeld + "\\Tod: Magier / Mana: 33 -> 0\n",
       ""},
      {"fighter hits",
       {PartyHeld + "\\Tod: Dunkle Hellebarde\\Einzelkämpfer[2]", "Treffer", "9"},
       [](fixture::SavedGame& g) {
         // The path counts fighters from 1, so [2] is index 1 here.
         partyInBurg(g).actors[2].fighters[1].hits = 9;
         // The troop's sum follows its fighter: 5 -> 9 adds 4, which takes it from 15 to 19.
         partyInBurg(g).actors[2].hits = 19;
       },
       PartyHeld + "\\Tod: Dunkle Hellebarde\\Einzelkämpfer[2] / Treffer: 5 -> 9\n",
       ""},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.title);
    // in.sav is never changed, so no case builds on another, although out.sav is replaced each
    // time.
    const CliResult result = run(c.assignments);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    // A new description for each case, so that only this case's edit separates it from the input.
    fixture::SavedGame expected = sampleGame();
    c.edit(expected);
    EXPECT_EQ(readFileBytes(out()), fixture::write(expected).bytes);
  }
}

TEST_F(SetTest, AssignmentsApplyInOrderAndEqualValuesCallNoSetter) {
  // The old value printed for an assignment is the one left by those before it: the round goes 5
  // -> 5, 5 -> 6 and, after the level, 6 -> 7. An assignment that changes nothing still gets its
  // line.
  const CliResult result =
      run({"Spieldaten", "Runde", "5", "Spieldaten", "Runde", "6", PartyHeld + "\\Tod: Krieger",
           "Level", "4", "Spieldaten", "Runde", "7"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "Spieldaten / Runde: 5 -> 5\n"
            "Spieldaten / Runde: 5 -> 6\n" +
                PartyHeld + "\\Tod: Krieger / Level: 3 -> 4\n" + "Spieldaten / Runde: 6 -> 7\n");
  fixture::SavedGame expected = sampleGame();
  // Only the last value for the round reaches the file.
  expected.setRound(7);
  partyInBurg(expected).actors[0].level = 4;
  EXPECT_EQ(readFileBytes(out()), fixture::write(expected).bytes);

  // Only unchanged values: the file is written back as it was read.
  const CliResult same = run({Player, "Name", "Anna", Parties, "Trefferdurchschnitt", "18"});
  EXPECT_EQ(same.exitCode, 0);
  EXPECT_EQ(same.out,
            Player + " / Name: Anna -> Anna\n" + Parties + " / Trefferdurchschnitt: 18 -> 18\n");
  // The average shows that no setter ran for an equal value: setting 18 would give every actor
  // with hits of its own 18 and so change the bytes, although the requested number equals the one
  // shown.
  EXPECT_EQ(readFileBytes(out()), readFileBytes(in()));
}

TEST_F(SetTest, PathsNameTheTreeAsItWasBuiltBeforeTheFirstAssignment) {
  // The hero that gives the party its caption is renamed first; the party is
  // still found by its caption of the file as read.
  const CliResult result = run({PartyHeld + "\\Tod: Krieger", "Name", "Heldin", Burg, "Name",
                                "Feste", PartyHeld, "Trefferdurchschnitt", "7"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The output repeats the paths as they were typed, so the party still appears under Held after
  // its hero has become Heldin.
  EXPECT_EQ(result.out, PartyHeld + "\\Tod: Krieger / Name: Held -> Heldin\n" + Burg +
                            " / Name: Burg -> Feste\n" + PartyHeld +
                            " / Trefferdurchschnitt: 34 -> 7\n");
  // The first run wrote to out.sav, so in.sav still holds the old name when this one starts.
  const CliResult again =
      run({PartyHeld + "\\Tod: Krieger", "Name", "Heldin",
           "Spieldaten\\Leben\\Parties\\Party Heldin", "Trefferdurchschnitt", "7"});
  // The new caption names no node yet: the whole command is refused.
  EXPECT_EQ(again.exitCode, 1);
  // The renaming itself would be valid, but its line is not printed either: every path must be
  // found before anything is applied.
  EXPECT_EQ(again.out, "");
}

TEST_F(SetTest, HexTextInputIsWrittenAsASavedGame) {
  const std::string hex = (dir_ / "in.txt").string();
  // Everything below needs this hex text, so the test stops here if it could not be made.
  ASSERT_EQ(runKestrionCli(dir_.path(), {"tohex", in().string(), hex}).exitCode, 0);
  // Calls the runner directly because run() always passes in.sav as IN.
  const CliResult result =
      runKestrionCli(dir_.path(), {"set", hex, out().string(), "Spieldaten", "Runde", "6"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Spieldaten / Runde: 5 -> 6\n");
  fixture::SavedGame expected = sampleGame();
  expected.setRound(6);
  // OUT holds the bytes of a saved game, not a hex text, even though IN was one.
  EXPECT_EQ(readFileBytes(out()), fixture::write(expected).bytes);
}

TEST_F(SetTest, NegativeValuesAreValuesAndTheVersionOptionIsAnOption) {
  fixture::SavedGame game = sampleGame();
  // With the number 94 the file can only be read if --version names its layout, so both runs below
  // pass the option, once after and once before the assignment.
  game.version = 94;
  game.partyLayout = 93;
  writeFileBytes(in(), fixture::write(game).bytes);
  const std::string level = PartyHeld + "\\Tod: Krieger";
  // Level accepts 0..5000000, so -1 is refused as a value, not as an option.
  CliResult result = run({level, "Level", "-1", "--version", "93"});
  // Exit code 1, not 2: the arguments were understood and only the value was refused.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "kestrion-cli: -1 liegt nicht zwischen 0 und 5000000 (Zeile \"Level\" von \"" + level +
                "\")\n");
  // A leading plus sign is accepted and dropped: "+8" is stored and printed as 8.
  result = run({"--version", "93", level, "Level", "+8"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, level + " / Level: 3 -> 8\n");
  partyInBurg(game).actors[0].level = 8;
  EXPECT_EQ(readFileBytes(out()), fixture::write(game).bytes);
}

TEST_F(SetTest, ARefusingSetterLeavesTheValue) {
  // A party whose only actor is a troop without fighters: its average is 0
  // and setting it changes nothing.
  fixture::SavedGame game = sampleGame();
  // Replaces the second place, so player 2 now has a party there without a hero, which changes its
  // caption to "Party (ohne Held)".
  game.places[1] = fixture::openAir(fixture::party(2, {fixture::troop(0)}));
  writeFileBytes(in(), fixture::write(game).bytes);
  const std::string party = Parties + "\\Party (ohne Held)";
  const CliResult result = run({party, "Trefferdurchschnitt", "5"});
  EXPECT_EQ(result.exitCode, 0);
  // The second number is read back after the setter has run, not taken from the arguments;
  // otherwise it would be 5. A setter that changes nothing is no error.
  EXPECT_EQ(result.out, party + " / Trefferdurchschnitt: 0 -> 0\n");
  EXPECT_EQ(readFileBytes(out()), readFileBytes(in()));
}

TEST_F(SetTest, RefusalsWriteNothing) {
  const std::string where = "(Zeile \"Runde\" von \"Spieldaten\")";
  struct Refusal {
    std::vector<std::string> assignments;
    std::string err;
  };
  // Limits are tested one step outside: 0 and 1000 for 1..999, 31 characters for 30, and 36 for
  // 35. A number has to fill the whole text, so "12abc" fails. 99999999999 does not fit into 32
  // bits and is reported as no integer, while 5000001 can be read and gets the range message.
  const Refusal refusals[] = {
      {{"Spieldaten\\Tod", "Name", "x"}, "Knoten \"Spieldaten\\Tod\" nicht gefunden"},
      {{"Spieldaten\\\\", "Runde", "3"}, "Knoten \"Spieldaten\\\\\" nicht gefunden"},
      {{"Spieldaten", "Bier", "3"}, "Knoten \"Spieldaten\" hat keine Zeile \"Bier\""},
      {{"Spieldaten\\Leben\\Städte", "Name", "x"},
       "Knoten \"Spieldaten\\Leben\\Städte\" hat keine Zeile \"Name\""},
      {{Player, "Index", "3"},
       "Zeile \"Index\" von \"Spieldaten\\Leben\" kann nicht bearbeitet werden"},
      {{PartyHeld, "Standort", "Hier"},
       "Zeile \"Standort\" von \"" + PartyHeld + "\" kann nicht bearbeitet werden"},
      {{PartyHeld, "Treffersumme", "3"},
       "Zeile \"Treffersumme\" von \"" + PartyHeld + "\" kann nicht bearbeitet werden"},
      {{"Spieldaten", "Runde", "0"}, "0 liegt nicht zwischen 1 und 999 " + where},
      {{"Spieldaten", "Runde", "1000"}, "1000 liegt nicht zwischen 1 und 999 " + where},
      {{"Spieldaten", "Version", "-1"},
       "-1 liegt nicht zwischen 0 und 99 (Zeile \"Version\" von \"Spieldaten\")"},
      {{PartyHeld + "\\Tod: Krieger", "Level", "5000001"},
       "5000001 liegt nicht zwischen 0 und 5000000 (Zeile \"Level\" von \"" + PartyHeld +
           "\\Tod: Krieger\")"},
      {{"Spieldaten", "Runde", "zwei"}, "\"zwei\" ist keine ganze Zahl " + where},
      {{"Spieldaten", "Runde", "12abc"}, "\"12abc\" ist keine ganze Zahl " + where},
      {{"Spieldaten", "Runde", ""}, "\"\" ist keine ganze Zahl " + where},
      {{"Spieldaten", "Runde", "99999999999"}, "\"99999999999\" ist keine ganze Zahl " + where},
      {{Player, "Name", ""},
       "Ein leerer Text ist nicht erlaubt (Zeile \"Name\" von \"Spieldaten\\Leben\")"},
      {{Player, "Name", std::string(31, 'a')},
       std::string(1, '"').append(31, 'a') +
           "\" ist länger als 30 Zeichen (Zeile \"Name\" von \"Spieldaten\\Leben\")"},
      // A hero's name field keeps 35 characters: a longer one is not cut.
      {{PartyHeld + "\\Tod: Krieger", "Name", std::string(36, 'x')},
       std::string(1, '"').append(36, 'x') + "\" ist länger als 35 Zeichen (Zeile \"Name\" von \"" +
           PartyHeld + "\\Tod: Krieger\")"},
      {{Burg, "Name", "Łódź"},
       "\"Łódź\" enthält Zeichen, die Windows-1252 nicht kennt (Zeile \"Name\" von \"" + Burg +
           "\")"},
      // A refusal after a valid assignment: nothing is applied or written.
      {{"Spieldaten", "Runde", "6", "Spieldaten", "Runde", "x"},
       "\"x\" ist keine ganze Zahl " + where},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.err);
    // An old OUT is put in place before each run, so the test can tell that it was left alone, not
    // just that no new file appeared.
    writeFileText(out(), "alt");
    const CliResult result = run(r.assignments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    // The whole error text is compared, so a command is refused with exactly one message, even
    // where an earlier assignment was valid.
    EXPECT_EQ(result.err, "kestrion-cli: " + r.err + "\n");
    EXPECT_EQ(readFileText(out()), "alt");
  }
}

TEST_F(SetTest, WrongNumberOfArgumentsIsAUsageError) {
  // Assignments come in groups of three and at least one is needed: 0, 2 and 4 arguments are
  // refused.
  for (const std::vector<std::string>& assignments :
       {std::vector<std::string>{}, std::vector<std::string>{"Spieldaten", "Runde"},
        std::vector<std::string>{"Spieldaten", "Runde", "3", "Spieldaten"}}) {
    const CliResult result = run(assignments);
    EXPECT_EQ(result.exitCode, 2);
    // SetUp writes only in.sav, so an existing out.sav could only come from one of these calls.
    EXPECT_FALSE(std::filesystem::exists(out()));
  }
}

TEST_F(SetTest, AFileThatIsNoSavedGameIsRefused) {
  // The file begins with the right tag but ends after two of the four bytes of the version number,
  // so the tag alone does not make it a saved game.
  writeFileBytes(in(), {'L', 'S', '_', 'V', 'E', 'R', '_', 0, 1, 2});
  const CliResult result = run({"Spieldaten", "Runde", "3"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, in().string() + " ist keine LoM-Datei.\n");
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace kestrion::test
