#include "ui/core/tree_builder.h"

#include <string>
#include <utility>

#include "foundation/language.h"
#include "savegame/actors.h"
#include "savegame/document.h"
#include "savegame/fixed_chunks.h"
#include "savegame/object_list.h"
#include "savegame/parties.h"
#include "savegame/places.h"
#include "savegame/players.h"
#include "savegame/vocabulary.h"

namespace kestrion::ui {

using namespace foundation::literals;
using namespace kestrion::savegame;

namespace {

// Bounds of the number field. The party, actor and fighter rows and the
// player's hit sum go up to 65565; the player-wide editable values, the
// resources and the novices to 65535.
constexpr std::int32_t MaxWord = 65535;
constexpr std::int32_t MaxUnitValue = 65565;
constexpr std::int32_t MaxLevel = 5000000;

// A name row takes no more than its record keeps: a longer name would be cut
// without a word (a hero's name field holds 35 characters).
constexpr std::int32_t PlayerNameLength = PlayerNameMaxLength;
constexpr std::int32_t CityNameLength = 27;
constexpr std::int32_t ActorNameLength = ActorNameSize;
static_assert(CityNameLength <= TCity::NameSize);

// Every setter runs as one step of the document's edit history, so that an
// edit, also one of a value over a party or over all of a player's parties,
// is undone and redone as a whole.
template <class Setter>
auto asStep(TLoM& document, Setter setter) {
  return [doc = &document, setter = std::move(setter)](auto&&... args) {
    TEditStep step(*doc);
    setter(std::forward<decltype(args)>(args)...);
  };
}

// Captions. The program's own vocabulary follows the interface language;
// names from the saved game (heroes, cities) stand as they are.
std::string gameDataCaption() {
  return "Spieldaten"_tr;
}
std::string playerCaption(TPlayer& player) {
  return foundation::translate(player.GetOriginKultName());
}
std::string citiesCaption() {
  return "Städte"_tr;
}
std::string cityCaption(TCity& city) {
  return foundation::translate(city.GetTypeName()) + " " +
         foundation::translate(city.GetOriginKultName());
}
std::string facilityCaption(TCityEinrichtung& facility) {
  return foundation::translate(facility.GetTypeName());
}
std::string partiesCaption() {
  return "Parties"_tr;
}
std::string partyCaption(TParty& party) {
  return foundation::translate(party.GetTypeName()) + " " + party.GetShownCaption();
}
std::string actorCaption(TActor& actor) {
  return foundation::translate(actor.GetTypeName());
}
std::string fighterCaption(TSingleActor& fighter) {
  return foundation::translate(fighter.GetTypeName());
}

// The name of the place that holds the party (the owner of its party list).
std::string placeName(TParty& party) {
  if (party.Owner() != nullptr && party.Owner()->Owner() != nullptr) {
    return party.Owner()->Owner()->GetShownName();
  }
  return {};
}

TVIListItemInt& addInt(TVIList& list, std::string name, bool readOnly, std::int32_t minValue,
                       std::int32_t maxValue, TIntGetter getter, TIntSetter setter = {}) {
  auto& row = list.Append<TVIListItemInt>(std::move(name), readOnly);
  row.InitInt(0, minValue, maxValue, std::move(getter), std::move(setter));
  return row;
}

void addFixedInt(TVIList& list, std::string name, std::int32_t value) {
  list.Append<TVIListItemInt>(std::move(name), true).InitInt(value, 0, 0);
}

void addIndexed(TVIList& list, std::string name, bool readOnly, std::int32_t maxValue,
                std::int32_t index, TIndexedIntGetter getter, TIndexedIntSetter setter = {}) {
  auto& row = list.Append<TVIListItemIntArray>(std::move(name), readOnly);
  row.InitIntArray(0, 0, maxValue, index, std::move(getter), std::move(setter));
}

void addText(TVIList& list, std::string name, std::int32_t maxLength, TStringGetter getter,
             TStringSetter setter) {
  auto& row = list.Append<TVIListItemString>(std::move(name), false);
  row.InitString({}, maxLength, std::move(getter), std::move(setter));
}

// The row makers of the nodes (TreeNode::RowMaker): each binds the rows of
// its table to the model object the node keeps.

// Table A.
void gameDataRows(TVIList& rows, void* object) {
  TLoM* doc = static_cast<TLoM*>(object);
  addInt(
      rows, "Version", false, 0, 99, [doc] { return doc->Ver().GetVersionValue(); },
      asStep(*doc, [doc](std::int32_t value) {
        TLS_VER& ver = doc->Ver();
        const std::int32_t before = ver.GetVersionValue();
        ver.SetVersionValue(value);
        const std::int32_t after = ver.GetVersionValue();
        // The records keep the layout the file was read with, so a number that
        // names the other layout makes the saved file unreadable.
        if (after != before && doc->Version() != 0 && after != doc->Version()) {
          doc->Services().messages.ShowMessage(VersionMismatchWarning(doc->Version(), after));
        }
      }));
  addInt(
      rows, "Runde", false, 1, 999, [doc] { return doc->Game().GetRound(); },
      asStep(*doc, [doc](std::int32_t value) { doc->Game().SetRound(value); }));
}

// Table B. The resource rows come in the order Bier, Kristalle, Gold, Ruhm.
void playerRows(TVIList& rows, void* object) {
  TPlayer* p = static_cast<TPlayer*>(object);
  rows.Reserve(15);
  addText(
      rows, "Name", PlayerNameLength, [p] { return p->GetName(); },
      asStep(p->Document(), [p](const std::string& text) { p->SetName(text); }));
  addFixedInt(rows, "Index", p->PlayerIndex1());
  addFixedInt(rows, "Index 2", p->PlayerIndex2());
  const std::int32_t resources[] = {ResourceBier, ResourceKristalle, ResourceGold, ResourceRuhm};
  for (const std::int32_t resource : resources) {
    for (int row = 0; row < RoundCount; ++row) {
      addIndexed(
          rows, ResourceTable()[static_cast<std::size_t>(resource)] + RoundTable()[row], false,
          MaxWord, row - 1,
          [p, resource](std::int32_t offset) { return p->GetResource(offset, resource); },
          asStep(p->Document(), [p, resource](std::int32_t offset, std::int32_t value) {
            p->SetResource(offset, resource, value);
          }));
    }
  }
}

// Table C.
void cityRows(TVIList& rows, void* object) {
  TCity* c = static_cast<TCity*>(object);
  rows.Reserve(2);
  addText(
      rows, "Name", CityNameLength, [c] { return c->GetName(); },
      asStep(c->Document(), [c](const std::string& text) { c->SetName(text); }));
  addInt(rows, "Level?", true, 0, 0, [c] { return c->GetLevel(); });
}

// Table D.
void facilityRows(TVIList& rows, void* object) {
  TCityEinrichtung* facility = static_cast<TCityEinrichtung*>(object);
  addInt(
      rows, "Novizen", false, 0, MaxWord, [facility] { return facility->GetNovizen(); },
      asStep(facility->Document(),
             [facility](std::int32_t value) { facility->SetNovizen(value); }));
}

// Table E: the player-wide values over the parties of a player that has
// parties.
void playerPartyRows(TVIList& rows, void* object) {
  TPlayer& player = *static_cast<TPlayer*>(object);
  TLS_SPR* s = &player.Document().Spr();
  const std::int32_t index = player.PlayerIndex1();
  addIndexed(
      rows, "Trefferdurchschnitt", false, MaxWord, index,
      [s](std::int32_t p) { return s->GetPlayerHitAverage(p); },
      asStep(s->Document(),
             [s](std::int32_t p, std::int32_t value) { s->SetPlayerHitValues(p, value); }));
  addIndexed(rows, "Treffersumme", true, MaxUnitValue, index,
             [s](std::int32_t p) { return s->GetPlayerHitSum(p); });
  addIndexed(
      rows, "Beweglichkeitsdurchschnitt", false, MaxWord, index,
      [s](std::int32_t p) { return s->GetPlayerMoveAverage(p); },
      asStep(s->Document(),
             [s](std::int32_t p, std::int32_t value) { s->SetPlayerMovement(p, value); }));
}

// The empty list of a "Parties" node of a player without parties.
void noRows(TVIList& /*rows*/, void* /*object*/) {}

// Table H.
void fighterRows(TVIList& rows, void* object) {
  TSingleActor* f = static_cast<TSingleActor*>(object);
  addInt(
      rows, "Treffer", false, 0, MaxUnitValue, [f] { return f->GetHits(); },
      asStep(f->Document(), [f](std::int32_t value) { f->SetHits(value); }));
}

// Table G, with the "Name" row or without it. Whether an actor has a name is
// decided when the tree is built (the maker is chosen then); the other
// conditions follow the actor's type, which no edit changes.
void actorRows(TVIList& rows, TActor* a, bool named) {
  rows.Reserve(5);
  if (named) {
    addText(
        rows, "Name", ActorNameLength, [a] { return a->GetName(); },
        asStep(a->Document(), [a](const std::string& text) { a->SetName(text); }));
  }
  addInt(
      rows, "Beweglichkeit", false, 0, MaxUnitValue, [a] { return a->GetMovement(); },
      asStep(a->Document(), [a](std::int32_t value) { a->SetMovement(value); }));
  addInt(
      rows, "Level", false, 0, MaxLevel, [a] { return a->GetLevel(); },
      asStep(a->Document(), [a](std::int32_t value) { a->SetLevel(value); }));
  if (a->HasFighters()) {
    addInt(
        rows, "Trefferdurchschnitt", false, 0, MaxUnitValue, [a] { return a->GetHitValue(); },
        asStep(a->Document(), [a](std::int32_t value) { a->SetHitValue(value); }));
    addInt(rows, "Treffersumme", true, 0, MaxUnitValue, [a] { return a->GetHits(); });
  } else {
    addInt(
        rows, "Treffer", false, 0, MaxUnitValue, [a] { return a->GetHits(); },
        asStep(a->Document(), [a](std::int32_t value) { a->SetHits(value); }));
    if (a->IsMagician()) {
      addInt(
          rows, "Mana", false, 0, MaxUnitValue, [a] { return a->GetMana(); },
          asStep(a->Document(), [a](std::int32_t value) { a->SetMana(value); }));
    }
  }
}
void namedActorRows(TVIList& rows, void* object) {
  actorRows(rows, static_cast<TActor*>(object), true);
}
void unnamedActorRows(TVIList& rows, void* object) {
  actorRows(rows, static_cast<TActor*>(object), false);
}

// Table F. "Standort" reads the name of the party's place when it is shown.
void partyRows(TVIList& rows, void* object) {
  TParty* p = static_cast<TParty*>(object);
  rows.Reserve(4);
  rows.Append<TVIListItemString>("Standort", true).InitString({}, 0, [p] { return placeName(*p); });
  addInt(
      rows, "Trefferdurchschnitt", false, 0, MaxUnitValue, [p] { return p->GetHitAverage(); },
      asStep(p->Document(), [p](std::int32_t value) { p->SetAllHitValues(value); }));
  addInt(rows, "Treffersumme", true, 0, MaxUnitValue, [p] { return p->GetHitSum(); });
  addInt(
      rows, "Beweglichkeitsdurchschnitt", false, 0, MaxUnitValue,
      [p] { return p->GetMoveAverage(); },
      asStep(p->Document(), [p](std::int32_t value) { p->SetAllMovement(value); }));
}

void addCity(TreeNode& cities, TCity& city) {
  TreeNode& node = cities.addChild(cityCaption(city), cityRows, &city);
  node.setSelectedIndex(1);
  node.reserveChildren(TCity::FacilityCount);
  for (int i = 0; i < TCity::FacilityCount; ++i) {
    TCityEinrichtung& facility = city.Facility(i);
    node.addChild(facilityCaption(facility), facilityRows, &facility).setSelectedIndex(1);
  }
}

void addActor(TreeNode& partyNode, TActor& actor) {
  TreeNode& node = partyNode.addChild(
      actorCaption(actor), actor.GetName().empty() ? unnamedActorRows : namedActorRows, &actor);
  node.setSelectedIndex(1);
  if (actor.HasFighters() && actor.Fighters() != nullptr) {
    TSingleActorList& fighters = *actor.Fighters();
    node.reserveChildren(fighters.Count());
    for (std::int32_t i = 0; i < fighters.Count(); ++i) {
      TSingleActor& fighter = *fighters.Item(i);
      node.addChild(fighterCaption(fighter), fighterRows, &fighter).setSelectedIndex(1);
    }
  }
}

void addParty(TreeNode& parties, TParty& party) {
  TreeNode& node = parties.addChild(partyCaption(party), partyRows, &party);
  node.setSelectedIndex(1);
  TActorList& actors = party.Actors();
  node.reserveChildren(actors.Count());
  for (std::int32_t i = 0; i < actors.Count(); ++i) {
    addActor(node, *actors.Item(i));
  }
}

void addPlayer(TreeNode& top, TPlayer& player) {
  TreeNode& node = top.addChild(playerCaption(player), playerRows, &player);
  node.setSelectedIndex(1);

  TreeNode& cities = node.addChild(citiesCaption());
  cities.setSelectedIndex(1);
  // GetCapitals has shown its message when it hands out no list.
  if (const auto capitals = player.GetCapitals()) {
    cities.reserveChildren(static_cast<std::int32_t>(capitals->size()));
    for (TCity* city : *capitals) {
      addCity(cities, *city);
    }
  }

  const std::vector<TParty*> parties = player.GetParties();
  TreeNode& partiesNode =
      node.addChild(partiesCaption(), parties.empty() ? noRows : playerPartyRows, &player);
  partiesNode.setSelectedIndex(1);
  partiesNode.reserveChildren(static_cast<std::int32_t>(parties.size()));
  for (TParty* party : parties) {
    addParty(partiesNode, *party);
  }
}

// A player node: "Städte" first, then "Parties".
constexpr std::int32_t CitiesChild = 0;
constexpr std::int32_t PartiesChild = 1;

// Renews a party node's caption; true when it changed.
bool refreshParty(TreeNode& node, TParty& party) {
  std::string caption = partyCaption(party);
  if (caption == node.caption()) {
    return false;
  }
  node.setCaption(std::move(caption));
  return true;
}

// The party nodes of a player node with their parties, or nothing when the
// tree does not match the document there.
std::vector<TParty*> matchingParties(TreeNode& playerNode, TPlayer& player) {
  if (playerNode.childCount() <= PartiesChild) {
    return {};
  }
  std::vector<TParty*> parties = player.GetParties();
  if (static_cast<std::size_t>(playerNode.child(PartiesChild).childCount()) != parties.size()) {
    return {};
  }
  return parties;
}

void retranslateActor(TreeNode& node, TActor& actor) {
  node.setCaption(actorCaption(actor));
  TSingleActorList* fighters = actor.HasFighters() ? actor.Fighters() : nullptr;
  if (fighters == nullptr || fighters->Count() != node.childCount()) {
    return;
  }
  for (std::int32_t i = 0; i < fighters->Count(); ++i) {
    node.child(i).setCaption(fighterCaption(*fighters->Item(i)));
  }
}

void retranslatePlayer(TreeNode& node, TPlayer& player) {
  node.setCaption(playerCaption(player));
  if (node.childCount() > CitiesChild) {
    TreeNode& citiesNode = node.child(CitiesChild);
    citiesNode.setCaption(citiesCaption());
    // A player with too many cities has an empty "Städte" node; the cities are
    // asked for without the message of that case.
    const std::vector<TCity*> cities = player.GetCities();
    if (static_cast<std::size_t>(citiesNode.childCount()) == cities.size()) {
      for (std::size_t i = 0; i < cities.size(); ++i) {
        TreeNode& cityNode = citiesNode.child(static_cast<std::int32_t>(i));
        cityNode.setCaption(cityCaption(*cities[i]));
        for (std::int32_t f = 0; f < cityNode.childCount() && f < TCity::FacilityCount; ++f) {
          cityNode.child(f).setCaption(facilityCaption(cities[i]->Facility(f)));
        }
      }
    }
  }
  if (node.childCount() <= PartiesChild) {
    return;
  }
  TreeNode& partiesNode = node.child(PartiesChild);
  partiesNode.setCaption(partiesCaption());
  const std::vector<TParty*> parties = matchingParties(node, player);
  for (std::size_t k = 0; k < parties.size(); ++k) {
    TreeNode& partyNode = partiesNode.child(static_cast<std::int32_t>(k));
    refreshParty(partyNode, *parties[k]);
    TActorList& actors = parties[k]->Actors();
    if (actors.Count() != partyNode.childCount()) {
      continue;
    }
    for (std::int32_t a = 0; a < actors.Count(); ++a) {
      retranslateActor(partyNode.child(a), *actors.Item(a));
    }
  }
}

}  // namespace

std::vector<TreeNode*> RefreshNames(TreeNode& top, TLoM& document) {
  std::vector<TreeNode*> changed;
  TLS_PLR& players = document.Plr();
  for (std::int32_t i = 0; i < players.Count() && i < top.childCount(); ++i) {
    TreeNode& playerNode = top.child(i);
    const std::vector<TParty*> parties = matchingParties(playerNode, *players.GetPlayer(i));
    for (std::size_t k = 0; k < parties.size(); ++k) {
      TreeNode& node = playerNode.child(PartiesChild).child(static_cast<std::int32_t>(k));
      if (refreshParty(node, *parties[k])) {
        changed.push_back(&node);
      }
    }
  }
  return changed;
}

void RetranslateTree(TreeNode& top, TLoM& document) {
  top.setCaption(gameDataCaption());
  TLS_PLR& players = document.Plr();
  for (std::int32_t i = 0; i < players.Count() && i < top.childCount(); ++i) {
    retranslatePlayer(top.child(i), *players.GetPlayer(i));
  }
}

std::string VersionMismatchWarning(std::int32_t readVersion, std::int32_t storedNumber) {
  return foundation::formatText(
      "Achtung: Die Datei wurde als Version %1 gelesen und wird auch so gespeichert. Mit der "
      "Versionsnummer %2 passt die Nummer nicht mehr zum Aufbau der Datei, und weder das Spiel "
      "noch Kestrion können sie dann richtig lesen."_tr,
      {std::to_string(readVersion), std::to_string(storedNumber)});
}

std::unique_ptr<TreeNode> BuildTree(TLoM& document, foundation::IProgress* progress) {
  TLS_PLR& players = document.Plr();
  if (progress != nullptr) {
    progress->PushArea(players.Count() + 1);
  }
  auto top = std::make_unique<TreeNode>(gameDataCaption(), gameDataRows, &document);
  top->setSelectedIndex(1);
  if (progress != nullptr) {
    progress->NextArea();
  }
  for (std::int32_t i = 0; i < players.Count(); ++i) {
    addPlayer(*top, *players.GetPlayer(i));
    if (progress != nullptr) {
      progress->NextArea();
    }
  }
  if (progress != nullptr) {
    progress->PopArea();
  }
  return top;
}

}  // namespace kestrion::ui
