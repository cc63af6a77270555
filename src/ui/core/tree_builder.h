#pragma once
// The document tree of a loaded saved game: one node per game object in a
// fixed hierarchy, each with the property rows shown when it is selected.
//
//   "Spieldaten"                          Version, Runde
//     <faith of the player>               Name, Index, Index 2, 12 resource rows
//       "Städte"                          (no row list)
//         "Hauptstadt <faith>"            Name, Level?
//           <facility>  (ten)             Novizen
//       "Parties"                         player-wide hit and movement values
//         "Party <first hero's name>"     Standort, hit and movement values
//           <actor type>                  Name, Beweglichkeit, Level, hits, Mana
//             "Einzelkämpfer"             Treffer (fighters of a troop)
//
// Each node keeps the model object of its table and the maker of its rows
// (TreeNode::makeRows); rows are made when they are wanted, bound to that
// object (getters and setters into its records), so the document must
// outlive the tree and every row made from it. Every setter runs as one step
// of the document's edit history (TEditStep), so each accepted edit, also one
// over a party or all of a player's parties, is undone as a whole. Which rows
// a node has is decided when the tree is built (an actor's "Name" row when it
// had a name then); a row's value is read when it is asked for, and so is a
// party's "Standort" (the name of its place). Captions are taken when the
// tree is built; RefreshNames brings the ones that show a name (a party's
// caption) up to date after an edit, an undo or a redo. Without that call the
// tree keeps the captions it was built with, so paths into it stay valid
// (kestrion-cli set resolves every path against the tree as built).
//
// Captions are made in the interface language of the moment
// (foundation/language.h): the program's vocabulary in that language, names
// from the saved game as they stand. RetranslateTree makes them anew after the
// language changed. Row names stay German (TVIListItem::Name, which identifies
// a row in every language) and are shown through TVIListItem::ShownName.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/user_services.h"
#include "ui/core/tree_node.h"

namespace kestrion::savegame {
class TLoM;
}

namespace kestrion::ui {

/// Builds the tree of the document and returns its top node "Spieldaten".
/// With a progress object the build pushes an area of one part per player
/// plus one and advances it after the game data and after each player.
/// Messages (a player with more than 8 cities) go to the document's user
/// services; the document must have been read successfully.
std::unique_ptr<TreeNode> BuildTree(savegame::TLoM& document, foundation::IProgress* progress);

/// Renews what shows a name in the captions of the tree BuildTree made for
/// document: the caption of every party node ("Party " and the first hero's
/// name). Edits change names only, never the number or order of players and
/// parties; a part of the tree that does not match the document any more is
/// left alone. Returns the nodes whose caption changed.
std::vector<TreeNode*> RefreshNames(TreeNode& top, savegame::TLoM& document);

/// Makes every caption of the tree BuildTree made for document that of the
/// interface language as it is now, from the model (a caption is never
/// translated from the text it shows). The nodes stay the same objects, so a
/// view keeps its selection and its open branches. Like RefreshNames it leaves alone a part of the
/// tree that does not match the document, and it shows no message.
void RetranslateTree(TreeNode& top, savegame::TLoM& document);

/// The warning shown after the stored version number was changed to a number
/// that does not match the layout the file was read with and will be written
/// with.
std::string VersionMismatchWarning(std::int32_t readVersion, std::int32_t storedNumber);

}  // namespace kestrion::ui
