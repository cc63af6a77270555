#pragma once
// Finding text in the document tree: the editor's find bar and filter, and
// kestrion-cli find.
//
// A node matches when its caption or the value text (GetText) of one of its
// rows contains the text sought, compared in the upper case of the Windows
// ANSI code page as hexfile::FindText does without caseSensitive: "ä" finds
// "Ä", "ß" only "ß". Row names are not searched. An empty text is never found.
// All text is Windows-1252.

#include <string>
#include <string_view>
#include <vector>

#include "ui/core/tree_node.h"

namespace kestrion::ui {

/// The text sought, upper-cased once.
class TextMatcher {
 public:
  explicit TextMatcher(std::string_view sought);

  /// True when text contains the text sought (FindText from position 1).
  bool Matches(std::string_view text) const;
  /// The same on a text the caller gives away: it is upper-cased in place.
  bool MatchesConsuming(std::string& text) const;
  bool Empty() const { return sought_.empty(); }

 private:
  std::string sought_;
};

/// True when the node's caption or a row's value text matches.
bool NodeMatches(const TreeNode& node, const TextMatcher& matcher);

/// The first matching node after from in tree order, going on from the top
/// when the end is reached (backward: before from, going on from the last
/// node); from itself is tried last. Without from the search starts at the
/// top node (backward: at the last node), which is tried first. Null when no
/// node matches.
TreeNode* FindNextMatch(TreeNode& top, const TreeNode* from, const TextMatcher& matcher,
                        bool forward);

/// Every matching node in tree order.
std::vector<const TreeNode*> FindAllMatches(const TreeNode& top, const TextMatcher& matcher);

}  // namespace kestrion::ui
