#pragma once
// The language of the interface: German, the program's own, or English.
//
// Every text the program shows is written in German where it is made, and
// German is what the program shows unless English was chosen. The English
// texts of the layers without Qt stand in one catalogue (english.cpp), keyed
// by the German text as the code writes it, the way gettext keys its
// catalogues by the original message: no German text is kept anywhere else,
// and a German text the catalogue does not hold stays German. The texts of the
// Qt windows are translated by Qt's own system (kestrion_en.ts).
//
// Two literals mark the texts the catalogue translates, at the moment the text
// is made:
//
//   "Öffnen mißlungen"_tr    Windows-1252, as every text inside the model
//   "Befehl fehlt"_tr8       UTF-8, for the command-line tool's own texts
//
// Vocabulary that the model keeps German (faith names, actor types, place and
// facility names, row names) because the annotated hex text needs it German
// is translated where it is shown, with translate(). The hex text, the saved
// game and the settings never change with the language.
//
// A formatted text keeps its placeholders %1 to %9 in both languages, so the
// English text may put the values in another order (formatText).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrion::foundation {

enum class Language : std::uint8_t { German, English };

/// "de" or "en".
std::string_view languageCode(Language language);

/// The language of a code "de" or "en" (as the settings and --lang give it);
/// nothing for any other text.
std::optional<Language> languageFromCode(std::string_view code);

/// The language a locale name asks for. The name loses its codeset (".UTF-8")
/// and its modifier ("@euro"); then the empty name, "C" and "POSIX" and every
/// name of the language "de" ("de", "de_AT") are German, every other name is
/// English.
Language languageOfLocale(std::string_view locale);

/// The locale name that decides the language: the first of LANGUAGE (its first
/// colon-separated entry), LC_ALL, LC_MESSAGES and LANG that is set and not
/// empty, read through getVariable; the empty text when none is.
std::string localeFromEnvironment(const std::function<const char*(const char*)>& getVariable);

/// languageOfLocale of the process environment's locale name.
Language languageFromEnvironment();

/// The language every text of the layers without Qt is made in; German until
/// set. One per process: the editor sets it at start and when the user
/// chooses another, the command-line tool once from the environment and --lang.
Language interfaceLanguage();
void setInterfaceLanguage(Language language);

/// Sets the interface language for its lifetime and restores the one before.
class ScopedLanguage {
 public:
  explicit ScopedLanguage(Language language);
  ~ScopedLanguage();
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  Language before_;
};

/// The German text (Windows-1252) in the interface language (Windows-1252);
/// the text itself in German, and when the catalogue has no entry for it.
std::string translate(std::string_view german);

/// The same for UTF-8 text.
std::string translateUtf8(std::string_view german);

/// The pattern with %1 to %9 replaced by the arguments, each once, in one
/// pass: a "%" inside an argument stays as it is, as does a "%" followed by
/// anything but the number of an argument.
std::string formatText(std::string_view pattern, std::initializer_list<std::string_view> args);

/// One entry of the English catalogue, both texts UTF-8.
struct CatalogueEntry {
  std::string_view german;
  std::string_view english;
};

/// Every entry of the English catalogue, for the check that it is complete.
std::span<const CatalogueEntry> EnglishCatalogue();

/// Told of every look-up of translate() and translateUtf8() while English is
/// the interface language: the German text (UTF-8) and whether the catalogue
/// held it. The completeness check walks what the program shows with it; none
/// by default.
using TranslationObserver = std::function<void(std::string_view german, bool found)>;
void setTranslationObserver(TranslationObserver observer);

namespace literals {
/// "Städte"_tr: the German literal of the source (UTF-8) in the interface
/// language, as Windows-1252.
std::string operator""_tr(const char* text, std::size_t length);
/// "Befehl fehlt"_tr8: the same as UTF-8.
std::string operator""_tr8(const char* text, std::size_t length);
}  // namespace literals

}  // namespace kestrion::foundation
