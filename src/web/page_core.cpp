// The page's way into the model: one open game with its tree, bound to
// JavaScript with embind. Everything the page shows or does goes through the
// same layers as the desktop editor: the open and save of saved_game_file,
// the tree builder and its rows, the edit rules of the rows, the edit
// history, the find and the comparison.
//
// Nodes are named by their number in tree order (0 is "Spieldaten"); the
// numbers stay valid until another game opens, since edits never change the
// shape of the tree. Every text crosses the boundary as UTF-8 (the model's
// texts are Windows-1252). Results with several parts are JSON texts, which
// the page parses.
//
// Files exist only in the module's memory file system: the page hands over
// the bytes of a file the user chose and takes the bytes of a save back.

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/language.h"
#include "foundation/status.h"
#include "hexfile/hex_convert.h"
#include "savegame/document.h"
#include "savegame/saved_game_file.h"
#include "ui/core/diff_text.h"
#include "ui/core/tree_builder.h"
#include "ui/core/tree_diff.h"
#include "ui/core/tree_node.h"
#include "ui/core/tree_paths.h"
#include "ui/core/tree_search.h"
#include "ui/core/vi_list.h"

namespace kestrion::web {

namespace {

using namespace foundation::literals;

constexpr const char* SaveFolder = "/home/web_user/Kestrion";

// ---------------------------------------------------------------------------
// JSON output

void appendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20 || u == 0x7F) {
          static constexpr char Hex[] = "0123456789abcdef";
          out += "\\u00";
          out += Hex[u >> 4];
          out += Hex[u & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// A Windows-1252 text of the model as a JSON string.
void appendAnsi(std::string& out, std::string_view ansi) {
  appendJsonString(out, foundation::cp1252ToUtf8(ansi));
}

class JsonObject {
 public:
  explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
  ~JsonObject() { out_ += '}'; }
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;

  std::string& key(std::string_view name) {
    if (!first_) {
      out_ += ',';
    }
    first_ = false;
    appendJsonString(out_, name);
    out_ += ':';
    return out_;
  }
  void text(std::string_view name, std::string_view utf8) { appendJsonString(key(name), utf8); }
  void ansi(std::string_view name, std::string_view text) { appendAnsi(key(name), text); }
  void number(std::string_view name, std::int64_t value) { key(name) += std::to_string(value); }
  void flag(std::string_view name, bool value) { key(name) += value ? "true" : "false"; }

 private:
  std::string& out_;
  bool first_ = true;
};

/// A JSON object filled by fill(JsonObject&), closed when fill returns.
template <class Fill>
std::string jsonObject(Fill&& fill) {
  std::string out;
  {
    JsonObject object(out);
    fill(object);
  }
  return out;
}

// ---------------------------------------------------------------------------
// The user services of the model: messages are collected for the page to
// show once the call returns; the version question is answered by the
// version the page passed (the page asks the user and opens once more).

class PageServices : public foundation::IMessageBox,
                     public foundation::IBeeper,
                     public foundation::IVersionChooser {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void Beep() override {}
  std::optional<std::int32_t> ChooseVersion() override {
    asked = true;
    return version;
  }
  foundation::UserServices services() { return {*this, *this, *this}; }

  std::vector<std::string> messages;
  std::optional<std::int32_t> version;
  bool asked = false;
};

// The edit dialog answered by what the user typed in the page's dialog: the
// row's own Edit runs its rules (bounds, unchanged values, refusing setters)
// exactly as it does for the desktop's dialog.
class AnsweredDialog : public ui::IEditDialog {
 public:
  explicit AnsweredDialog(std::string answer) : answer_(std::move(answer)) {}

  void setCaption(const std::string&) override {}
  void setNameText(const std::string&) override {}
  void showNumberField(std::int32_t, std::int32_t) override { text_ = false; }
  void setNumberValue(std::int32_t value) override { number_ = std::to_string(value); }
  std::string numberText() const override { return number_; }
  void showTextField(std::int32_t) override { text_ = true; }
  bool textFieldVisible() const override { return text_; }
  void setTextValue(const std::string& text) override { textValue_ = text; }
  std::string textValue() const override { return textValue_; }
  void setOkEnabled(bool) override {}
  ModalResult showModal() override {
    (text_ ? textValue_ : number_) = answer_;
    return ModalResult::Ok;
  }

 private:
  std::string answer_;
  std::string number_;
  std::string textValue_;
  bool text_ = false;
};

bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// The message of an error as the desktop shows it (UTF-8); a hex text's
// error with its place on a line before it.
std::string errorText(const std::exception& error, const std::string& name) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return foundation::cp1252ToUtf8(foundation::outOfMemoryMessage(name));
  }
  if (dynamic_cast<const savegame::ENotASavedGame*>(&error) != nullptr) {
    return error.what();
  }
  std::string text;
  const auto* hexError = dynamic_cast<const hexfile::EHexConvertException*>(&error);
  if (hexError != nullptr && hexError->Place()) {
    text = "Stelle:"_tr8 + " " + hexfile::PlaceText(*hexError->Place()) + "\n";
  }
  return text + foundation::cp1252ToUtf8(error.what());
}

foundation::Bytes bytesOf(const emscripten::val& array) {
  return emscripten::convertJSArrayToNumberVector<std::uint8_t>(array);
}

emscripten::val toUint8Array(const std::vector<std::uint8_t>& bytes) {
  // A copy that outlives the module's memory view.
  emscripten::val view(emscripten::typed_memory_view(bytes.size(), bytes.data()));
  return emscripten::val::global("Uint8Array").new_(view);
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  std::vector<std::uint8_t> bytes(error ? 0 : static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------

class Session {
 public:
  /// Saves are written into a folder of the memory file system under the
  /// name the user gave, so that a message names the file as the user knows
  /// it. Emscripten starts with a umask of 0777, which would leave the
  /// written file unreadable: 022, as a desktop has.
  Session() {
    ::umask(022);
    std::error_code ignored;
    std::filesystem::create_directories(SaveFolder, ignored);
    std::filesystem::current_path(SaveFolder, ignored);
  }

  /// "de" or "en".
  void setLanguage(const std::string& code) {
    foundation::setInterfaceLanguage(
        foundation::languageFromCode(code).value_or(foundation::Language::German));
    if (game_) {
      ui::RetranslateTree(*game_->top, *game_->document);
      if (comparison_) {
        mark();
      }
    }
  }

  /// Opens a saved game or its hex text from its bytes (the content tells
  /// which). version: 0 asks, 92 or 93 answers the question of a file with an
  /// unknown version. A failed open leaves the open game as it was. The
  /// result: {ok, needVersion, error, messages, fromHex, nodes}.
  std::string open(const emscripten::val& array, const std::string& name, int version) {
    PageServices& services = *nextServices_;
    services.messages.clear();
    services.asked = false;
    services.version =
        version == 92 || version == 93 ? std::optional<std::int32_t>(version) : std::nullopt;
    return jsonObject([&](JsonObject& result) {
      try {
        savegame::OpenedGame opened =
            savegame::openSavedGameBytes(bytesOf(array), name, services.services());
        auto game = std::make_unique<Game>();
        game->services = std::move(nextServices_);
        game->document = std::move(opened.document);
        game->fromHex = opened.fromHex;
        game->top = ui::BuildTree(*game->document, nullptr);
        game->number();
        endComparison();
        game_ = std::move(game);
        nextServices_ = std::make_unique<PageServices>();
        result.flag("ok", true);
        result.flag("fromHex", game_->fromHex);
        result.number("nodes", static_cast<std::int64_t>(game_->nodes.size()));
        appendMessages(result, game_->services->messages);
      } catch (const std::exception& error) {
        refuse(result, error, name, services);
      }
    });
  }

  bool hasGame() const { return game_ != nullptr; }
  int nodeCount() const { return game_ ? static_cast<int>(game_->nodes.size()) : 0; }

  /// The children of a node, made when a branch opens: [{id, caption,
  /// children, mark}], mark 0 none, 1 differs, 2 only in this game.
  std::string children(int id) const {
    std::string out = "[";
    const ui::TreeNode* node = nodeAt(id);
    if (node != nullptr) {
      for (std::int32_t i = 0; i < node->childCount(); ++i) {
        if (i > 0) {
          out += ',';
        }
        appendNode(out, node->child(i));
      }
    }
    out += ']';
    return out;
  }

  /// One node as children() gives it.
  std::string node(int id) const {
    std::string out;
    if (const ui::TreeNode* found = nodeAt(id)) {
      appendNode(out, *found);
    } else {
      out = "null";
    }
    return out;
  }

  int parent(int id) const {
    const ui::TreeNode* node = nodeAt(id);
    return node != nullptr && node->parent() != nullptr ? idOf(node->parent()) : -1;
  }

  /// The status bar's path of a node ("Spieldaten\Leben\").
  std::string path(int id) const {
    const ui::TreeNode* node = nodeAt(id);
    return node != nullptr ? foundation::cp1252ToUtf8(ui::NodePath(*node)) : std::string();
  }

  /// The rows of a node: [{name, value, readOnly, text, min, max, maxLength,
  /// other, otherPresent}] (other only where a comparison shows a difference).
  std::string rows(int id) const {
    std::string out = "[";
    const ui::TreeNode* node = nodeAt(id);
    if (const std::unique_ptr<ui::TVIList> list = node != nullptr ? node->makeRows() : nullptr) {
      for (std::int32_t k = 0; k < list->Count(); ++k) {
        if (k > 0) {
          out += ',';
        }
        ui::TVIListItem* item = &list->Get(k);
        JsonObject row(out);
        row.ansi("name", item->ShownName());
        row.ansi("value", item->GetText());
        row.flag("readOnly", item->ReadOnly());
        if (const auto* number = dynamic_cast<const ui::TVIListItemInt*>(item)) {
          row.flag("text", false);
          row.number("min", number->MinValue());
          row.number("max", number->MaxValue());
        } else if (const auto* text = dynamic_cast<const ui::TVIListItemString*>(item)) {
          row.flag("text", true);
          row.number("maxLength", text->MaxLength());
        }
        if (const auto* other = marks_.otherValue(node, k)) {
          row.ansi("other", other->text);
          row.flag("otherPresent", other->present);
        }
      }
    }
    out += ']';
    return out;
  }

  /// The edit dialog's caption for row k of a node: "Integerwert
  /// bearbeiten" or "Zeichenkette bearbeiten".
  std::string dialogCaption(int id, int k) const {
    const std::unique_ptr<ui::TVIList> list = rowsOf(id, k);
    const bool text =
        list != nullptr && dynamic_cast<const ui::TVIListItemString*>(&list->Get(k)) != nullptr;
    return text ? "Zeichenkette bearbeiten"_tr8 : "Integerwert bearbeiten"_tr8;
  }

  /// Edits row k of a node with the value the user typed (UTF-8), by the
  /// row's own rules. The result: {changed, error, messages}.
  std::string edit(int id, int k, const std::string& typed) {
    return jsonObject([&](JsonObject& result) {
      const std::unique_ptr<ui::TVIList> list = rowsOf(id, k);
      if (list == nullptr) {
        result.flag("changed", false);
        return;
      }
      ui::TVIListItem& row = list->Get(k);
      // The page's text field lets neither pass, as the desktop's does not; a
      // text that has one anyway changes nothing.
      if (dynamic_cast<ui::TVIListItemString*>(&row) != nullptr &&
          (!foundation::isCp1252Representable(typed) || hasControlCharacter(typed))) {
        result.flag("changed", false);
        return;
      }
      AnsweredDialog dialog(foundation::utf8ToCp1252(typed));
      bool changed = false;
      try {
        changed = row.Edit(dialog);
      } catch (const std::exception& error) {
        result.flag("changed", false);
        result.text("error", errorText(error, ""));
        return;
      }
      result.flag("changed", changed);
      if (changed) {
        afterChange();
      }
      appendMessages(result, takeMessages());
    });
  }

  bool canUndo() const { return game_ && game_->document->CanUndo(); }
  bool canRedo() const { return game_ && game_->document->CanRedo(); }
  bool modified() const { return game_ && game_->document->Modified(); }
  bool fromHex() const { return game_ && game_->fromHex; }

  bool undo() {
    if (!game_ || !game_->document->Undo()) {
      return false;
    }
    afterChange();
    return true;
  }

  bool redo() {
    if (!game_ || !game_->document->Redo()) {
      return false;
    }
    afterChange();
    return true;
  }

  /// The game's bytes as a saved game or as hex text, made by the desktop's
  /// save into the module's memory. A binary save makes the document
  /// unmodified and starts the history anew, as the desktop's save does; the
  /// page calls saveFailed when the bytes could not be written where the
  /// user wanted them. The result: {ok, error, bytes} with bytes a Uint8Array.
  emscripten::val save(bool asHex, const std::string& name) {
    emscripten::val result = emscripten::val::object();
    if (!game_) {
      result.set("ok", false);
      return result;
    }
    std::filesystem::path file = std::filesystem::path(name).filename();
    if (file.empty() || file == "." || file == "..") {
      file = asHex ? "Spiel.txt" : "Spiel.sav";
    }
    std::string error;
    Status status = StatusError;
    try {
      savegame::SaveOptions options;
      options.asHex = asHex;
      status = savegame::saveSavedGame(*game_->document, file, options);
    } catch (const std::exception& failure) {
      error = errorText(failure, file.string());
    }
    if (status != StatusOk) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
      result.set("ok", false);
      result.set("error", error);
      return result;
    }
    std::vector<std::uint8_t> bytes = readFile(file);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    result.set("ok", true);
    result.set("bytes", toUint8Array(bytes));
    return result;
  }

  /// The bytes of a binary save never reached the user's file: the document
  /// differs from the file again.
  void saveFailed() {
    if (game_) {
      game_->document->SetModified(true);
    }
  }

  /// The next (or previous) node in tree order whose caption or a row value
  /// contains text, going on from the other end; from -1 starts at the top
  /// (backward: at the end). -1 when no node matches.
  int find(const std::string& text, int from, bool forward) const {
    if (!game_) {
      return -1;
    }
    const ui::TextMatcher matcher(foundation::utf8ToCp1252(text));
    if (matcher.Empty()) {
      return -1;
    }
    ui::TreeNode* found = ui::FindNextMatch(*game_->top, nodeAt(from), matcher, forward);
    return found != nullptr ? idOf(found) : -1;
  }

  /// "Nur Treffer zeigen": the numbers of the matching nodes and of the
  /// nodes above them, in tree order (an Int32Array).
  emscripten::val matches(const std::string& text) const {
    std::vector<std::int32_t> shown;
    if (game_) {
      const ui::TextMatcher matcher(foundation::utf8ToCp1252(text));
      std::vector<bool> keep(game_->nodes.size(), false);
      if (!matcher.Empty()) {
        for (const ui::TreeNode* node : ui::FindAllMatches(*game_->top, matcher)) {
          for (const ui::TreeNode* up = node; up != nullptr && !keep[idOf(up)]; up = up->parent()) {
            keep[idOf(up)] = true;
          }
        }
      }
      for (std::size_t i = 0; i < keep.size(); ++i) {
        if (keep[i]) {
          shown.push_back(static_cast<std::int32_t>(i));
        }
      }
    }
    emscripten::val view(emscripten::typed_memory_view(shown.size(), shown.data()));
    return emscripten::val::global("Int32Array").new_(view);
  }

  /// Compares the open game with a second one (only read), as the desktop's
  /// "Vergleichen mit...". The result as open's, with the number of lines.
  std::string compare(const emscripten::val& array, const std::string& name, int version) {
    return jsonObject([&](JsonObject& result) {
      if (!game_) {
        result.flag("ok", false);
        return;
      }
      PageServices services;
      services.version =
          version == 92 || version == 93 ? std::optional<std::int32_t>(version) : std::nullopt;
      try {
        savegame::OpenedGame other =
            savegame::openSavedGameBytes(bytesOf(array), name, services.services());
        const std::unique_ptr<ui::TreeNode> otherTop = ui::BuildTree(*other.document, nullptr);
        comparison_ =
            std::make_unique<ui::GameSnapshot>(ui::TakeGameSnapshot(*other.document, *otherTop));
        mark();
        result.flag("ok", true);
        result.number("lines", static_cast<std::int64_t>(lines_.size()));
        appendMessages(result, services.messages);
      } catch (const std::exception& error) {
        refuse(result, error, name, services);
      }
    });
  }

  void endComparison() {
    comparison_.reset();
    lines_.clear();
    marks_ = {};
  }

  bool comparing() const { return comparison_ != nullptr; }

  /// The list "Unterschiede": [{text, node, row, note}] with the line as
  /// kestrion-cli diff prints it, the node and row index it selects (-1
  /// none) and for a chunk line the note for the status bar.
  std::string differences() const {
    std::string out = "[";
    bool first = true;
    for (const ui::DiffLine& line : lines_) {
      if (!first) {
        out += ',';
      }
      first = false;
      JsonObject item(out);
      item.ansi("text", ui::DiffLineText(line));
      int node = line.nodeA != nullptr ? idOf(line.nodeA) : -1;
      if (line.kind == ui::DiffKind::Chunk) {
        node = 0;
        item.ansi("note", ui::ChunkNoteText(line));
      }
      item.number("node", node);
      item.number("row", line.nodeA != nullptr ? line.rowA : -1);
    }
    out += ']';
    return out;
  }

 private:
  struct Game {
    std::unique_ptr<PageServices> services;
    std::unique_ptr<savegame::TLoM> document;
    std::unique_ptr<ui::TreeNode> top;
    std::vector<ui::TreeNode*> nodes;
    std::unordered_map<const ui::TreeNode*, std::int32_t> ids;
    bool fromHex = false;

    void number() {
      for (ui::TreeNode* node = top.get(); node != nullptr; node = ui::NextInTreeOrder(*node)) {
        ids.emplace(node, static_cast<std::int32_t>(nodes.size()));
        nodes.push_back(node);
      }
    }
  };

  ui::TreeNode* nodeAt(int id) const {
    return game_ && id >= 0 && static_cast<std::size_t>(id) < game_->nodes.size()
               ? game_->nodes[static_cast<std::size_t>(id)]
               : nullptr;
  }

  // The rows of a node, made anew, when it has a row k; else null.
  std::unique_ptr<ui::TVIList> rowsOf(int id, int k) const {
    const ui::TreeNode* node = nodeAt(id);
    std::unique_ptr<ui::TVIList> list = node != nullptr ? node->makeRows() : nullptr;
    return list != nullptr && k >= 0 && k < list->Count() ? std::move(list) : nullptr;
  }

  int idOf(const ui::TreeNode* node) const {
    const auto found = game_->ids.find(node);
    return found != game_->ids.end() ? found->second : -1;
  }

  void appendNode(std::string& out, const ui::TreeNode& node) const {
    JsonObject item(out);
    item.number("id", idOf(&node));
    item.ansi("caption", node.caption());
    item.number("children", node.childCount());
    int depth = 0;
    for (const ui::TreeNode* up = node.parent(); up != nullptr; up = up->parent()) {
      ++depth;
    }
    item.number("depth", depth);
    const auto* mark = marks_.nodeMark(&node);
    item.number("mark", mark == nullptr ? 0 : mark->onlyHere ? 2 : 1);
  }

  // The result of an open or a comparison that failed. A cancelled version
  // question ends as "Öffnen mißlungen"; the page then asks and reads once
  // more.
  static void refuse(JsonObject& result, const std::exception& error, const std::string& name,
                     const PageServices& services) {
    result.flag("ok", false);
    result.flag("needVersion", services.asked && !services.version);
    result.text("error", errorText(error, name));
    appendMessages(result, services.messages);
  }

  static void appendMessages(JsonObject& result, const std::vector<std::string>& messages) {
    std::string& out = result.key("messages");
    out += '[';
    for (std::size_t i = 0; i < messages.size(); ++i) {
      if (i > 0) {
        out += ',';
      }
      appendAnsi(out, messages[i]);
    }
    out += ']';
  }

  std::vector<std::string> takeMessages() {
    std::vector<std::string> taken;
    if (game_) {
      taken.swap(game_->services->messages);
    }
    return taken;
  }

  // After an edit, an undo or a redo: names in captions, and the comparison.
  void afterChange() {
    ui::RefreshNames(*game_->top, *game_->document);
    if (comparison_) {
      mark();
    }
  }

  void mark() {
    lines_ = ui::CompareGame(*game_->document, *game_->top, *comparison_);
    marks_ = ui::MarkDifferences(lines_, *game_->top);
  }

  std::unique_ptr<Game> game_;
  std::unique_ptr<PageServices> nextServices_ = std::make_unique<PageServices>();
  std::unique_ptr<ui::GameSnapshot> comparison_;
  std::vector<ui::DiffLine> lines_;
  ui::ComparisonMarks marks_;
};

EMSCRIPTEN_BINDINGS(kestrion) {
  emscripten::class_<Session>("Session")
      .constructor<>()
      .function("setLanguage", &Session::setLanguage)
      .function("open", &Session::open)
      .function("hasGame", &Session::hasGame)
      .function("nodeCount", &Session::nodeCount)
      .function("children", &Session::children)
      .function("node", &Session::node)
      .function("parent", &Session::parent)
      .function("path", &Session::path)
      .function("rows", &Session::rows)
      .function("dialogCaption", &Session::dialogCaption)
      .function("edit", &Session::edit)
      .function("canUndo", &Session::canUndo)
      .function("canRedo", &Session::canRedo)
      .function("modified", &Session::modified)
      .function("fromHex", &Session::fromHex)
      .function("undo", &Session::undo)
      .function("redo", &Session::redo)
      .function("save", &Session::save)
      .function("saveFailed", &Session::saveFailed)
      .function("find", &Session::find)
      .function("matches", &Session::matches)
      .function("compare", &Session::compare)
      .function("endComparison", &Session::endComparison)
      .function("comparing", &Session::comparing)
      .function("differences", &Session::differences);
}

}  // namespace kestrion::web
