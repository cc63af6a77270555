/*
 * Builds the nodes of the tree, makes their rows on request and translates between nodes and
 * backslash-separated paths. A lookup starts in FindNodeByPath with the top node as its only
 * sibling. From there matchAmong and resolveBelow call each other, one level per path part, and a
 * dead end further down sends the search back to the next candidate.
 */
#include "ui/core/tree_node.h"

#include <charconv>

#include "foundation/errors.h"
#include "foundation/language.h"

namespace kestrion::ui {

TreeNode::TreeNode(std::string caption, RowMaker rows, void* object)
    : caption_(std::move(caption)), rowMaker_(rows), rowObject_(object) {}

// Each call makes a new list that the caller owns. A node without a maker gives null, not an empty
// list, so callers must test for it.
std::unique_ptr<TVIList> TreeNode::makeRows() const {
  if (rowMaker_ == nullptr) {
    return nullptr;
  }
  auto rows = std::make_unique<TVIList>();
  rowMaker_(*rows, rowObject_);
  return rows;
}

TreeNode& TreeNode::child(std::int32_t index) const {
  if (index < 0 || index >= childCount()) {
    using namespace foundation::literals;
    throw foundation::EListError(
        foundation::formatMessage("Der Index der Liste überschreitet das Maximum (%d)"_tr, index));
  }
  return *children_[static_cast<std::size_t>(index)];
}

TreeNode& TreeNode::addChild(std::string caption, RowMaker rows, void* object) {
  auto node = std::make_unique<TreeNode>(std::move(caption), rows, object);
  node->parent_ = this;
  // Read before the push, when the count is still the position the new node will get: 0 for the
  // first child.
  node->indexInParent_ = childCount();
  children_.push_back(std::move(node));
  return *children_.back();
}

// Works upwards and puts each caption in front, so the result ends in a backslash, which
// FindNodeByPath accepts. Siblings with the same caption get the same path, as no number is
// written.
std::string NodePath(const TreeNode& node) {
  std::string path;
  for (const TreeNode* n = &node; n != nullptr; n = n->parent()) {
    path = n->caption() + "\\" + path;
  }
  return path;
}

}  // namespace kestrion::ui

namespace kestrion::ui {
namespace {

TreeNode* matchAmong(const std::vector<TreeNode*>& siblings, std::string_view rest);

// node matched a part of the path; rest is what follows its separator.
TreeNode* resolveBelow(TreeNode& node, std::string_view rest) {
  // Reached at the end of the path and also after a trailing backslash.
  if (rest.empty()) {
    return &node;
  }
  std::vector<TreeNode*> children;
  children.reserve(static_cast<std::size_t>(node.childCount()));
  for (std::int32_t i = 0; i < node.childCount(); ++i) {
    children.push_back(&node.child(i));
  }
  return matchAmong(children, rest);
}

// The path part after a matched caption of the given length: empty at the end
// of the path, the text after the backslash, or nothing when no separator
// follows.
bool splitAfter(std::string_view rest, std::size_t length, std::string_view& after) {
  // length must not exceed the size of rest; with equality handled here, rest[length] below is in
  // range. For "Parties" and a caption "Part" the next character is "i", so the match is refused.
  if (rest.size() == length) {
    after = {};
    return true;
  }
  if (rest[length] == '\\') {
    after = rest.substr(length + 1);
    return true;
  }
  return false;
}

bool firstWithCaption(const std::vector<TreeNode*>& siblings, std::size_t index) {
  for (std::size_t i = 0; i < index; ++i) {
    if (siblings[i]->caption() == siblings[index]->caption()) {
      return false;
    }
  }
  return true;
}

// With siblings "X", "X[2]" and "X", the path "X[2]" names the middle one, because whole captions
// are tried before numbers. Without that sibling it names the second "X".
TreeNode* matchAmong(const std::vector<TreeNode*>& siblings, std::string_view rest) {
  // An exact caption first; a bare caption shared by siblings names the first.
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    const std::string& caption = siblings[i]->caption();
    std::string_view after;
    if (rest.starts_with(caption) && splitAfter(rest, caption.size(), after) &&
        firstWithCaption(siblings, i)) {
      // A failure below does not end the search: a caption may itself contain a backslash, so
      // another sibling can still fit more of the path.
      if (TreeNode* found = resolveBelow(*siblings[i], after)) {
        return found;
      }
    }
  }
  // Then "caption[n]": the n-th sibling with that caption.
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    const std::string& caption = siblings[i]->caption();
    // The 3 is the shortest possible suffix, such as "[1]".
    if (!firstWithCaption(siblings, i) || !rest.starts_with(caption) ||
        rest.size() < caption.size() + 3 || rest[caption.size()] != '[') {
      continue;
    }
    const std::size_t close = rest.find(']', caption.size() + 1);
    if (close == std::string_view::npos) {
      continue;
    }
    const std::string_view digits = rest.substr(caption.size() + 1, close - caption.size() - 1);
    std::size_t n = 0;
    const char* end = digits.data() + digits.size();
    // Nine digits at most keep the value from overflowing, and the end test refuses text such as
    // "2a". Numbers count from 1, so 0 is refused below.
    const bool valid =
        !digits.empty() && digits.size() <= 9 && std::from_chars(digits.data(), end, n).ptr == end;
    std::string_view after;
    if (!valid || n == 0 || !splitAfter(rest, close + 1, after)) {
      continue;
    }
    for (TreeNode* sibling : siblings) {
      // n falls only at siblings with this caption, so for "X[2]" it goes from 2 to 1 at the first
      // and to 0 at the second.
      if (sibling->caption() == caption && --n == 0) {
        if (TreeNode* found = resolveBelow(*sibling, after)) {
          return found;
        }
        break;
      }
    }
  }
  return nullptr;
}

}  // namespace

TreeNode* FindNodeByPath(TreeNode& top, std::string_view path) {
  if (path.empty()) {
    return nullptr;
  }
  return matchAmong({&top}, path);
}

}  // namespace kestrion::ui
