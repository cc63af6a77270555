// The English catalogue is complete: every text the layers without Qt mark
// for translation ("..."_tr, "..."_tr8 in the sources), every word of the
// game's vocabulary and every caption, row and shown value of the tree of
// every kind of saved game has an English entry; and every entry is still a
// text of the program. The tree made anew in another language keeps its
// nodes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixture/games.h"
#include "foundation/cp1252.h"
#include "foundation/language.h"
#include "savegame/places.h"
#include "savegame/vocabulary.h"
#include "ui/core/tree_builder.h"
#include "ui/core/tree_node.h"
#include "ui_core/sample_games.h"

namespace kestrion::test {
namespace {

using foundation::Language;

// One run of adjacent string literals of a source, joined and unescaped, and
// whether the last one carries the suffix _tr or _tr8.
struct SourceText {
  std::string text;
  bool marked = false;
};

// The character of the escape sequence at source[i] (after the backslash);
// i is left on its last character.
char unescape(const std::string& source, std::size_t& i) {
  const char c = source[i];
  switch (c) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case 'x': {
      std::size_t end = i + 1;
      while (end < source.size() && std::isxdigit(static_cast<unsigned char>(source[end])) != 0) {
        ++end;
      }
      const auto value =
          static_cast<char>(std::stoi(source.substr(i + 1, end - i - 1), nullptr, 16));
      i = end - 1;
      return value;
    }
    default:
      return c;
  }
}

// The literals of a C++ source; comments and character literals are skipped
// (raw strings do not occur among the texts).
std::vector<SourceText> literalsOf(const std::string& source) {
  std::vector<SourceText> found;
  bool joining = false;
  std::size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      i = source.find('\n', i);
      i = i == std::string::npos ? source.size() : i;
      continue;
    }
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
      i = source.find("*/", i + 2);
      i = i == std::string::npos ? source.size() : i + 2;
      continue;
    }
    if (c == '\'') {
      ++i;
      while (i < source.size() && source[i] != '\'') {
        i += source[i] == '\\' ? 2 : 1;
      }
      ++i;
      joining = false;
      continue;
    }
    if (c == '"') {
      std::string text;
      ++i;
      while (i < source.size() && source[i] != '"') {
        if (source[i] == '\\') {
          ++i;
          text += unescape(source, i);
        } else {
          text += source[i];
        }
        ++i;
      }
      ++i;
      if (!joining) {
        found.push_back({});
      }
      found.back().text += text;
      if (source.compare(i, 3, "_tr") == 0) {
        found.back().marked = true;
        joining = false;
      } else {
        joining = true;
      }
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c)) == 0) {
      joining = false;
    }
    ++i;
  }
  return found;
}

std::string readText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Every literal of the layers without Qt.
std::vector<SourceText> programLiterals() {
  std::vector<SourceText> all;
  const std::filesystem::path root = KESTRION_SOURCE_DIR;
  for (const char* layer : {"foundation", "hexfile", "savegame", "ui/core", "cli", "settings"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / layer)) {
      const std::string extension = entry.path().extension().string();
      if (entry.path().filename() == "english.cpp" || (extension != ".cpp" && extension != ".h")) {
        continue;
      }
      std::vector<SourceText> literals = literalsOf(readText(entry.path()));
      all.insert(all.end(), literals.begin(), literals.end());
    }
  }
  return all;
}

std::set<std::string, std::less<>> catalogueTexts() {
  std::set<std::string, std::less<>> texts;
  for (const foundation::CatalogueEntry& entry : foundation::EnglishCatalogue()) {
    texts.emplace(entry.german);
  }
  return texts;
}

// Collects the German texts the program looks up while it lives.
class Lookups {
 public:
  Lookups() {
    foundation::setTranslationObserver(
        [this](std::string_view german, bool found) { (found ? used : missing).emplace(german); });
  }
  ~Lookups() { foundation::setTranslationObserver({}); }
  Lookups(const Lookups&) = delete;
  Lookups& operator=(const Lookups&) = delete;

  std::set<std::string> used;
  std::set<std::string> missing;
};

// Every caption, row name and value text of the tree, as the interface shows
// them.
void showAll(ui::TreeNode& node, std::vector<std::string>& shown) {
  shown.push_back(node.caption());
  if (const std::unique_ptr<ui::TVIList> rows = node.makeRows()) {
    for (const auto& row : *rows) {
      shown.push_back(row->ShownName() + " = " + row->GetText());
    }
  }
  for (std::int32_t i = 0; i < node.childCount(); ++i) {
    showAll(node.child(i), shown);
  }
}

std::vector<fixture::SavedGame> everyKindOfGame() {
  return {fixture::varied(92), fixture::varied(93), sampleGame(92), sampleGame(93), citiesGame(2)};
}

// The vocabulary the tree shows, looked up in the interface language.
void lookUpVocabulary() {
  for (const savegame::KultEntry& kult : savegame::KultTable()) {
    if (!kult.Name.empty()) {
      (void)foundation::translate(kult.Name);
    }
  }
  for (const savegame::ActorTypeEntry& type : savegame::ActorTypeTable()) {
    (void)foundation::translate(type.Name);
  }
}

TEST(Translation, EveryMarkedTextOfTheSourcesHasAnEntry) {
  const auto catalogue = catalogueTexts();
  std::size_t marked = 0;
  for (const SourceText& literal : programLiterals()) {
    // The empty literal is the literal operators' own name.
    if (literal.marked && !literal.text.empty()) {
      ++marked;
      EXPECT_TRUE(catalogue.contains(literal.text)) << "no English for: " << literal.text;
    }
  }
  // The scan did find the texts.
  EXPECT_GT(marked, 100U);
}

TEST(Translation, EveryTextTheTreeShowsHasAnEntryAndEveryEntryIsUsed) {
  Lookups lookups;
  std::set<std::string> shownEnglish;
  {
    const foundation::ScopedLanguage english(Language::English);
    lookUpVocabulary();
    for (const fixture::SavedGame& game : everyKindOfGame()) {
      RecordingServices services;
      auto document = loadGame(game, services);
      ASSERT_NE(document, nullptr);
      auto top = ui::BuildTree(*document, nullptr);
      std::vector<std::string> shown;
      showAll(*top, shown);
      shownEnglish.insert(shown.begin(), shown.end());
      for (const std::string& message : services.messages) {
        ADD_FAILURE() << "message while building: " << message;
      }
    }
  }
  EXPECT_TRUE(lookups.missing.empty()) << "no English for: " << *lookups.missing.begin();
  for (const std::string& missing : lookups.missing) {
    ADD_FAILURE() << "no English for: " << missing;
  }
  EXPECT_TRUE(shownEnglish.contains("Game data"));

  // An entry is in use when the sources mark it, hold it as a literal (the
  // vocabulary) or the tree looked it up.
  std::set<std::string, std::less<>> inUse(lookups.used.begin(), lookups.used.end());
  for (const SourceText& literal : programLiterals()) {
    inUse.insert(literal.text);
  }
  for (const foundation::CatalogueEntry& entry : foundation::EnglishCatalogue()) {
    EXPECT_TRUE(inUse.contains(entry.german)) << "entry no text uses: " << entry.german;
  }
}

TEST(Translation, TheTreeMadeAnewInAnotherLanguageKeepsItsNodes) {
  RecordingServices services;
  auto document = loadGame(fixture::varied(93), services);
  auto top = ui::BuildTree(*document, nullptr);
  std::vector<std::string> german;
  showAll(*top, german);
  const ui::TreeNode* firstChild = &top->child(0);
  std::vector<std::string> english;
  {
    const foundation::ScopedLanguage language(Language::English);
    ui::RetranslateTree(*top, *document);
    showAll(*top, english);
    // Built anew in English, the tree is the same as the one made anew.
    auto fresh = ui::BuildTree(*document, nullptr);
    std::vector<std::string> built;
    showAll(*fresh, built);
    EXPECT_EQ(english, built);
  }
  EXPECT_EQ(&top->child(0), firstChild);
  EXPECT_EQ(english.size(), german.size());
  EXPECT_NE(english, german);
  ui::RetranslateTree(*top, *document);
  std::vector<std::string> back;
  showAll(*top, back);
  EXPECT_EQ(back, german);
}

// The windows' texts: Qt's translation source holds every text of the Qt
// layers (lupdate keeps it so); none may wait for its translation or be left
// over from a text the program no longer has.
TEST(Translation, TheWindowsTranslationSourceIsFinished) {
  const std::string ts =
      readText(std::filesystem::path(KESTRION_SOURCE_DIR) / "ui" / "qt" / "kestrion_en.ts");
  ASSERT_FALSE(ts.empty());
  std::size_t messages = 0;
  for (std::size_t at = ts.find("<message>"); at != std::string::npos;
       at = ts.find("<message>", at + 1)) {
    ++messages;
    const std::size_t end = ts.find("</message>", at);
    ASSERT_NE(end, std::string::npos);
    const std::string message = ts.substr(at, end - at);
    EXPECT_EQ(message.find("<translation type="), std::string::npos) << message;
    EXPECT_EQ(message.find("<translation></translation>"), std::string::npos) << message;
    EXPECT_NE(message.find("<translation>"), std::string::npos) << message;
  }
  EXPECT_GT(messages, 50U);
}

}  // namespace
}  // namespace kestrion::test
