// kestrion-cli set [--version 92|93] [--no-backup] [--] IN OUT NODE ROW VALUE [NODE ROW VALUE ...]
//
// Loads IN, builds the document tree once and stores each VALUE through the
// setter of the row ROW of the node NODE, in the order given; then writes OUT
// as a saved game (through a temporary file, so OUT is untouched on failure).
//
// NODE is the node's path as the status bar shows it (captions from the top
// node down, separated by backslashes; "caption[n]" for the n-th of siblings
// with the same caption). VALUE is a decimal integer for an integer row and a
// text for a text row. Every assignment is checked before any is applied: an
// unknown node or row, a read-only row, an integer that is no number or lies
// outside the row's bounds (when they differ), or a text that is empty, too
// long, holds a control character (0x00 to 0x1F, 0x7F) or is not
// representable in Windows-1252 refuses the whole command (exit 1,
// OUT not written). Unlike the edit dialog, which clamps, a value outside the
// bounds is refused. A value equal to the row's current value calls no setter.
//
// For each assignment one line: NODE as given, " / ", ROW, ": ", the old text,
// " -> ", the new text (equal when the setter refused the value).

#include <charconv>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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

struct Assignment {
  // As given (UTF-8), for the messages and the report.
  std::string nodeArg;
  std::string rowArg;
  std::string valueArg;
  // The rows of the node, made for this assignment, and the one it sets.
  std::unique_ptr<ui::TVIList> rows;
  ui::TVIListItem* row = nullptr;
  std::optional<std::int32_t> number;  // integer rows
  std::string text;                    // text rows, Windows-1252
};

std::optional<std::int32_t> parseDecimal(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') {
      return std::nullopt;
    }
  }
  std::int32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value, 10);
  if (digits.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

// The row of the list named name, in German or as the interface shows it.
ui::TVIListItem* findRow(const ui::TVIList* rows, const std::string& name) {
  if (rows == nullptr) {
    return nullptr;
  }
  if (ui::TVIListItem* row = rows->Find(name)) {
    return row;
  }
  for (const auto& row : *rows) {
    if (row->ShownName() == name) {
      return row.get();
    }
  }
  return nullptr;
}

// The trees a path may name a node of: the German one always, and the one of
// the interface language when that is another. Both are bound to the same
// document, so a row of either edits it alike.
struct Trees {
  ui::TreeNode* german = nullptr;
  ui::TreeNode* shown = nullptr;
};

// Checks one assignment against the trees; returns the reason for refusing
// it, or the empty text.
std::string check(const Trees& trees, Assignment& a) {
  const std::string where =
      foundation::formatText("Zeile \"%1\" von \"%2\""_tr8, {a.rowArg, a.nodeArg});
  ui::TreeNode* node = nullptr;
  if (foundation::isCp1252Representable(a.nodeArg)) {
    const std::string path = foundation::utf8ToCp1252(a.nodeArg);
    for (ui::TreeNode* top : {trees.german, trees.shown}) {
      if (node == nullptr && top != nullptr) {
        node = ui::FindNodeByPath(*top, path);
      }
    }
  }
  if (node == nullptr) {
    return foundation::formatText("Knoten \"%1\" nicht gefunden"_tr8, {a.nodeArg});
  }
  if (foundation::isCp1252Representable(a.rowArg)) {
    a.rows = node->makeRows();
    a.row = findRow(a.rows.get(), foundation::utf8ToCp1252(a.rowArg));
  }
  if (a.row == nullptr) {
    return foundation::formatText("Knoten \"%1\" hat keine Zeile \"%2\""_tr8,
                                  {a.nodeArg, a.rowArg});
  }
  const std::string readOnly =
      foundation::formatText("%1 kann nicht bearbeitet werden"_tr8, {where});
  if (a.row->ReadOnly()) {
    return readOnly;
  }
  if (const auto* intRow = dynamic_cast<ui::TVIListItemInt*>(a.row)) {
    a.number = parseDecimal(a.valueArg);
    if (!a.number) {
      return foundation::formatText("\"%1\" ist keine ganze Zahl (%2)"_tr8, {a.valueArg, where});
    }
    if (intRow->MinValue() != intRow->MaxValue() &&
        (*a.number < intRow->MinValue() || *a.number > intRow->MaxValue())) {
      return foundation::formatText("%1 liegt nicht zwischen %2 und %3 (%4)"_tr8,
                                    {a.valueArg, std::to_string(intRow->MinValue()),
                                     std::to_string(intRow->MaxValue()), where});
    }
    return {};
  }
  const auto* textRow = dynamic_cast<ui::TVIListItemString*>(a.row);
  if (textRow == nullptr) {
    return readOnly;
  }
  if (a.valueArg.empty()) {
    return foundation::formatText("Ein leerer Text ist nicht erlaubt (%1)"_tr8, {where});
  }
  if (hasControlCharacter(a.valueArg)) {
    return foundation::formatText("\"%1\" enthält Steuerzeichen (%2)"_tr8,
                                  {printable(a.valueArg), where});
  }
  if (!foundation::isCp1252Representable(a.valueArg)) {
    return foundation::formatText("\"%1\" enthält Zeichen, die Windows-1252 nicht kennt (%2)"_tr8,
                                  {a.valueArg, where});
  }
  a.text = foundation::utf8ToCp1252(a.valueArg);
  if (textRow->MaxLength() != 0 && a.text.size() > static_cast<std::size_t>(textRow->MaxLength())) {
    return foundation::formatText("\"%1\" ist länger als %2 Zeichen (%3)"_tr8,
                                  {a.valueArg, std::to_string(textRow->MaxLength()), where});
  }
  return {};
}

// Stores the value the way the edit dialog does: nothing when it equals the
// current value.
void apply(Assignment& a) {
  if (auto* intRow = dynamic_cast<ui::TVIListItemInt*>(a.row)) {
    if (intRow->GetValue() != *a.number) {
      intRow->SetValue(*a.number);
    }
  } else if (auto* textRow = dynamic_cast<ui::TVIListItemString*>(a.row)) {
    if (textRow->GetValue() != a.text) {
      textRow->SetValue(a.text);
    }
  }
}

// The place of a VALUE among IN OUT NODE ROW VALUE [NODE ROW VALUE ...]: a
// VALUE may begin with "-" (a negative number, a name like "-Anna-").
bool isValuePlace(std::size_t place) {
  return place >= 2 && (place - 2) % 3 == 2;
}

int runSet(Invocation& invocation) {
  const ParsedArgs parsed =
      parseArgs(invocation.args, {.version = true, .noBackup = true, .freePlace = isValuePlace});
  if (!parsed.usageProblem.empty()) {
    return usageError(invocation.err, parsed.usageProblem);
  }
  const std::vector<std::string>& args = parsed.positional;
  if (args.size() < 5 || (args.size() - 2) % 3 != 0) {
    return usageError(invocation.err, "IN, OUT und je Zuweisung NODE ROW VALUE erwartet"_tr8);
  }
  CliServices services(invocation.err, parsed.version);
  std::unique_ptr<savegame::TLoM> document;
  std::unique_ptr<ui::TreeNode> top;
  std::unique_ptr<ui::TreeNode> germanTop;
  try {
    document = loadDocument(args[0], services.services());
    top = ui::BuildTree(*document, nullptr);
    if (foundation::interfaceLanguage() != foundation::Language::German) {
      const foundation::ScopedLanguage german(foundation::Language::German);
      germanTop = ui::BuildTree(*document, nullptr);
    }
  } catch (const std::exception& error) {
    printError(invocation.err, error, args[0]);
    return ExitFailure;
  }

  std::vector<Assignment> assignments;
  for (std::size_t i = 2; i < args.size(); i += 3) {
    Assignment a;
    a.nodeArg = args[i];
    a.rowArg = args[i + 1];
    a.valueArg = args[i + 2];
    const std::string refusal =
        check({germanTop != nullptr ? germanTop.get() : top.get(), top.get()}, a);
    if (!refusal.empty()) {
      invocation.err << "kestrion-cli: " << printable(refusal) << "\n";
      return ExitFailure;
    }
    assignments.push_back(std::move(a));
  }

  for (Assignment& a : assignments) {
    const std::string before = foundation::cp1252ToUtf8(a.row->GetText());
    apply(a);
    const std::string after = foundation::cp1252ToUtf8(a.row->GetText());
    invocation.out << printable(a.nodeArg) << " / " << printable(a.rowArg) << ": "
                   << printable(before) << " -> " << printable(after) << "\n";
  }
  invocation.out.flush();
  const int result = writeDocument(*document, args[1], false, !parsed.noBackup, invocation.err);
  foundation::LeaveToProcessExit(germanTop);
  foundation::LeaveToProcessExit(top);
  foundation::LeaveToProcessExit(document);
  return result;
}

}  // namespace

Command setCommand() {
  return {"set",
          "set [--version 92|93] [--no-backup] [--] IN OUT NODE ROW VALUE [NODE ROW VALUE ...]",
          "setzt Werte wie im Bearbeiten-Dialog und schreibt OUT als Spielstand"_tr8, runSet,
          "Liest IN, setzt Werte wie im Bearbeiten-Dialog und schreibt das Ergebnis\n"
          "als Spielstand nach OUT. NODE ist der Pfad eines Knotens, wie ihn die\n"
          "Statuszeile zeigt (Beschriftungen getrennt durch \"\\\"), ROW der Name\n"
          "einer Zeile, VALUE der neue Wert; er darf mit - beginnen (eine negative\n"
          "Zahl). Mehrere Tripel NODE ROW VALUE sind erlaubt; ist eines ungültig,\n"
          "wird nichts geschrieben.\n"
          "\n"
          "Optionen:\n"_tr8 +
              versionOption() + noBackupOption() + endOfOptionsOption() + helpOption()};
}

}  // namespace kestrion::cli
