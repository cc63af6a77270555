#pragma once
// Comparing two saved games by their trees: what kestrion-cli diff prints and
// what the editor's comparison marks.
//
// Each side is first taken as a TreeSnapshot: the captions, row names and
// value texts of its tree, which is all the comparison reads, so the tree and
// the document of a side that only needs to be compared (the second game of
// the tool or of the editor) can go once it is taken.
//
// Nodes are matched by their paths (tree_paths.h): the top nodes with each
// other, then, below two matched nodes, the children with the same caption
// and the same number among the siblings of that caption (so "X" and "X[1]"
// are one node, as for kestrion-cli set). Rows are matched by name within
// their node (the n-th row of a name with the n-th). The result, in this
// order:
//   - for each node of a in tree order: a Changed line per row whose value
//     text differs (a's rows in their order, then the rows only b has), or
//     one OnlyInA line when the node has no match (its subtree is not
//     looked at further);
//   - for each node of b in tree order that has no match: one OnlyInB line
//     (only the topmost node of a missing branch);
//   - one Chunk line per chunk whose bytes differ (savegame/chunk_compare.h),
//     in file order; a change that no row shows is never missed.
// The texts of the lines are made in diff_text.h. All text is Windows-1252.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "savegame/chunk_compare.h"
#include "ui/core/tree_node.h"

namespace kestrion::savegame {
class TLoM;
}

namespace kestrion::ui {

/// The texts of a tree, taken at one moment. Nodes are kept in tree order;
/// node 0 is the top node.
class TreeSnapshot {
 public:
  struct Node {
    std::string caption;
    /// The node it was taken from (null without links).
    const TreeNode* source = nullptr;
    /// Its children: childAt(node, 0 .. childCount - 1).
    std::int32_t firstChild = 0;
    std::int32_t childCount = 0;
    /// Its rows: rows()[firstRow .. firstRow + rowCount - 1].
    std::int32_t firstRow = 0;
    std::int32_t rowCount = 0;
  };
  struct Row {
    /// Index into names(); equal names have equal indexes.
    std::int32_t name = 0;
    std::string text;
  };

  /// Takes every caption, row name and row value text (GetText) of top's
  /// tree, the rows made node by node. With links the snapshot remembers the
  /// nodes it was taken from, which must then outlive it; without, the tree
  /// may go.
  explicit TreeSnapshot(const TreeNode& top, bool keepLinks = false);

  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<Row>& rows() const { return rows_; }
  const std::vector<std::string>& names() const { return names_; }
  std::int32_t childAt(const Node& node, std::int32_t k) const {
    return children_[static_cast<std::size_t>(node.firstChild + k)];
  }

 private:
  std::int32_t take(const TreeNode& node, bool keepLinks,
                    std::unordered_map<std::string, std::int32_t>& nameIndex);
  void takeRows(const TVIList& rows, std::unordered_map<std::string, std::int32_t>& nameIndex);

  std::vector<Node> nodes_;
  std::vector<std::int32_t> children_;
  std::vector<Row> rows_;
  std::vector<std::string> names_;
};

enum class DiffKind {
  Changed,  // "~": a row's value text differs, or the row is on one side only
  OnlyInA,  // "-": a node only in a
  OnlyInB,  // "+": a node only in b
  Chunk,    // "#": a chunk's bytes differ
};

struct DiffLine {
  DiffKind kind = DiffKind::Changed;
  /// The node's path: a's for Changed and OnlyInA, b's for OnlyInB; empty
  /// for Chunk.
  std::string path;
  /// When a's snapshot has links: for Changed and OnlyInA the node of a, for
  /// OnlyInB the node of a matched to the parent of the missing node.
  /// Otherwise null.
  const TreeNode* nodeA = nullptr;
  /// Changed, when a's snapshot has links: the position of a's row among
  /// the rows of nodeA (-1 when only b has it).
  std::int32_t rowA = -1;
  /// Changed: the row's name, its value text in a and in b (empty on the side
  /// that lacks the row; inA and inB tell which).
  std::string row;
  std::string oldText;
  std::string newText;
  bool inA = false;
  bool inB = false;
  /// Chunk: the chunk's index, the number of differing positions, the offset
  /// in a's image of the first.
  int chunk = 0;
  std::int64_t count = 0;
  std::int64_t offset = 0;
};

/// The Changed, OnlyInA and OnlyInB lines of two trees.
std::vector<DiffLine> CompareTrees(const TreeSnapshot& a, const TreeSnapshot& b);

/// Appends one Chunk line per difference.
void AppendChunkLines(std::vector<DiffLine>& lines,
                      const std::vector<savegame::ChunkDifference>& differences);

/// A game as the other side of a comparison: its tree's texts and its bytes.
/// Once taken, its document and tree may go.
struct GameSnapshot {
  TreeSnapshot tree;
  savegame::ChunkImage image;
};

/// Takes document's snapshot through top, its tree. Raises the errors of
/// savegame::WriteChunkImage.
GameSnapshot TakeGameSnapshot(savegame::TLoM& document, const TreeNode& top);

/// The whole comparison of a document, through its tree top, with b: the
/// tree lines (with links into top) and the chunk lines of what the document
/// writes now. The document stays as it is. Raises the errors of
/// savegame::WriteChunkImage.
std::vector<DiffLine> CompareGame(savegame::TLoM& a, const TreeNode& top, const GameSnapshot& b);

/// What the editor marks in the open game's tree for a comparison's lines
/// (which must come from CompareGame, with links into that tree).
struct ComparisonMarks {
  /// A node with a difference in its own rows or below it: a Changed line of
  /// the node or of a node below, a node only in the open game (the node and
  /// those above it), or a node only in the other game (the nodes above it).
  /// The top node also for Chunk lines. onlyHere: the node is only in the open
  /// game.
  struct NodeMark {
    bool onlyHere = false;
  };
  /// The other game's value text of a row whose value differs; present is
  /// false when the other game has no such row.
  struct OtherValue {
    std::string text;
    bool present = true;
  };
  std::unordered_map<const TreeNode*, NodeMark> nodes;
  /// By node and position of the row among the node's rows.
  std::map<std::pair<const TreeNode*, std::int32_t>, OtherValue> rows;

  const NodeMark* nodeMark(const TreeNode* node) const {
    const auto found = nodes.find(node);
    return found != nodes.end() ? &found->second : nullptr;
  }
  /// The other value of the row at position among node's rows, or null.
  const OtherValue* otherValue(const TreeNode* node, std::int32_t position) const {
    const auto found = rows.find({node, position});
    return found != rows.end() ? &found->second : nullptr;
  }
};

/// The marks of lines in the tree whose top node is top.
ComparisonMarks MarkDifferences(const std::vector<DiffLine>& lines, const TreeNode& top);

}  // namespace kestrion::ui
