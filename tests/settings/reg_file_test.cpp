/*
 * Turns registry text into a store of keys and values and back again, on well-formed, cut and
 * randomly damaged input. The path is RegFile::parse, then findKey and find to look things up,
 * then serialize, whose result is compared with the input or with a second pass through both.
 * SampleText is the input several tests share, so a change to it moves their expected counts,
 * names and bytes together. The last tests leave the text format and cover the file side: saving
 * and loading, the default path, and the read that stops at a limit.
 */
#include "settings/reg_file.h"

#include <gtest/gtest.h>

#include <random>

#include "support/test_support.h"

namespace kestrion::settings {
namespace {

// Has to be exactly what serialize writes, because it is compared byte for byte: eight lower-case
// digits in a dword, one blank line between keys and a line break at the end. Values stay in this
// order, and the second key also has an unnamed value, written as @.
constexpr std::string_view SampleText =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1]\n"
    "\"SplitterPosition\"=dword:000000fd\n"
    "\"ColumnWidthPoperty\"=dword:000000c8\n"
    "\"ColumnWidthValue\"=dword:ffffff9c\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n"
    "\"Name\"=\"Arial \\\"Narrow\\\" C:\\\\x\"\n"
    "@=\"default\"\n"
    "\"Blob\"=hex:00,01,fe,ff\n"
    "\"Ratio\"=hex(b):00,00,00,00,00,00,f8,3f\n"
    "\"Empty\"=hex:\n";

TEST(RegFile, ParsesEveryKindAndWritesTheSameTextBack) {
  const RegFile file = RegFile::parse(SampleText);
  ASSERT_EQ(file.keys().size(), 2u);
  // The path differs from the stored one in case only, so findKey must compare without case.
  const RegKey* base = file.findKey("hkey_current_user\\software\\ORLIVEX\\Kestrion\\1.1");
  ASSERT_NE(base, nullptr);
  ASSERT_NE(base->find("columnwidthpoperty"), nullptr);
  EXPECT_EQ(base->find("ColumnWidthPoperty")->dword, 200u);
  // ffffff9c is -100 as a signed 32-bit number; the store keeps the unsigned bits and leaves the
  // sign to the caller.
  EXPECT_EQ(base->find("ColumnWidthValue")->dword, 0xFFFFFF9Cu);
  const RegKey* font = file.findKey("HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->find("Name")->text, "Arial \"Narrow\" C:\\x");
  // The @ line is found under the empty name.
  EXPECT_EQ(font->find("")->text, "default");
  EXPECT_EQ(font->find("Blob")->data, (std::vector<std::uint8_t>{0x00, 0x01, 0xFE, 0xFF}));
  // The type in brackets is hexadecimal: (b) is 11. Its eight bytes, lowest first, are the double
  // 1.5.
  EXPECT_EQ(font->find("Ratio")->type, 11u);
  EXPECT_EQ(font->find("Ratio")->data.size(), 8u);
  // A list without bytes is a valid value, not a damaged line, so the lookup must still find it.
  EXPECT_TRUE(font->find("Empty")->data.empty());
  EXPECT_EQ(file.serialize(), SampleText);
}

TEST(RegFile, LongHexListsWrapAndReadBack) {
  RegFile file;
  RegValue blob;
  blob.name = "Blob";
  blob.type = static_cast<std::uint32_t>(RegType::Binary);
  for (int i = 0; i < 100; ++i) {
    // The product passes 255 at i = 37 (259), and the cast keeps the low eight bits, 3, so the
    // bytes vary over the whole list.
    blob.data.push_back(static_cast<std::uint8_t>(i * 7));
  }
  RegValue line;
  line.name = "Lines";
  line.type = static_cast<std::uint32_t>(RegType::String);
  // A line break inside the text and a backslash just before the closing quote are what a
  // line-based format loses first: unescaped, the backslash would hide the quote.
  line.text = "eins\r\nzwei\\";
  file.createKey("HKEY_CURRENT_USER\\X").set(blob);
  // The second createKey returns the key made by the first, so both values end up in one key.
  file.createKey("HKEY_CURRENT_USER\\X").set(line);
  const std::string text = file.serialize();
  EXPECT_NE(text.find(",\\\n  "), std::string::npos);
  const std::size_t newline = text.find('\n');
  // Measures each line without its line break; a last line without one runs to the end of the
  // text. A hundred bytes need 299 characters as a list, so the limit of 80 cannot hold without
  // wrapping.
  for (std::size_t start = 0; newline != std::string::npos && start < text.size();) {
    const std::size_t end = text.find('\n', start);
    EXPECT_LE((end == std::string::npos ? text.size() : end) - start, 80u);
    start = end == std::string::npos ? text.size() : end + 1;
  }
  const RegFile again = RegFile::parse(text);
  EXPECT_EQ(again.findKey("HKEY_CURRENT_USER\\X")->find("Blob")->data, blob.data);
  EXPECT_EQ(again.findKey("HKEY_CURRENT_USER\\X")->find("Lines")->text, line.text);
  EXPECT_EQ(again.serialize(), text);
}

TEST(RegFile, SetKeepsTheStoredSpellingAndOrder) {
  RegFile file = RegFile::parse(SampleText);
  // Only the case of SOFTWARE differs, so this must find the stored key and not add a third one.
  RegKey& base = file.createKey("HKEY_CURRENT_USER\\SOFTWARE\\Orlivex\\Kestrion\\1.1");
  EXPECT_EQ(file.keys().size(), 2u);
  RegValue value;
  value.name = "SPLITTERPOSITION";
  value.type = static_cast<std::uint32_t>(RegType::DWord);
  value.dword = 300;
  base.set(value);
  // The new data goes into the old slot: the value is still first and keeps the name it was read
  // with.
  EXPECT_EQ(base.values().front().name, "SplitterPosition");
  EXPECT_EQ(base.values().front().dword, 300u);
  EXPECT_TRUE(base.remove("splitterposition"));
  EXPECT_FALSE(base.remove("splitterposition"));
  EXPECT_EQ(base.values().size(), 2u);
}

struct ForgivingCase {
  const char* what;
  std::string text;
  // Compared as a whole list, so order and spelling count as well as presence.
  std::vector<std::string> names;  // the values of [HKEY_CURRENT_USER\K] that survive
};

TEST(RegFile, ReadsDamagedFilesAsFarAsTheyGo) {
  // One bad line costs only itself. With hex(4):01,02 the list is readable but two bytes are no
  // dword, so D is dropped, while E with four bytes stays. A list cut after its continuation keeps
  // the bytes it had, and text after a complete value spoils that value.
  const std::vector<ForgivingCase> cases = {
      {"no header, CR LF, byte-order mark",
       "\xEF\xBB\xBF[HKEY_CURRENT_USER\\K]\r\n\"A\"=dword:00000001\r\n",
       {"A"}},
      {"truncated in a dword", "[HKEY_CURRENT_USER\\K]\n\"A\"=dword:1\n\"B\"=dwo", {"A"}},
      {"truncated in a string", "[HKEY_CURRENT_USER\\K]\n\"A\"=\"abc\n\"B\"=\"x\"\n", {"B"}},
      {"truncated in a name", "[HKEY_CURRENT_USER\\K]\n\"A\"=dword:1\n\"B", {"A"}},
      {"truncated key line", "[HKEY_CURRENT_USER\\K]\n\"A\"=dword:1\n[HKEY_CURRENT_USER\\K", {"A"}},
      {"dword too long or not hex",
       "[HKEY_CURRENT_USER\\K]\n\"A\"=dword:123456789\n\"B\"=dword:xyz\n\"C\"=dword:\n"
       "\"D\"=dword:0000000a\n",
       {"D"}},
      {"bad hex lists",
       "[HKEY_CURRENT_USER\\K]\n\"A\"=hex:1,2,xx\n\"B\"=hex(zz):01\n\"C\"=hex:123\n"
       "\"D\"=hex(4):01,02\n\"E\"=hex(4):01,00,00,00\n",
       {"E"}},
      {"hex list cut after its continuation",
       "[HKEY_CURRENT_USER\\K]\n\"A\"=hex:01,02,\\\n",
       {"A"}},
      {"values before any key and garbage",
       "\"X\"=dword:1\n\x01\x02garbage\n[HKEY_CURRENT_USER\\K]\nnot a value\n=\n\"A\"\n"
       "\"B\"=\n\"C\"=dword:2 trailing\n\"D\"=\"ok\" trailing\n\"E\"=\"ok\"\n",
       {"E"}},
      {"deleting lines of regedit are ignored",
       "[-HKEY_CURRENT_USER\\K]\n[HKEY_CURRENT_USER\\K]\n\"A\"=-\n\"B\"=dword:1\n",
       {"B"}},
  };
  for (const ForgivingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RegFile file = RegFile::parse(c.text);
    const RegKey* key = file.findKey("HKEY_CURRENT_USER\\K");
    ASSERT_NE(key, nullptr);
    std::vector<std::string> names;
    for (const RegValue& value : key->values()) {
      names.push_back(value.name);
    }
    EXPECT_EQ(names, c.names);
  }
}

TEST(RegFile, SurvivesEveryTruncationAndRandomDamage) {
  const std::string text(SampleText);
  // Runs from the empty text up to the whole one, both included.
  for (std::size_t length = 0; length <= text.size(); ++length) {
    const RegFile file = RegFile::parse(text.substr(0, length));
    // What was read writes and reads back to the same store.
    EXPECT_EQ(RegFile::parse(file.serialize()).serialize(), file.serialize());
  }
  // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
  std::mt19937 random(1234);
  for (int round = 0; round < 2000; ++round) {
    std::string damaged = text;
    for (int flips = 0; flips < 4; ++flips) {
      damaged[random() % damaged.size()] = static_cast<char>(random() & 0xFF);
    }
    const RegFile file = RegFile::parse(damaged);
    EXPECT_EQ(RegFile::parse(file.serialize()).serialize(), file.serialize());
  }
}

TEST(RegFile, SaveAndLoadGoThroughTheFile) {
  test::TempDir dir;
  const auto path = dir / "config/Orlivex/Kestrion.reg";
  // A missing file loads as an empty store, not as an error; the save below then has to create the
  // folders too.
  EXPECT_TRUE(RegFile::load(path).keys().empty());
  RegFile::parse(SampleText).save(path);
  EXPECT_EQ(test::readFileText(path), SampleText);
  EXPECT_EQ(RegFile::load(path).serialize(), SampleText);
}

TEST(RegFile, SettingsPathFollowsXdgConfigHome) {
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied before the first setenv, which may make the pointer from getenv invalid.
  const std::string saved = oldConfig != nullptr ? oldConfig : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(defaultSettingsPath(), std::filesystem::path("/tmp/cfg/Orlivex/Kestrion.reg"));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  // A relative XDG_CONFIG_HOME is ignored, and the path falls back to .config under HOME.
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    EXPECT_EQ(defaultSettingsPath(), std::filesystem::path(home) / ".config/Orlivex/Kestrion.reg");
  }
  // The environment belongs to the whole test process, so it is put back, or unset again if it was
  // not there before.
  if (oldConfig != nullptr) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace kestrion::settings

namespace kestrion::settings {
namespace {

TEST(ReadFilePrefix, StopsAtTheLimitAndSaysSo) {
  test::TempDir dir;
  test::writeFileText(dir / "f", "0123456789");
  bool truncated = false;
  EXPECT_EQ(readFilePrefix(dir / "f", 4, truncated), "0123");
  EXPECT_TRUE(truncated);
  // A limit equal to the file's size is not a cut: truncated must mean that more bytes follow, not
  // merely that the limit was reached.
  EXPECT_EQ(readFilePrefix(dir / "f", 10, truncated), "0123456789");
  EXPECT_FALSE(truncated);
  EXPECT_EQ(readFilePrefix(dir / "f", 100, truncated), "0123456789");
  EXPECT_FALSE(truncated);
  EXPECT_FALSE(readFilePrefix(dir / "missing", 100, truncated));
  // A device is no settings file: it is not read at all (one without end
  // would cost the limit, a pipe would block the reader for ever).
  EXPECT_FALSE(readFilePrefix("/dev/zero", 100000, truncated));
  EXPECT_FALSE(readFilePrefix(dir.path(), 100, truncated));
}

}  // namespace
}  // namespace kestrion::settings
