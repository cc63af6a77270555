/*
 * Builds path texts for tree nodes and steps through a tree in pre-order. WalkWithPaths grows one
 * string during a recursive descent and numbers each group of siblings once, while NodeSetPath
 * climbs from a single node to the top and compares siblings at each level. Both leave the "[n]"
 * suffix to AppendPathPart. NextInTreeOrder and PreviousInTreeOrder need no stack, since parent
 * and indexInParent lead them to the neighbour.
 */
#include "ui/core/tree_paths.h"

#include <string_view>
#include <unordered_map>

namespace kestrion::ui {

namespace {

// Up to this many children the captions are compared pairwise; more (the
// parties of a player in a large game) go through a hash map.
constexpr std::size_t PairwiseLimit = 16;

// The whole recursion shares one path buffer, so visit receives a reference whose text changes
// after it returns; a visitor that keeps the path must copy it.
void walk(const TreeNode& node, std::string& path,
          const std::function<void(const TreeNode&, const std::string&)>& visit) {
  visit(node, path);
  if (node.childCount() == 0) {
    return;
  }
  // Numbering once per parent spares each child a scan of its siblings.
  const SiblingNumbers numbers = NumberSiblings(node);
  const std::size_t length = path.size();
  for (std::int32_t i = 0; i < node.childCount(); ++i) {
    const TreeNode& child = node.child(i);
    path += '\\';
    AppendPathPart(path, child.caption(), numbers.number[static_cast<std::size_t>(i)],
                   numbers.shared[static_cast<std::size_t>(i)]);
    walk(child, path, visit);
    // Cuts off this child's part, so that the next sibling again starts from the parent's path.
    path.resize(length);
  }
}

}  // namespace

SiblingNumbers NumberSiblings(const TreeNode& parent) {
  std::vector<std::string_view> captions;
  captions.reserve(static_cast<std::size_t>(parent.childCount()));
  for (std::int32_t i = 0; i < parent.childCount(); ++i) {
    captions.emplace_back(parent.child(i).caption());
  }
  return NumberCaptions(captions);
}

SiblingNumbers NumberCaptions(const std::vector<std::string_view>& captions) {
  const std::size_t count = captions.size();
  SiblingNumbers result;
  result.number.assign(count, 1);
  result.shared.assign(count, false);
  if (count <= PairwiseLimit) {
    // Each equal caption before i raises its number by one: A, B, A gives the numbers 1, 1, 2 and
    // shared true, false, true.
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (captions[j] == captions[i]) {
          result.shared[i] = true;
          result.shared[j] = true;
          ++result.number[i];
        }
      }
    }
    return result;
  }
  struct Seen {
    std::int32_t count = 0;
    std::size_t first = 0;
  };
  // The keys are views into the caller's strings, which must stay unchanged until the function
  // returns.
  std::unordered_map<std::string_view, Seen> seen;
  seen.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Seen& entry = seen[captions[i]];
    if (entry.count == 0) {
      entry.first = i;
    } else {
      // Only a second occurrence shows that the first is shared, so the first one's index is kept
      // to mark it here.
      result.shared[entry.first] = true;
      result.shared[i] = true;
    }
    result.number[i] = ++entry.count;
  }
  return result;
}

void AppendPathPart(std::string& path, const std::string& caption, std::int32_t number,
                    bool shared) {
  path += caption;
  if (shared) {
    path += '[';
    path += std::to_string(number);
    path += ']';
  }
}

std::string NodeSetPath(const TreeNode& node) {
  std::vector<const TreeNode*> chain;
  for (const TreeNode* n = &node; n != nullptr; n = n->parent()) {
    chain.push_back(n);
  }
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const TreeNode& n = **it;
    if (!path.empty()) {
      path += '\\';
    }
    std::int32_t number = 1;
    bool shared = false;
    if (const TreeNode* parent = n.parent()) {
      for (std::int32_t i = 0; i < parent->childCount(); ++i) {
        const TreeNode& sibling = parent->child(i);
        if (&sibling != &n && sibling.caption() == n.caption()) {
          shared = true;
          // An equal sibling further down makes the caption shared but leaves the number alone:
          // the second of three gets "[2]".
          if (i < n.indexInParent()) {
            ++number;
          }
        }
      }
    }
    AppendPathPart(path, n.caption(), number, shared);
  }
  return path;
}

void WalkWithPaths(const TreeNode& top,
                   const std::function<void(const TreeNode&, const std::string&)>& visit) {
  std::string path = top.caption();
  walk(top, path, visit);
}

TreeNode* NextInTreeOrder(const TreeNode& node) {
  if (node.childCount() > 0) {
    return &node.child(0);
  }
  // Climbs until the node or an ancestor has a following sibling; for the last node of the tree
  // the climb ends at the parentless top node.
  for (const TreeNode* n = &node; n->parent() != nullptr; n = n->parent()) {
    const TreeNode& parent = *n->parent();
    if (n->indexInParent() + 1 < parent.childCount()) {
      return &parent.child(n->indexInParent() + 1);
    }
  }
  return nullptr;
}

TreeNode* PreviousInTreeOrder(const TreeNode& node) {
  const TreeNode* parent = node.parent();
  if (parent == nullptr) {
    return nullptr;
  }
  // Nothing lies between a parent and its first child in pre-order.
  if (node.indexInParent() == 0) {
    return const_cast<TreeNode*>(parent);
  }
  // The last node of the previous sibling's subtree.
  TreeNode* n = &parent->child(node.indexInParent() - 1);
  while (n->childCount() > 0) {
    n = &n->child(n->childCount() - 1);
  }
  return n;
}

}  // namespace kestrion::ui
