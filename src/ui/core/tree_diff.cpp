/*
 * Flattens a tree into index-linked vectors, compares two such snapshots in two passes and turns
 * the resulting lines into marks on the tree of a. One recursion, take, fills nodes, child indexes
 * and rows, so the parts of a snapshot refer to each other by position, not by pointer. Comparison
 * then walks the matched pairs twice, first from a for rows and missing nodes, then from b for the
 * nodes a lacks. CompareGame adds the chunk lines last, and MarkDifferences follows the node links
 * that only a snapshot taken with keepLinks carries.
 */
#include "ui/core/tree_diff.h"

#include <string_view>
#include <unordered_map>

#include "ui/core/tree_paths.h"

namespace kestrion::ui {

namespace {

// The node itself counts, so a leaf gives 1 and a node with two leaves gives 3.
std::size_t countSubtree(const TreeNode& node) {
  std::size_t nodes = 1;
  for (std::int32_t k = 0; k < node.childCount(); ++k) {
    nodes += countSubtree(node.child(k));
  }
  return nodes;
}

}  // namespace

TreeSnapshot::TreeSnapshot(const TreeNode& top, bool keepLinks) {
  // Row names repeat all over the tree ("Treffer", "Novizen"): each is kept
  // once.
  std::unordered_map<std::string, std::int32_t> nameIndex;
  // The nodes are counted first, so that the large vectors are not copied
  // while they grow; the rows, made node by node, are at least as many as
  // the nodes in a game's tree.
  const std::size_t nodeCount = countSubtree(top);
  nodes_.reserve(nodeCount);
  children_.reserve(nodeCount);
  rows_.reserve(nodeCount);
  take(top, keepLinks, nameIndex);
}

// Returns the node's index, fixed before anything is pushed, so a node stands before its
// descendants. Its rows are appended before the recursion starts, which keeps them in one run. A
// top with children A and B, where A has one child, gives top 0, A 1, A's child 2, B 3, and
// children_ holds 1, 3, 2.
std::int32_t TreeSnapshot::take(const TreeNode& node, bool keepLinks,
                                std::unordered_map<std::string, std::int32_t>& nameIndex) {
  const auto index = static_cast<std::int32_t>(nodes_.size());
  {
    Node entry;
    entry.caption = node.caption();
    entry.source = keepLinks ? &node : nullptr;
    entry.firstRow = static_cast<std::int32_t>(rows_.size());
    // A node without a row maker yields null and keeps rowCount 0. The list lives only to the end
    // of this if, so takeRows copies the texts out.
    if (const std::unique_ptr<TVIList> rows = node.makeRows()) {
      entry.rowCount = rows->Count();
      takeRows(*rows, nameIndex);
    }
    entry.firstChild = static_cast<std::int32_t>(children_.size());
    entry.childCount = node.childCount();
    nodes_.push_back(std::move(entry));
  }
  // Copied out at once, because back() is another node as soon as a child has been taken.
  const auto first = static_cast<std::size_t>(nodes_.back().firstChild);
  // The whole block of child slots is claimed before the recursion, since each child appends its
  // own block behind it and childAt needs a node's children side by side.
  children_.resize(first + static_cast<std::size_t>(node.childCount()));
  for (std::int32_t k = 0; k < node.childCount(); ++k) {
    const std::int32_t child = take(node.child(k), keepLinks, nameIndex);
    children_[first + static_cast<std::size_t>(k)] = child;
  }
  return index;
}

void TreeSnapshot::takeRows(const TVIList& rows,
                            std::unordered_map<std::string, std::int32_t>& nameIndex) {
  for (const auto& row : rows) {
    // The index offered is the current size of names_, which is where push_back puts a new name,
    // so map and vector stay in step. A known name keeps its old index.
    const auto [name, added] =
        nameIndex.try_emplace(row->Name(), static_cast<std::int32_t>(names_.size()));
    if (added) {
      names_.push_back(row->Name());
    }
    rows_.push_back({name->second, row->GetText()});
  }
}

namespace {

using Node = TreeSnapshot::Node;

// Holds references to both snapshots and to the caller's list of lines, so it must not outlive
// them; CompareTrees uses it as a temporary.
class Comparison {
 public:
  Comparison(const TreeSnapshot& a, const TreeSnapshot& b, std::vector<DiffLine>& lines)
      : a_(a), b_(b), lines_(lines) {
    // Row names are compared by index: b's index of each of a's names.
    std::unordered_map<std::string_view, std::int32_t> namesB;
    for (std::size_t i = 0; i < b.names().size(); ++i) {
      namesB.emplace(b.names()[i], static_cast<std::int32_t>(i));
    }
    nameInB_.reserve(a.names().size());
    for (const std::string& name : a.names()) {
      const auto found = namesB.find(name);
      // -1 stands for a name that b has nowhere; compareRows then finds no partner for the row
      // without a search.
      nameInB_.push_back(found != namesB.end() ? found->second : -1);
    }
  }

  void run() {
    const Node& topA = a_.nodes().front();
    const Node& topB = b_.nodes().front();
    // The top nodes are one node, whatever their captions.
    walkA(topA, topB, topA.caption);
    // Each walk starts from the caption of its own top node, so the paths of OnlyInB lines fit b's
    // tree even when the top captions differ.
    walkB(topA, topB, topB.caption);
  }

 private:
  // For each child of x the index (in y's snapshot) of its match among y's
  // children, or -1.
  static std::vector<std::int32_t> matchChildren(const TreeSnapshot& xs, const Node& x,
                                                 const TreeSnapshot& ys, const Node& y) {
    std::vector<std::int32_t> match(static_cast<std::size_t>(x.childCount), -1);
    const auto captionX = [&](std::int32_t k) -> const std::string& {
      return xs.nodes()[static_cast<std::size_t>(xs.childAt(x, k))].caption;
    };
    const auto captionY = [&](std::int32_t k) -> const std::string& {
      return ys.nodes()[static_cast<std::size_t>(ys.childAt(y, k))].caption;
    };
    // Mostly the two lists have the same captions in the same order.
    bool same = x.childCount == y.childCount;
    for (std::int32_t k = 0; same && k < x.childCount; ++k) {
      same = captionX(k) == captionY(k);
    }
    // Pairing by position also pairs repeated captions n-th with n-th, so the shortcut gives the
    // same result as the general way below.
    if (same) {
      for (std::int32_t k = 0; k < x.childCount; ++k) {
        match[static_cast<std::size_t>(k)] = ys.childAt(y, k);
      }
      return match;
    }
    // Otherwise the n-th child of a caption in x is the n-th of it in y.
    std::unordered_map<std::string_view, std::vector<std::int32_t>> inY;
    inY.reserve(static_cast<std::size_t>(y.childCount));
    for (std::int32_t k = 0; k < y.childCount; ++k) {
      inY[captionY(k)].push_back(ys.childAt(y, k));
    }
    // Counts how many children of x with a caption came before. For x with P, P, Q and y with Q, P
    // the matches are y's second child, -1 and y's first child. Swapping x and y gives the same
    // pairs, so walkA and walkB agree on which nodes belong together.
    std::unordered_map<std::string_view, std::size_t> taken;
    for (std::int32_t k = 0; k < x.childCount; ++k) {
      const std::string& caption = captionX(k);
      std::size_t& n = taken[caption];
      const auto found = inY.find(caption);
      if (found != inY.end() && n < found->second.size()) {
        match[static_cast<std::size_t>(k)] = found->second[n];
      }
      ++n;
    }
    return match;
  }

  // The numbers are worked out among all children, matched or not, so a path counts the siblings
  // of its own tree.
  static SiblingNumbers numberChildren(const TreeSnapshot& s, const Node& node) {
    std::vector<std::string_view> captions;
    captions.reserve(static_cast<std::size_t>(node.childCount));
    for (std::int32_t k = 0; k < node.childCount; ++k) {
      captions.emplace_back(s.nodes()[static_cast<std::size_t>(s.childAt(node, k))].caption);
    }
    return NumberCaptions(captions);
  }

  static std::string childPath(const std::string& parentPath, const std::string& caption,
                               const SiblingNumbers& numbers, std::int32_t k) {
    std::string path = parentPath;
    path += '\\';
    AppendPathPart(path, caption, numbers.number[static_cast<std::size_t>(k)],
                   numbers.shared[static_cast<std::size_t>(k)]);
    return path;
  }

  // At least one of rowA and rowB must be set, as the row name comes from rowB when rowA is null.
  // rowA must point into x's own run of a's rows, because its position is taken as a pointer
  // difference.
  void changed(const Node& x, const std::string& path, const TreeSnapshot::Row* rowA,
               const TreeSnapshot::Row* rowB) {
    DiffLine line;
    line.kind = DiffKind::Changed;
    line.path = path;
    line.nodeA = x.source;
    line.inA = rowA != nullptr;
    line.inB = rowB != nullptr;
    if (rowA != nullptr) {
      if (x.source != nullptr) {
        line.rowA = static_cast<std::int32_t>(rowA - (a_.rows().data() + x.firstRow));
      }
      line.row = a_.names()[static_cast<std::size_t>(rowA->name)];
      line.oldText = rowA->text;
    } else {
      line.row = b_.names()[static_cast<std::size_t>(rowB->name)];
    }
    if (rowB != nullptr) {
      line.newText = rowB->text;
    }
    lines_.push_back(std::move(line));
  }

  void compareRows(const Node& x, const Node& y, const std::string& path) {
    const TreeSnapshot::Row* rowsA = a_.rows().data() + x.firstRow;
    const TreeSnapshot::Row* rowsB = b_.rows().data() + y.firstRow;
    // One flag per row of y, in a member reused from node to node. This works because walkA
    // finishes a node's rows before it goes down to the children.
    matched_.assign(static_cast<std::size_t>(y.rowCount), false);
    // Rows are few per node: the n-th row of a name in a is looked up as the
    // n-th of that name in b, mostly found at the same place.
    for (std::int32_t i = 0; i < x.rowCount; ++i) {
      const std::int32_t name = nameInB_[static_cast<std::size_t>(rowsA[i].name)];
      // The number of earlier rows of x with the same name, counted down by the search in y. For
      // the second "Treffer" it starts at 1, passes the first "Treffer" of y and stops at the
      // second.
      std::int32_t number = 0;
      for (std::int32_t k = 0; k < i; ++k) {
        number += rowsA[k].name == rowsA[i].name ? 1 : 0;
      }
      std::int32_t found = -1;
      for (std::int32_t j = 0; j < y.rowCount && name >= 0; ++j) {
        // The order of the two tests matters: number may only go down at rows whose name fits.
        if (rowsB[j].name == name && number-- == 0) {
          found = j;
          break;
        }
      }
      if (found < 0) {
        changed(x, path, &rowsA[i], nullptr);
        continue;
      }
      matched_[static_cast<std::size_t>(found)] = true;
      if (rowsA[i].text != rowsB[found].text) {
        changed(x, path, &rowsA[i], &rowsB[found]);
      }
    }
    // Rows of y that no row of x claimed, which includes the surplus ones of a repeated name.
    for (std::int32_t j = 0; j < y.rowCount; ++j) {
      if (!matched_[static_cast<std::size_t>(j)]) {
        changed(x, path, nullptr, &rowsB[j]);
      }
    }
  }

  // The Changed and OnlyInA lines of x's subtree, x matched with y.
  void walkA(const Node& x, const Node& y, const std::string& path) {
    compareRows(x, y, path);
    if (x.childCount == 0) {
      return;
    }
    const std::vector<std::int32_t> match = matchChildren(a_, x, b_, y);
    const SiblingNumbers numbers = numberChildren(a_, x);
    for (std::int32_t k = 0; k < x.childCount; ++k) {
      const Node& child = a_.nodes()[static_cast<std::size_t>(a_.childAt(x, k))];
      std::string path2 = childPath(path, child.caption, numbers, k);
      const std::int32_t m = match[static_cast<std::size_t>(k)];
      if (m < 0) {
        DiffLine line;
        line.kind = DiffKind::OnlyInA;
        line.path = std::move(path2);
        line.nodeA = child.source;
        lines_.push_back(std::move(line));
      } else {
        walkA(child, b_.nodes()[static_cast<std::size_t>(m)], path2);
      }
    }
  }

  // The OnlyInB lines of y's subtree, y matched with x.
  void walkB(const Node& x, const Node& y, const std::string& path) {
    // Rows are not compared here, as walkA has already done that for every matched pair.
    if (y.childCount == 0) {
      return;
    }
    const std::vector<std::int32_t> match = matchChildren(b_, y, a_, x);
    const SiblingNumbers numbers = numberChildren(b_, y);
    for (std::int32_t k = 0; k < y.childCount; ++k) {
      const Node& child = b_.nodes()[static_cast<std::size_t>(b_.childAt(y, k))];
      const std::int32_t m = match[static_cast<std::size_t>(k)];
      if (m < 0) {
        DiffLine line;
        line.kind = DiffKind::OnlyInB;
        line.path = childPath(path, child.caption, numbers, k);
        // The missing node has no counterpart in a, so the line points to the parent's match,
        // where MarkDifferences starts marking upwards.
        line.nodeA = x.source;
        lines_.push_back(std::move(line));
      } else if (child.childCount > 0) {
        // Matched leaves are passed over before a path is built for them, since nothing can be
        // missing below them.
        walkB(a_.nodes()[static_cast<std::size_t>(m)], child,
              childPath(path, child.caption, numbers, k));
      }
    }
  }

  const TreeSnapshot& a_;
  const TreeSnapshot& b_;
  std::vector<DiffLine>& lines_;
  std::vector<std::int32_t> nameInB_;
  std::vector<bool> matched_;
};

}  // namespace

std::vector<DiffLine> CompareTrees(const TreeSnapshot& a, const TreeSnapshot& b) {
  std::vector<DiffLine> lines;
  Comparison(a, b, lines).run();
  return lines;
}

void AppendChunkLines(std::vector<DiffLine>& lines,
                      const std::vector<savegame::ChunkDifference>& differences) {
  for (const savegame::ChunkDifference& difference : differences) {
    DiffLine line;
    line.kind = DiffKind::Chunk;
    line.chunk = difference.chunk;
    line.count = difference.count;
    line.offset = difference.offset;
    lines.push_back(std::move(line));
  }
}

GameSnapshot TakeGameSnapshot(savegame::TLoM& document, const TreeNode& top) {
  return {TreeSnapshot(top), savegame::WriteChunkImage(document)};
}

std::vector<DiffLine> CompareGame(savegame::TLoM& a, const TreeNode& top, const GameSnapshot& b) {
  // The snapshot of a is a temporary. The lines copy its texts and point to nodes of top, not into
  // the snapshot, so they stay usable once it is gone.
  std::vector<DiffLine> lines = CompareTrees(TreeSnapshot(top, true), b.tree);
  AppendChunkLines(lines, savegame::CompareChunks(a, b.image));
  return lines;
}

ComparisonMarks MarkDifferences(const std::vector<DiffLine>& lines, const TreeNode& top) {
  ComparisonMarks marks;
  // Keeps the rule that every node above a marked one is marked too, which is what allows the
  // early stop.
  const auto markUp = [&marks](const TreeNode* node) {
    // Stops where the nodes above are marked already.
    for (; node != nullptr; node = node->parent()) {
      // An existing mark is left as it is, so an onlyHere set earlier is not lost.
      if (!marks.nodes.try_emplace(node).second) {
        break;
      }
    }
  };
  for (const DiffLine& line : lines) {
    switch (line.kind) {
      case DiffKind::Changed:
        // A row that only b has offers no position to mark; its node is still marked below.
        if (line.nodeA != nullptr && line.rowA >= 0) {
          marks.rows[{line.nodeA, line.rowA}] = {line.newText, line.inB};
        }
        markUp(line.nodeA);
        break;
      case DiffKind::OnlyInA:
        if (line.nodeA != nullptr) {
          // This enters the node itself, so markUp has to begin at the parent: begun at the node,
          // it would find it marked and stop at once.
          marks.nodes[line.nodeA].onlyHere = true;
          markUp(line.nodeA->parent());
        }
        break;
      case DiffKind::OnlyInB:
        markUp(line.nodeA);
        break;
      case DiffKind::Chunk:
        markUp(&top);
        break;
    }
  }
  return marks;
}

}  // namespace kestrion::ui
