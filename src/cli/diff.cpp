// kestrion-cli diff [--version 92|93] [--] A B: compares two saved games (or their
// hex texts) by their trees and their chunks (ui/core/tree_diff.h) and prints
// one line per difference (ui/core/diff_text.h), UTF-8, lines ending in LF:
//   ~ PATH	ROW	OLD	NEW     a row whose value text differs
//   - PATH                  a node only in A
//   + PATH                  a node only in B
//   # TAG	COUNT	OFFSET    a chunk whose bytes differ
// --version applies to both files.
//
// Exit codes as diff's: 0 no difference at all, 1 some difference, 2 wrong
// usage or a file that cannot be loaded (its error printed last).
//
// Memory: one game is held at a time. A is read, its bytes and its tree's
// texts (ui::TreeSnapshot, a third of the tree) are kept and its document and
// tree freed; then B is read, its bytes compared with A's as B writes them,
// and its tree's texts taken. The peak stays near that of a single load.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/input.h"
#include "foundation/cp1252.h"
#include "foundation/language.h"
#include "foundation/large_memory.h"
#include "savegame/chunk_compare.h"
#include "savegame/document.h"
#include "ui/core/diff_text.h"
#include "ui/core/tree_builder.h"
#include "ui/core/tree_diff.h"

namespace kestrion::cli {

using namespace foundation::literals;

namespace {

constexpr int ExitSame = 0;
constexpr int ExitDifferent = 1;
constexpr int ExitTrouble = 2;

// The texts of document's tree; the tree goes again right away.
ui::TreeSnapshot takeSnapshot(savegame::TLoM& document) {
  const std::unique_ptr<ui::TreeNode> top = ui::BuildTree(document, nullptr);
  return ui::TreeSnapshot(*top);
}

int runDiff(Invocation& invocation) {
  const ParsedArgs parsed = parseArgs(invocation.args, {.version = true});
  if (!parsed.usageProblem.empty()) {
    return usageError(invocation.err, parsed.usageProblem);
  }
  if (parsed.positional.size() != 2) {
    return usageError(invocation.err, "A und B erwartet"_tr8);
  }
  CliServices services(invocation.err, parsed.version);
  std::vector<ui::DiffLine> lines;
  try {
    // A is taken whole (its bytes and its tree's texts) and goes before B is
    // read; B's bytes are compared with A's as B writes them.
    std::unique_ptr<savegame::TLoM> a = loadDocument(parsed.positional[0], services.services());
    auto imageA = std::make_unique<savegame::ChunkImage>(savegame::WriteChunkImage(*a));
    const ui::TreeSnapshot snapshotA = takeSnapshot(*a);
    a.reset();
    std::unique_ptr<savegame::TLoM> b = loadDocument(parsed.positional[1], services.services());
    const std::vector<savegame::ChunkDifference> chunks = savegame::CompareChunks(*imageA, *b);
    imageA.reset();
    const ui::TreeSnapshot snapshotB = takeSnapshot(*b);
    foundation::LeaveToProcessExit(b);
    lines = ui::CompareTrees(snapshotA, snapshotB);
    ui::AppendChunkLines(lines, chunks);
  } catch (const std::exception& error) {
    printError(invocation.err, error);
    return ExitTrouble;
  }
  // A failed write is told by the dispatcher, with exit status 2.
  for (const ui::DiffLine& line : lines) {
    invocation.out << foundation::cp1252ToUtf8(ui::DiffLineText(line)) << '\n';
  }
  return lines.empty() ? ExitSame : ExitDifferent;
}

}  // namespace

Command diffCommand() {
  return {"diff",
          "diff [--version 92|93] [--] A B",
          "vergleicht zwei Spielstände und gibt die Unterschiede aus"_tr8,
          runDiff,
          "Liest A und B (Spielstände oder deren Hex-Text) und vergleicht sie über\n"
          "ihre Bäume: Knoten mit demselben Pfad (wie ihn find und set verwenden)\n"
          "gelten als derselbe Knoten, Zeilen mit demselben Namen innerhalb ihres\n"
          "Knotens als dieselbe Zeile. Je Unterschied eine Zeile, Felder durch einen\n"
          "Tabulator getrennt:\n"
          "  ~ PFAD  ZEILE  ALT  NEU   ein Wert ist anders (ALT oder NEU leer, wenn\n"
          "                           die Zeile nur auf einer Seite steht)\n"
          "  - PFAD                    ein Knoten nur in A\n"
          "  + PFAD                    ein Knoten nur in B (nur der oberste eines\n"
          "                           fehlenden Zweigs)\n"
          "  # TAG  ANZAHL  OFFSET     die Bytes eines Chunks sind anders: ANZAHL\n"
          "                           verschiedene Bytes, OFFSET des ersten in A\n"
          "Reihenfolge: ~ und - in der Reihenfolge des Baums von A, dann + in der\n"
          "von B, dann die Chunks in der Reihenfolge der Datei. Steuerzeichen stehen\n"
          "als \\xNN da. Ein Hex-Text und der Spielstand, aus dem er stammt, sind\n"
          "gleich.\n"
          "\n"
          "Exit-Status: 0 keine Unterschiede, 1 Unterschiede, 2 falscher Aufruf oder\n"
          "eine Datei nicht lesbar (der Fehler steht dann zuletzt).\n"
          "\n"
          "Optionen:\n"_tr8 +
              versionOption() + "                    (gilt für A und B)\n"_tr8 +
              endOfOptionsOption() + helpOption(),
          ExitUsage};
}

}  // namespace kestrion::cli
