#pragma once
// Read-only text rows for trees made by hand in the tests. A node keeps only
// the maker of its rows: the texts are kept here, by node.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/core/tree_node.h"

namespace kestrion::test {

using TextRowList = std::vector<std::pair<std::string, std::string>>;

inline void makeTextRows(ui::TVIList& rows, void* object) {
  for (const auto& [name, text] : *static_cast<const TextRowList*>(object)) {
    rows.Append<ui::TVIListItemString>(name, true).InitString(text, 0);
  }
}

/// Appends the row name = text to the node's rows. A node without rows
/// starts a new list (a node of an earlier test may have had its address).
inline void addText(ui::TreeNode& node, const std::string& name, const std::string& text) {
  static std::map<const ui::TreeNode*, TextRowList> texts;
  TextRowList& list = texts[&node];
  if (!node.hasRows()) {
    list.clear();
  }
  list.emplace_back(name, text);
  node.setRows(makeTextRows, &list);
}

}  // namespace kestrion::test
