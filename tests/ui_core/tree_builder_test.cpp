/*
 * Builds the tree from sample saved games and checks its captions, rows, bounds and messages, and
 * what an edit through a row does to the document. Each test loads a game, calls BuildTree and
 * inspects the result: dump turns a whole tree into text for the two tests that compare
 * everything, while nodeAt and intRow fetch one node or number row by its path. A node makes a new
 * row list on each makeRows call, and those rows read and write the document, which must therefore
 * outlive them. Program texts are cp1252 and this source is UTF-8, so texts with umlauts are
 * converted before they are compared.
 */
#include "ui/core/tree_builder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "foundation/cp1252.h"
#include "sample_games.h"
#include "savegame/document.h"
#include "support/test_support.h"

namespace kestrion::ui {
namespace {

using test::RecordingServices;

// The tree with every row's kind, editability, bounds and text; UTF-8.
void dump(std::ostream& out, const TreeNode& node, int depth) {
  // Two blanks per level: a node at depth 2, such as "Städte", starts after four. Its rows and its
  // child nodes both stand one level deeper, rows first; the "* " or "- " in front tells a row
  // from a node.
  out << std::string(2 * static_cast<std::size_t>(depth), ' ')
      << foundation::cp1252ToUtf8(node.caption());
  // No list and an empty list are different results. "Städte" has none and is marked so, while
  // "Parties" of a player without parties has a list with no rows and prints only its caption.
  const std::unique_ptr<TVIList> rows = node.makeRows();
  if (rows == nullptr) {
    out << " (keine Liste)";
  }
  out << "\n";
  if (rows != nullptr) {
    for (const auto& row : *rows) {
      out << std::string(2 * static_cast<std::size_t>(depth) + 2, ' ')
          << (row->ReadOnly() ? "- " : "* ") << foundation::cp1252ToUtf8(row->Name()) << " = "
          << foundation::cp1252ToUtf8(row->GetText());
      // An indexed row is a TVIListItemInt as well, so it has to be asked for first; in the other
      // order its index would be missing from the text.
      if (const auto* indexed = dynamic_cast<TVIListItemIntArray*>(row.get())) {
        out << " [" << indexed->Index() << "] " << indexed->MinValue() << ".."
            << indexed->MaxValue();
      } else if (const auto* number = dynamic_cast<TVIListItemInt*>(row.get())) {
        out << " " << number->MinValue() << ".." << number->MaxValue();
      } else if (const auto* text = dynamic_cast<TVIListItemString*>(row.get())) {
        out << " max " << text->MaxLength();
      }
      out << "\n";
    }
  }
  for (std::int32_t i = 0; i < node.childCount(); ++i) {
    dump(out, node.child(i), depth + 1);
  }
}

// Starts at depth 0 and returns one string, so that a failed comparison shows the difference line
// by line.
std::string dump(const TreeNode& top) {
  std::ostringstream out;
  dump(out, top, 0);
  return out.str();
}

// Writes down the progress calls in their order, with the number of parts announced, so that a
// test can compare the whole sequence at once.
class RecordingProgress : public foundation::IProgress {
 public:
  std::int32_t PushArea(std::int32_t parts) override {
    calls.push_back("push " + std::to_string(parts));
    return 0;
  }
  void NextArea() override { calls.emplace_back("next"); }
  void PopArea() override { calls.emplace_back("pop"); }
  // Logged although the expected sequences do not contain it: an unexpected call then fails the
  // comparison.
  bool SetProgress(std::uint8_t) override {
    calls.emplace_back("progress");
    return false;
  }
  // Reports no cancelling, so the build runs to its end.
  bool Cancelled() const override { return false; }
  void SetAllowCancel(bool) override {}
  std::vector<std::string> calls;
};

TEST(BuildTreeTest, GameWithoutPlayersHasOnlyTheGameData) {
  RecordingServices services;
  fixture::SavedGame game;
  game.version = 92;
  game.setRound(3);
  game.places.push_back(fixture::seven());
  auto document = test::loadGame(game, services);
  RecordingProgress progress;
  const auto top = BuildTree(*document, &progress);
  EXPECT_EQ(dump(*top),
            "Spieldaten\n"
            "  * Version = 92 0..99\n"
            "  * Runde = 3 1..999\n");
  EXPECT_EQ(top->selectedIndex(), 1);
  EXPECT_EQ(top->imageIndex(), 0);
  // The announced parts are one for the game data plus one per player. Without players that is a
  // single part, and each part is finished by one "next" before the area is closed.
  EXPECT_EQ(progress.calls, (std::vector<std::string>{"push 1", "next", "pop"}));
  EXPECT_TRUE(services.messages.empty());
}

// The averages in the text below can be followed by hand. In "Party Held" the troop counts once,
// with its own average of 5: (40 + 25 + 5 + 40 + 60) / 5 = 34. The sum uses the troop's stored 99,
// not the 15 of its fighters: 40 + 25 + 99 + 40 + 60 = 264. The player's average is taken over the
// parties, (34 + 0 + 20) / 3 = 18, and fractions are dropped: movement 66 / 5 gives 13.
TEST(BuildTreeTest, NodesRowsAndBoundsOfEveryKind) {
  RecordingServices services;
  auto document = test::loadGame(test::sampleGame(), services);
  RecordingProgress progress;
  const auto top = BuildTree(*document, &progress);
  // Two players and the game data make three parts.
  EXPECT_EQ(progress.calls, (std::vector<std::string>{"push 3", "next", "next", "next", "pop"}));
  EXPECT_TRUE(services.messages.empty());
  // The troop's stored sum disagrees with its fighters, yet building the tree only reads and
  // corrects nothing.
  EXPECT_FALSE(document->Modified());
  // The resource rows do not follow the stored order. The sample stores 100 times the resource
  // number plus a running count, so 310 under "Kristalle" is resource 3, 207 under "Gold" resource
  // 2 and 104 under "Ruhm" resource 1; resource 4 has no row. The party of player 9, who does not
  // exist, appears nowhere. A nameless hero gets no "Name" row, and as first named actor is
  // missing in the last party, its caption ends after the blank.
  EXPECT_EQ(dump(*top), R"(Spieldaten
  * Version = 93 0..99
  * Runde = 5 1..999
  Leben
    * Name = Anna max 30
    - Index = 2 0..0
    - Index 2 = 7 0..0
    * Bier Vorrunde = 1 [-1] 0..65535
    * Bier diese Runde = 2 [0] 0..65535
    * Bier nächste Runde = 3 [1] 0..65535
    * Kristalle Vorrunde = 310 [-1] 0..65535
    * Kristalle diese Runde = 311 [0] 0..65535
    * Kristalle nächste Runde = 312 [1] 0..65535
    * Gold Vorrunde = 207 [-1] 0..65535
    * Gold diese Runde = 208 [0] 0..65535
    * Gold nächste Runde = 209 [1] 0..65535
    * Ruhm Vorrunde = 104 [-1] 0..65535
    * Ruhm diese Runde = 105 [0] 0..65535
    * Ruhm nächste Runde = 106 [1] 0..65535
    Städte (keine Liste)
      Hauptstadt Tod
        * Name = Burg max 27
        - Level? = 4 0..0
        Unbekannt
          * Novizen = 0 0..65535
        Festung
          * Novizen = 7 0..65535
        Magistrat
          * Novizen = 0 0..65535
        Tempel
          * Novizen = 0 0..65535
        Taverne
          * Novizen = 0 0..65535
        Markt
          * Novizen = 12 0..65535
        Unbekannt
          * Novizen = 0 0..65535
        Unbekannt
          * Novizen = 0 0..65535
        Unbekannt
          * Novizen = 0 0..65535
        Unbekannt
          * Novizen = 0 0..65535
      Hauptstadt Ordnung
        * Name = Dörfchen max 27
        - Level? = 1 0..0
        Unbekannt
          * Novizen = 0 0..65535
        Festung
          * Novizen = 0 0..65535
        Magistrat
          * Novizen = 0 0..65535
        Tempel
          * Novizen = 0 0..65535
        Taverne
          * Novizen = 0 0..65535
        Markt
          * Novizen = 0 0..65535
        Unbekannt
          * Novizen = 0 0..65535
        Unbekannt
          * Novizen = 0 0..65535
        Unbekannt
          * Novizen = 0 0..65535
        Unbekannt
          * Novizen = 0 0..65535
    Parties
      * Trefferdurchschnitt = 18 [2] 0..65535
      - Treffersumme = 304 [2] 0..65565
      * Beweglichkeitsdurchschnitt = 8 [2] 0..65535
      Party Held
        - Standort = Burg max 0
        * Trefferdurchschnitt = 34 0..65565
        - Treffersumme = 264 0..65565
        * Beweglichkeitsdurchschnitt = 13 0..65565
        Tod: Krieger
          * Name = Held max 35
          * Beweglichkeit = 12 0..65565
          * Level = 3 0..5000000
          * Treffer = 40 0..65565
        Tod: Magier
          * Name = Merlin max 35
          * Beweglichkeit = 12 0..65565
          * Level = 3 0..5000000
          * Treffer = 25 0..65565
          * Mana = 33 0..65565
        Tod: Dunkle Hellebarde
          * Beweglichkeit = 10 0..65565
          * Level = 1 0..5000000
          * Trefferdurchschnitt = 5 0..65565
          - Treffersumme = 99 0..65565
          Einzelkämpfer
            * Treffer = 5 0..65565
          Einzelkämpfer
            * Treffer = 5 0..65565
          Einzelkämpfer
            * Treffer = 5 0..65565
        Tod: Dieb
          * Beweglichkeit = 12 0..65565
          * Level = 3 0..5000000
          * Treffer = 40 0..65565
        Tod: Schiff
          * Beweglichkeit = 20 0..65565
          * Level = 1 0..5000000
          * Treffer = 60 0..65565
      Party Leere Party
        - Standort = offenes Gelände max 0
        * Trefferdurchschnitt = 0 0..65565
        - Treffersumme = 0 0..65565
        * Beweglichkeitsdurchschnitt = 0 0..65565
      Party 
        - Standort = großer Tempel max 0
        * Trefferdurchschnitt = 20 0..65565
        - Treffersumme = 40 0..65565
        * Beweglichkeitsdurchschnitt = 11 0..65565
        Tod: Dunkle Hellebarde
          * Beweglichkeit = 10 0..65565
          * Level = 1 0..5000000
          * Trefferdurchschnitt = 0 0..65565
          - Treffersumme = 0 0..65565
        Tod: Krieger
          * Beweglichkeit = 12 0..65565
          * Level = 3 0..5000000
          * Treffer = 40 0..65565
  (ohne Kult)
    * Name = Niemand max 30
    - Index = 15 0..0
    - Index 2 = 15 0..0
    * Bier Vorrunde = 0 [-1] 0..65535
    * Bier diese Runde = 0 [0] 0..65535
    * Bier nächste Runde = 0 [1] 0..65535
    * Kristalle Vorrunde = 0 [-1] 0..65535
    * Kristalle diese Runde = 0 [0] 0..65535
    * Kristalle nächste Runde = 0 [1] 0..65535
    * Gold Vorrunde = 0 [-1] 0..65535
    * Gold diese Runde = 0 [0] 0..65535
    * Gold nächste Runde = 0 [1] 0..65535
    * Ruhm Vorrunde = 0 [-1] 0..65535
    * Ruhm diese Runde = 0 [0] 0..65535
    * Ruhm nächste Runde = 0 [1] 0..65535
    Städte (keine Liste)
    Parties
)");
}

// Finds a node by the captions from the top down, joined by backslashes. When there is none, the
// failure is recorded and the top node returned, so the caller still holds a valid reference and
// the test goes on.
TreeNode& nodeAt(TreeNode& top, const std::string& utf8Path) {
  TreeNode* node = FindNodeByPath(top, foundation::utf8ToCp1252(utf8Path));
  if (node == nullptr) {
    ADD_FAILURE() << "no node " << utf8Path;
    return top;
  }
  return *node;
}

// A row made for the test; the rows made here are kept to the end of the
// program, and used only while their document lives.
TVIListItemInt& intRow(TreeNode& top, const std::string& path, const std::string& name) {
  // The returned reference points into a list kept here. When the vector grows it moves only the
  // pointers, so rows handed out earlier stay where they are.
  static std::vector<std::unique_ptr<TVIList>> made;
  made.push_back(nodeAt(top, path).makeRows());
  TVIListItem* row = made.back()->Find(name);
  EXPECT_NE(row, nullptr) << name;
  // The cast to a reference throws when the row is not a number row, so a wrong name cannot yield
  // a row of another kind.
  return dynamic_cast<TVIListItemInt&>(*row);
}

// Eight is the most cities a player may have in the tree. The test loads a game on each side of
// that limit, with separate services so that the messages do not mix.
TEST(BuildTreeTest, EightCitiesAreShownNineAreRefusedOnce) {
  {
    RecordingServices services;
    auto document = test::loadGame(test::citiesGame(8), services);
    const auto top = BuildTree(*document, nullptr);
    TreeNode& cities = nodeAt(*top, "Spieldaten\\Tod\\Städte");
    ASSERT_EQ(cities.childCount(), 8);
    for (std::int32_t i = 0; i < 8; ++i) {
      EXPECT_EQ(cities.child(i).caption(), "Hauptstadt Tod");
      EXPECT_EQ(cities.child(i).makeRows()->Get(0).GetText(), "Stadt " + std::to_string(i + 1));
      // Each city has ten facility nodes, whether or not any novices are in them.
      EXPECT_EQ(cities.child(i).childCount(), 10);
    }
    EXPECT_TRUE(services.messages.empty());
  }
  RecordingServices services;
  auto document = test::loadGame(test::citiesGame(9), services);
  const auto top = BuildTree(*document, nullptr);
  // Comparing the whole list also proves that the message comes once and not per city.
  EXPECT_EQ(services.messages, std::vector<std::string>{foundation::utf8ToCp1252(
                                   "Spieler 2 hat 9 Hauptstädte. Vorgang abgebrochen!")});
  // Beyond the limit no city is shown at all, not even the first eight.
  EXPECT_EQ(nodeAt(*top, "Spieldaten\\Tod\\Städte").childCount(), 0);
  // The rest of the player is built.
  EXPECT_EQ(nodeAt(*top, "Spieldaten\\Tod\\Parties\\Party Held\\Tod: Krieger").makeRows()->Count(),
            4);
}

TEST(BuildTreeTest, PartyHitAverageSetsEveryActorAndFighter) {
  RecordingServices services;
  auto document = test::loadGame(test::sampleGame(), services);
  const auto top = BuildTree(*document, nullptr);
  const std::string party = "Spieldaten\\Leben\\Parties\\Party Held";
  // Setting an average does not shift or scale the values: each actor and each fighter gets the 7
  // itself.
  intRow(*top, party, "Trefferdurchschnitt").SetValue(7);
  EXPECT_TRUE(document->Modified());
  // intRow makes new rows on each call, so this value comes from the document and not from the row
  // that was just set.
  EXPECT_EQ(intRow(*top, party, "Trefferdurchschnitt").GetValue(), 7);
  // Four single actors and a troop of three fighters.
  EXPECT_EQ(intRow(*top, party, "Treffersumme").GetValue(), 4 * 7 + 3 * 7);
  const std::string troop = party + "\\Tod: Dunkle Hellebarde";
  // The stored 99 is gone: the edit also renewed the troop's sum, to 3 * 7 = 21.
  EXPECT_EQ(intRow(*top, troop, "Treffersumme").GetValue(), 21);
  // Siblings with the same caption are told apart by a number counted from 1; this is the last of
  // the three fighters.
  EXPECT_EQ(intRow(*top, troop + "\\Einzelkämpfer[3]", "Treffer").GetValue(), 7);
  EXPECT_EQ(intRow(*top, party + "\\Tod: Schiff", "Treffer").GetValue(), 7);
}

TEST(BuildTreeTest, UnchangedValuesLeaveTheDocumentUnmodifiedOthersMarkIt) {
  RecordingServices services;
  auto document = test::loadGame(test::sampleGame(), services);
  const auto top = BuildTree(*document, nullptr);
  const std::string parties = "Spieldaten\\Leben\\Parties";
  TVIListItemInt& average = intRow(*top, parties, "Trefferdurchschnitt");
  // The shown 18 is the average of unequal parties, 34, 0 and 20. Writing it back must change
  // nothing, or confirming the row unchanged would level all hits to 18.
  average.SetValue(average.GetValue());
  TVIListItemInt& movement = intRow(*top, parties, "Beweglichkeitsdurchschnitt");
  movement.SetValue(movement.GetValue());
  EXPECT_FALSE(document->Modified());

  TVIListItemInt& actorMove = intRow(*top, parties + "\\Party Held\\Tod: Magier", "Beweglichkeit");
  // One more than the stored 12, so this is a real change and has to mark the document.
  actorMove.SetValue(13);
  EXPECT_TRUE(document->Modified());
  EXPECT_EQ(actorMove.GetValue(), 13);
  EXPECT_TRUE(services.messages.empty());
}

TEST(BuildTreeTest, VersionNumberThatNoLongerMatchesTheLayoutIsWarnedAbout) {
  RecordingServices services;
  auto document = test::loadGame(test::sampleGame(93), services);
  const auto top = BuildTree(*document, nullptr);
  TVIListItemInt& version = intRow(*top, "Spieldaten", "Version");
  // The number already stored is no change: no warning and no mark.
  version.SetValue(93);
  EXPECT_TRUE(services.messages.empty());
  EXPECT_FALSE(document->Modified());

  version.SetValue(92);
  EXPECT_TRUE(document->Modified());
  // The row's number and the version the file was read as are two values. The edit changes the
  // first to 92, while the document keeps 93, by which it will also be saved; the warning is about
  // this gap.
  EXPECT_EQ(version.GetValue(), 92);
  EXPECT_EQ(document->Version(), 93);
  EXPECT_EQ(services.messages,
            std::vector<std::string>{foundation::utf8ToCp1252(
                "Achtung: Die Datei wurde als Version 93 gelesen und wird auch so gespeichert. "
                "Mit der Versionsnummer 92 passt die Nummer nicht mehr zum Aufbau der Datei, und "
                "weder das Spiel noch Kestrion können sie dann richtig lesen.")});

  // Back to the number that matches: no warning.
  version.SetValue(93);
  // The count is still the one message from the step to 92.
  EXPECT_EQ(services.messages.size(), 1U);
  // Called directly with the version read first and the new number second, to check that both are
  // put into the text, even a 0.
  EXPECT_EQ(VersionMismatchWarning(92, 0),
            foundation::utf8ToCp1252(
                "Achtung: Die Datei wurde als Version 92 gelesen und wird auch so gespeichert. "
                "Mit der Versionsnummer 0 passt die Nummer nicht mehr zum Aufbau der Datei, und "
                "weder das Spiel noch Kestrion können sie dann richtig lesen."));
}

// Captions are taken when the tree is built; rows are made anew each time and
// read the model when asked, so rows made before an edit show it too.
TEST(BuildTreeTest, CaptionsAreTakenOnceRowsReadTheModel) {
  RecordingServices services;
  auto document = test::loadGame(test::sampleGame(), services);
  const auto top = BuildTree(*document, nullptr);
  TreeNode& party = nodeAt(*top, "Spieldaten\\Leben\\Parties\\Party Held");
  // Made before the city is renamed and kept on purpose, to be compared later with a list made
  // after it.
  const std::unique_ptr<TVIList> partyRows = party.makeRows();
  EXPECT_EQ(partyRows->Find("Standort")->GetText(), "Burg");
  TreeNode& city = nodeAt(*top, "Spieldaten\\Leben\\Städte\\Hauptstadt Tod");
  const std::unique_ptr<TVIList> cityRows = city.makeRows();
  auto& name = dynamic_cast<TVIListItemString&>(*cityRows->Find("Name"));
  // Renames the city in which the party stands; the party's "Standort" row is another row of
  // another node and has to show the new name too.
  name.SetValue("Feste");
  EXPECT_EQ(name.GetText(), "Feste");
  // The list from before the edit and one made now must agree, since both ask the model for the
  // text at this moment.
  EXPECT_EQ(partyRows->Find("Standort")->GetText(), "Feste");
  EXPECT_EQ(party.makeRows()->Find("Standort")->GetText(), "Feste");
  // A hero's name row is bound to the model; the party's caption stays.
  const std::unique_ptr<TVIList> heroRows = party.child(0).makeRows();
  auto& hero = dynamic_cast<TVIListItemString&>(*heroRows->Find("Name"));
  hero.SetValue("Recke");
  EXPECT_EQ(hero.GetText(), "Recke");
  // The caption was formed from the hero's name when the tree was built. It keeps the old name, so
  // paths through this node stay valid after the hero is renamed.
  EXPECT_EQ(party.caption(), "Party Held");
  // A path starts with the caption of the top node and ends with a backslash, also at the last
  // node.
  EXPECT_EQ(NodePath(party.child(0)), "Spieldaten\\Leben\\Parties\\Party Held\\Tod: Krieger\\");
}

}  // namespace
}  // namespace kestrion::ui
