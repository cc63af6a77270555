/*
 * Turns German texts into the interface language and works out that language from locale names.
 * The language is one process-wide value; while it is German, texts are returned without touching
 * the catalogue. In English, UTF-8 texts and literals are looked up through englishOf,
 * Windows-1252 texts through a second map; both maps are built from EnglishCatalogue() on first
 * use. A miss falls back to the German text, and hits and misses alike are reported to the
 * observer.
 */
#include "foundation/language.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "foundation/cp1252.h"

namespace kestrion::foundation {

namespace {

// A static inside the function is initialised at the first call, so static initialisers in other
// source files can already ask for the language.
std::atomic<Language>& currentLanguage() {
  static std::atomic<Language> language{Language::German};
  return language;
}

TranslationObserver& observer() {
  static TranslationObserver instance;
  return instance;
}

// The catalogue by its German text, UTF-8 (views into the catalogue's
// literals).
const std::unordered_map<std::string_view, std::string_view>& utf8Entries() {
  // emplace keeps the first entry when a German text occurs twice. The map holds views only, so
  // the catalogue's texts must live as long as the process.
  static const std::unordered_map<std::string_view, std::string_view> entries = [] {
    std::unordered_map<std::string_view, std::string_view> map;
    for (const CatalogueEntry& entry : EnglishCatalogue()) {
      map.emplace(entry.german, entry.english);
    }
    return map;
  }();
  return entries;
}

// The same in Windows-1252, for the model's texts.
const std::unordered_map<std::string, std::string>& ansiEntries() {
  // This map owns its strings, because the conversion makes new ones that no literal backs.
  static const std::unordered_map<std::string, std::string> entries = [] {
    std::unordered_map<std::string, std::string> map;
    for (const CatalogueEntry& entry : EnglishCatalogue()) {
      map.emplace(utf8ToCp1252(entry.german), utf8ToCp1252(entry.english));
    }
    return map;
  }();
  return entries;
}

void tell(std::string_view germanUtf8, bool found) {
  if (const TranslationObserver& watch = observer()) {
    watch(germanUtf8, found);
  }
}

// The English text of a UTF-8 German text, or nothing.
std::optional<std::string_view> englishOf(std::string_view german) {
  const auto& entries = utf8Entries();
  const auto found = entries.find(german);
  tell(german, found != entries.end());
  if (found == entries.end()) {
    return std::nullopt;
  }
  return found->second;
}

}  // namespace

std::string_view languageCode(Language language) {
  return language == Language::English ? "en" : "de";
}

std::optional<Language> languageFromCode(std::string_view code) {
  if (code == "de") {
    return Language::German;
  }
  if (code == "en") {
    return Language::English;
  }
  return std::nullopt;
}

Language languageOfLocale(std::string_view locale) {
  // find gives npos, the largest value, for a missing mark, so min picks whichever mark comes
  // first: "de_AT.UTF-8" ends at 5, leaving "de_AT", whose "_" at 2 leaves "de".
  const std::size_t end = std::min(locale.find('.'), locale.find('@'));
  const std::string_view name = locale.substr(0, std::min(end, locale.size()));
  if (name.empty() || name == "C" || name == "POSIX") {
    return Language::German;
  }
  const std::string_view language = name.substr(0, std::min(name.find('_'), name.size()));
  return language == "de" ? Language::German : Language::English;
}

std::string localeFromEnvironment(const std::function<const char*(const char*)>& getVariable) {
  if (const char* list = getVariable("LANGUAGE"); list != nullptr) {
    const std::string_view entries(list);
    // "en:de" gives "en"; ":de" has an empty first entry, so the search goes on with LC_ALL.
    const std::string_view first = entries.substr(0, std::min(entries.find(':'), entries.size()));
    if (!first.empty()) {
      return std::string(first);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = getVariable(name); value != nullptr && *value != '\0') {
      return value;
    }
  }
  return {};
}

Language languageFromEnvironment() {
  return languageOfLocale(
      localeFromEnvironment([](const char* name) -> const char* { return std::getenv(name); }));
}

Language interfaceLanguage() {
  // Relaxed order is enough, as no other data is published through this value.
  return currentLanguage().load(std::memory_order_relaxed);
}

void setInterfaceLanguage(Language language) {
  currentLanguage().store(language, std::memory_order_relaxed);
}

// before_ is read in the initialiser list, before the body overwrites the language. Nested scopes
// must end in reverse order to restore correctly.
ScopedLanguage::ScopedLanguage(Language language) : before_(interfaceLanguage()) {
  setInterfaceLanguage(language);
}

ScopedLanguage::~ScopedLanguage() {
  setInterfaceLanguage(before_);
}

std::string translate(std::string_view german) {
  if (interfaceLanguage() == Language::German) {
    return std::string(german);
  }
  const auto& entries = ansiEntries();
  const auto found = entries.find(std::string(german));
  // Tested here as well as in tell, so that the conversion to UTF-8 is paid for only when someone
  // listens.
  if (observer()) {
    tell(cp1252ToUtf8(german), found != entries.end());
  }
  return found != entries.end() ? found->second : std::string(german);
}

std::string translateUtf8(std::string_view german) {
  if (interfaceLanguage() == Language::German) {
    return std::string(german);
  }
  return std::string(englishOf(german).value_or(german));
}

std::string formatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string text;
  text.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
      // With two arguments "%2" has index 1 and is replaced; "%3" has index 2, fails the test and
      // is copied as it stands.
      if (index < args.size()) {
        text += *(args.begin() + index);
        // Steps onto the digit; the loop's own increment then passes it.
        ++i;
        continue;
      }
    }
    text += pattern[i];
  }
  return text;
}

void setTranslationObserver(TranslationObserver watch) {
  observer() = std::move(watch);
}

namespace literals {

std::string operator""_tr(const char* text, std::size_t length) {
  const std::string_view german(text, length);
  if (interfaceLanguage() == Language::German) {
    return utf8ToCp1252(german);
  }
  // The look-up needs the UTF-8 literal as its key, so the conversion comes last and covers the
  // German fallback too.
  return utf8ToCp1252(englishOf(german).value_or(german));
}

std::string operator""_tr8(const char* text, std::size_t length) {
  return translateUtf8(std::string_view(text, length));
}

}  // namespace literals

}  // namespace kestrion::foundation
