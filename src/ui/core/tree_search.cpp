/*
 * Searches tree nodes for a text without regard to case. TextMatcher holds the sought text already
 * in upper case, NodeMatches applies it to a node's caption and then to its row values, and the
 * two Find functions carry that test through the tree with the stepping functions of tree_paths.
 * Rows exist only while their node is being tested.
 */
#include "ui/core/tree_search.h"

#include <array>
#include <cstdint>

#include "foundation/cp1252.h"
#include "ui/core/tree_paths.h"

namespace kestrion::ui {

namespace {

// upperCaseCp1252 of every byte, so the hot loop looks up instead of
// branching.
const std::array<char, 256>& upperTable() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int byte = 0; byte < 256; ++byte) {
      t[static_cast<std::size_t>(byte)] = foundation::upperCaseCp1252(static_cast<char>(byte));
    }
    return t;
  }();
  return table;
}

void upperInPlace(std::string& text) {
  const std::array<char, 256>& table = upperTable();
  for (char& c : text) {
    // A plain char may be signed, so a byte such as 0xE4 would become a negative index without the
    // cast.
    c = table[static_cast<std::uint8_t>(c)];
  }
}

}  // namespace

TextMatcher::TextMatcher(std::string_view sought) : sought_(sought) {
  upperInPlace(sought_);
}

bool TextMatcher::Matches(std::string_view text) const {
  // The empty text is refused here because find would report it in every text; the length test
  // also saves the copy.
  if (sought_.empty() || sought_.size() > text.size()) {
    return false;
  }
  std::string upper(text);
  return MatchesConsuming(upper);
}

bool TextMatcher::MatchesConsuming(std::string& text) const {
  if (sought_.empty() || sought_.size() > text.size()) {
    return false;
  }
  upperInPlace(text);
  return text.find(sought_) != std::string::npos;
}

bool NodeMatches(const TreeNode& node, const TextMatcher& matcher) {
  // The caption goes first, since a hit there avoids making the rows.
  if (matcher.Matches(node.caption())) {
    return true;
  }
  if (const std::unique_ptr<TVIList> rows = node.makeRows()) {
    for (const auto& row : *rows) {
      std::string text = row->GetText();
      if (matcher.MatchesConsuming(text)) {
        return true;
      }
    }
  }
  return false;
}

TreeNode* FindNextMatch(TreeNode& top, const TreeNode* from, const TextMatcher& matcher,
                        bool forward) {
  if (matcher.Empty()) {
    return nullptr;
  }
  // The last node in tree order is reached by following the last child down to a leaf.
  const auto last = [&top] {
    TreeNode* n = &top;
    while (n->childCount() > 0) {
      n = &n->child(n->childCount() - 1);
    }
    return n;
  };
  const auto step = [&](const TreeNode& node) -> TreeNode* {
    TreeNode* next = forward ? NextInTreeOrder(node) : PreviousInTreeOrder(node);
    if (next == nullptr) {
      next = forward ? &top : last();
    }
    return next;
  };
  // Starting one step past from puts from at the end of the round: with nodes A, B, C and from B,
  // forward tries C, A, B. The loop ends when the wrapping step comes back to start.
  TreeNode* start = from != nullptr ? step(*from) : (forward ? &top : last());
  TreeNode* node = start;
  do {
    if (NodeMatches(*node, matcher)) {
      return node;
    }
    node = step(*node);
  } while (node != start);
  return nullptr;
}

std::vector<const TreeNode*> FindAllMatches(const TreeNode& top, const TextMatcher& matcher) {
  std::vector<const TreeNode*> found;
  if (matcher.Empty()) {
    return found;
  }
  for (const TreeNode* node = &top; node != nullptr; node = NextInTreeOrder(*node)) {
    if (NodeMatches(*node, matcher)) {
      found.push_back(node);
    }
  }
  return found;
}

}  // namespace kestrion::ui
