// The choice of the interface language from the locale, the catalogue's
// look-up in both encodings and the placeholders of formatted texts.

#include "foundation/language.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "foundation/cp1252.h"

namespace kestrion::foundation {
namespace {

using namespace literals;

// Follows the interface language from the environment to the text on the screen. The variables
// yield a locale name, the name a language, and that language decides whether a German text, which
// is also the key of the catalogue, is returned as it is or in English. The language is shared
// state, so a test that needs English sets it for one scope only. Texts are looked up in
// Windows-1252 and in UTF-8.
TEST(Language, LocaleNamesChooseGermanOrEnglish) {
  // Codeset and modifier do not matter, but the language part has to match as a whole: "dee"
  // begins with "de" and is still not German. No locale, C and POSIX give German, other languages
  // English.
  const struct {
    const char* locale;
    Language language;
  } cases[] = {
      {"", Language::German},
      {"C", Language::German},
      {"C.UTF-8", Language::German},
      {"POSIX", Language::German},
      {"de", Language::German},
      {"de_DE.UTF-8", Language::German},
      {"de_AT@euro", Language::German},
      {"de_CH.ISO-8859-1@euro", Language::German},
      {"en_US.UTF-8", Language::English},
      {"en", Language::English},
      {"fr_FR", Language::English},
      {"dee", Language::English},
      {"C.utf8@x", Language::German},
      {"pt_BR.UTF-8", Language::English},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(languageOfLocale(c.locale), c.language) << c.locale;
  }
}

TEST(Language, TheFirstSetVariableDecides) {
  // The rows fix the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG. Of the list in LANGUAGE only the
  // first entry counts, so "en:de" gives "en".
  const struct {
    std::map<std::string, std::string> variables;
    const char* locale;
  } cases[] = {
      {{}, ""},
      {{{"LANG", "en_US.UTF-8"}}, "en_US.UTF-8"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE"}}, "de_DE"},
      {{{"LC_MESSAGES", "de_DE"}, {"LC_ALL", "fr_FR"}}, "fr_FR"},
      {{{"LC_ALL", "C"}, {"LANGUAGE", "en:de"}}, "en"},
      // An empty variable counts as not set, in LANGUAGE its empty first entry.
      {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, "de_DE.UTF-8"},
      {{{"LANGUAGE", ":en"}, {"LANG", "C.UTF-8"}}, "C.UTF-8"},
  };
  for (const auto& c : cases) {
    // Stands in for getenv: null for a variable that is not set, an empty string for one set to
    // nothing.
    const std::string locale = localeFromEnvironment([&](const char* name) -> const char* {
      const auto found = c.variables.find(name);
      return found == c.variables.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(locale, c.locale);
  }
}

TEST(Language, CodesOfTheSettingsAndTheOption) {
  EXPECT_EQ(languageFromCode("de"), Language::German);
  EXPECT_EQ(languageFromCode("en"), Language::English);
  // Unlike locale names, codes have to match exactly: no capitals, region or trailing blank.
  for (const char* bad : {"", "EN", "de_DE", "fr", "en "}) {
    EXPECT_FALSE(languageFromCode(bad).has_value()) << bad;
  }
  EXPECT_EQ(languageCode(Language::German), "de");
  EXPECT_EQ(languageCode(Language::English), "en");
}

TEST(Language, TextsAreGermanUntilEnglishIsChosen) {
  // A language left over from another test would make the comparisons below meaningless, so the
  // test stops here.
  ASSERT_EQ(interfaceLanguage(), Language::German);
  EXPECT_EQ("Städte"_tr,
            "St\xE4"
            "dte");
  EXPECT_EQ("Städte"_tr8, "Städte");
  EXPECT_EQ(translate("Tod"), "Tod");
  {
    const ScopedLanguage english(Language::English);
    EXPECT_EQ("Städte"_tr, "Cities");
    EXPECT_EQ("Städte"_tr8, "Cities");
    EXPECT_EQ(translate("Tod"), "Death");
    EXPECT_EQ(translate(utf8ToCp1252("Ordnung: Armbrust-Schützen")), "Order: Crossbowmen");
    EXPECT_EQ(translateUtf8("Ordnung: Armbrust-Schützen"), "Order: Crossbowmen");
    // A name from the saved game is no entry and stays as it is.
    EXPECT_EQ(translate("Gr\xFCnwald"), "Gr\xFCnwald");
  }
  EXPECT_EQ(interfaceLanguage(), Language::German);
}

TEST(Language, FormatTextReplacesEachPlaceholderOnce) {
  EXPECT_EQ(formatText("%2 vor %1", {"a", "b"}), "b vor a");
  // A "%" inside a value is not read again; one without a number stays.
  EXPECT_EQ(formatText("%1 und %2", {"%2", "x"}), "%2 und x");
  // With a single value %3 has nothing to stand for and stays, as does a lone percent sign.
  EXPECT_EQ(formatText("100% %3 %", {"a"}), "100% %3 %");
  EXPECT_EQ(formatText("%1%1", {"z"}), "zz");
}

TEST(Language, TheCatalogueIsConsistent) {
  std::set<std::string_view> seen;
  // A multiset ignores the order but keeps the count: a translation may move its placeholders, but
  // not drop or repeat one.
  const auto placeholders = [](std::string_view text) {
    std::multiset<std::string> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == '%' &&
          std::string_view("123456789ds").find(text[i + 1]) != std::string_view::npos) {
        found.insert(std::string(text.substr(i, 2)));
      }
    }
    return found;
  };
  for (const CatalogueEntry& entry : EnglishCatalogue()) {
    // The insert reports false for a German text already seen; as the key, it must lead to a
    // single translation.
    EXPECT_TRUE(seen.insert(entry.german).second) << "twice: " << entry.german;
    EXPECT_FALSE(entry.english.empty()) << entry.german;
    EXPECT_EQ(placeholders(entry.german), placeholders(entry.english)) << entry.german;
    // Both must survive the model's Windows-1252.
    EXPECT_TRUE(isCp1252Representable(entry.german)) << entry.german;
    EXPECT_TRUE(isCp1252Representable(entry.english)) << entry.german;
  }
}

}  // namespace
}  // namespace kestrion::foundation
