// kestrion-cli tree [--version 92|93] [--] IN: prints the document tree.
//
// One line per node in pre-order, indented by two spaces per depth (the top
// node "Spieldaten" has depth 0); right after a node's line, before its
// children, one line per row: two spaces per (depth + 1), "* " for an editable
// or "- " for a read-only row, the row's name, " = " and its text. Captions
// and row names are those of the interface language. A control character in
// a caption, name or text is shown as \xNN, so that every row stays one line.

#include <memory>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/input.h"
#include "cli/output.h"
#include "foundation/cp1252.h"
#include "foundation/language.h"
#include "foundation/large_memory.h"
#include "savegame/document.h"
#include "ui/core/tree_builder.h"

namespace kestrion::cli {

using namespace foundation::literals;

namespace {

void printNode(std::ostream& out, const ui::TreeNode& node, std::size_t depth) {
  std::string text(2 * depth, ' ');
  text += printable(foundation::cp1252ToUtf8(node.caption()));
  text += '\n';
  if (const std::unique_ptr<ui::TVIList> rows = node.makeRows()) {
    const std::string indent(2 * (depth + 1), ' ');
    for (const auto& row : *rows) {
      text += indent;
      text += row->ReadOnly() ? "- " : "* ";
      text += printable(foundation::cp1252ToUtf8(row->ShownName()));
      text += " = ";
      text += printable(foundation::cp1252ToUtf8(row->GetText()));
      text += '\n';
    }
  }
  out << text;
  for (std::int32_t i = 0; i < node.childCount(); ++i) {
    printNode(out, node.child(i), depth + 1);
  }
}

int runTree(Invocation& invocation) {
  const ParsedArgs parsed = parseArgs(invocation.args, {.version = true});
  if (!parsed.usageProblem.empty()) {
    return usageError(invocation.err, parsed.usageProblem);
  }
  if (parsed.positional.size() != 1) {
    return usageError(invocation.err, "IN erwartet"_tr8);
  }
  CliServices services(invocation.err, parsed.version);
  try {
    std::unique_ptr<savegame::TLoM> document =
        loadDocument(parsed.positional[0], services.services());
    std::unique_ptr<ui::TreeNode> top = ui::BuildTree(*document, nullptr);
    printNode(invocation.out, *top, 0);
    foundation::LeaveToProcessExit(top);
    foundation::LeaveToProcessExit(document);
  } catch (const std::exception& error) {
    printError(invocation.err, error, parsed.positional[0]);
    return ExitFailure;
  }
  return ExitOk;
}

}  // namespace

Command treeCommand() {
  return {"tree", "tree [--version 92|93] [--] IN", "gibt den Baum des Spielstands IN aus"_tr8,
          runTree,
          "Liest den Spielstand (oder Hex-Text) IN und gibt den Baum aus, wie ihn\n"
          "das Hauptfenster zeigt: jeder Knoten mit seinen Zeilen und Werten.\n"
          "\n"
          "Optionen:\n"_tr8 +
              versionOption() + endOfOptionsOption() + helpOption()};
}

}  // namespace kestrion::cli
