// kestrion-cli find [--version 92|93] [--] IN TEXT: prints the path of every node
// of IN's tree whose caption or one of whose row values contains TEXT,
// compared as the editor's find does (upper case of Windows-1252), one line
// per node in tree order. The path is the form set takes (ui/core/tree_paths.h),
// control characters written as "\xNN" (ui/core/diff_text.h).
//
// Exit codes as grep's: 0 something was found, 1 nothing was, 2 wrong usage
// or IN cannot be loaded (its error printed last).

#include <memory>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/input.h"
#include "foundation/cp1252.h"
#include "foundation/language.h"
#include "foundation/large_memory.h"
#include "savegame/document.h"
#include "ui/core/diff_text.h"
#include "ui/core/tree_builder.h"
#include "ui/core/tree_paths.h"
#include "ui/core/tree_search.h"

namespace kestrion::cli {

using namespace foundation::literals;

namespace {

constexpr int ExitFound = 0;
constexpr int ExitNothingFound = 1;
constexpr int ExitTrouble = 2;

// TEXT, the argument after IN, may begin with "-".
bool isTextPlace(std::size_t place) {
  return place == 1;
}

int runFind(Invocation& invocation) {
  const ParsedArgs parsed = parseArgs(invocation.args, {.version = true, .freePlace = isTextPlace});
  if (!parsed.usageProblem.empty()) {
    return usageError(invocation.err, parsed.usageProblem);
  }
  if (parsed.positional.size() != 2) {
    return usageError(invocation.err, "IN und TEXT erwartet"_tr8);
  }
  const std::string& text = parsed.positional[1];
  CliServices services(invocation.err, parsed.version);
  std::unique_ptr<savegame::TLoM> document;
  std::unique_ptr<ui::TreeNode> top;
  try {
    document = loadDocument(parsed.positional[0], services.services());
    top = ui::BuildTree(*document, nullptr);
  } catch (const std::exception& error) {
    printError(invocation.err, error);
    return ExitTrouble;
  }
  // A text Windows-1252 cannot hold is in no saved game.
  const ui::TextMatcher matcher(
      foundation::isCp1252Representable(text) ? foundation::utf8ToCp1252(text) : std::string());
  bool found = false;
  if (!matcher.Empty()) {
    // A failed write is told by the dispatcher, with exit status 2.
    ui::WalkWithPaths(*top, [&](const ui::TreeNode& node, const std::string& path) {
      if (!ui::NodeMatches(node, matcher)) {
        return;
      }
      found = true;
      invocation.out << foundation::cp1252ToUtf8(ui::FindLineText(path)) << '\n';
    });
  }
  foundation::LeaveToProcessExit(top);
  foundation::LeaveToProcessExit(document);
  return found ? ExitFound : ExitNothingFound;
}

}  // namespace

Command findCommand() {
  return {"find",
          "find [--version 92|93] [--] IN TEXT",
          "gibt die Pfade der Knoten aus, die TEXT enthalten"_tr8,
          runFind,
          "Liest IN (einen Spielstand oder dessen Hex-Text) und gibt den Pfad jedes\n"
          "Knotens aus, dessen Beschriftung oder ein Wert einer seiner Zeilen TEXT\n"
          "enthält, ohne Unterschied von Groß- und Kleinschreibung wie die Suche im\n"
          "Editor; eine Zeile je Knoten, in der Reihenfolge des Baums. Der Pfad hat\n"
          "die Form, die set erwartet: die Beschriftungen ab \"Spieldaten\", getrennt\n"
          "durch \"\\\", \"Beschriftung[n]\" für das n-te von gleich beschrifteten\n"
          "Geschwistern. Steuerzeichen stehen als \\xNN da. TEXT darf mit -\n"
          "beginnen.\n"
          "\n"
          "Exit-Status: 0 etwas gefunden, 1 nichts gefunden, 2 falscher Aufruf oder\n"
          "IN nicht lesbar (der Fehler steht dann zuletzt).\n"
          "\n"
          "Optionen:\n"_tr8 +
              versionOption() + endOfOptionsOption() + helpOption(),
          ExitUsage};
}

}  // namespace kestrion::cli
