/*
 * Reads the registry files of Wine, changes single values in them and finds the matching files and
 * processes on the host. WineRegistryFile keeps the text it was given: parse, then text, returns
 * the same bytes even for damaged input, and setDWord and deleteValue touch only the lines of the
 * named value. Tests therefore compare whole texts after an edit, not just the value. The later
 * tests deal with a Wine prefix on disk: mapDosPath turns a DOS path into a host path, and
 * wineServerRunning looks in a list of processes for a server whose working folder belongs to the
 * prefix.
 */
#include "settings/wine_registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "support/test_support.h"

namespace kestrion::settings {
namespace {

// The layout Wine's server writes (save_branch / dump_value): a header, a
// blank line before every key, the key's path with doubled backslashes and its
// time in seconds, a #time= line with the 100-ns stamp, then the values.
const std::string WineSample =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Classes\\\\.txt] 1700000000\n"
    "#time=1da1a2b3c4d5e6f\n"
    "@=\"txtfile\"\n"
    "\"Content Type\"=\"text/plain\"\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion] 1700000001\n"
    "#time=1da1a2b3c4d5e70\n"
    "\"DigitalProductId\"=hex:a4,00,00,00,03,00,00,00,30,30,33,33,30,2d,38,30,30,30,30,\\\n"
    "  2d,30,30,30,30,30,2d,41,41,34,30,37\n"
    "\"SystemRoot\"=str(2):\"C:\\\\windows\"\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\Sierra OnLine\\\\Setup\\\\LOM] 1700000002\n"
    "#time=1da1a2b3c4d5e71\n"
    "\"Directory\"=\"C:\\\\Games\\\\LOM\"\n"
    "\"Group\"=\"Sierra\\\\Lords of Magic\"\n"
    "\"Title\"=\"Lords of Magic \\\"Gold\\\" \\x00e9dition\\ttab\"\n"
    "\"Version\"=dword:00000001\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\Sierra OnLine\\\\Setup\\\\LOM\\\\Extra] 1700000003\n"
    "#time=1da1a2b3c4d5e72\n"
    "\"Special\"=dword:00000005\n"
    "\n"
    "[Software\\\\Sierra OnLine\\\\Setup\\\\LOM] 1700000004\n"
    "#time=1da1a2b3c4d5e73\n"
    "\"Directory\"=\"C:\\\\Plain\\\\LOM\"\n";

// Has single backslashes, while the file doubles them; callers pass paths in this plain form.
const std::string WowKey = "Software\\Wow6432Node\\Sierra OnLine\\Setup\\LOM";

TEST(WineRegistryFile, ReadsKeysAndValuesAsWineWritesThem) {
  const WineRegistryFile file = WineRegistryFile::parse(WineSample);
  // Comes from the #arch=win64 line; a text without that line counts as not 64-bit.
  EXPECT_TRUE(file.is64Bit());
  EXPECT_TRUE(file.hasKey("SOFTWARE\\wow6432node\\Sierra Online\\setup\\lom"));
  // A backslash at either end of the path is ignored.
  EXPECT_TRUE(file.hasKey("\\Software\\Sierra OnLine\\Setup\\LOM\\"));
  // Only keys with a line of their own exist here. This one is merely the parent of a stored key,
  // which TRegistry would open.
  EXPECT_FALSE(file.hasKey("Software\\Sierra OnLine\\Setup"));
  EXPECT_EQ(file.findValue(WowKey, "directory")->text, "C:\\Games\\LOM");
  EXPECT_EQ(file.findValue(WowKey, "Group")->text, "Sierra\\Lords of Magic");
  // The escape \x00e9 becomes the two UTF-8 bytes C3 A9. The expected literal is split after A9
  // because the d that follows would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(file.findValue(WowKey, "Title")->text,
            "Lords of Magic \"Gold\" \xC3\xA9"
            "dition\ttab");
  EXPECT_EQ(file.findValue(WowKey, "Version")->dword, 1u);
  EXPECT_FALSE(file.findValue(WowKey, "Special"));  // the sub-key's value is not the key's
  EXPECT_EQ(file.findValue("Software\\Classes\\.txt", "")->text, "txtfile");
  const auto id =
      file.findValue("Software\\Microsoft\\Windows NT\\CurrentVersion", "DigitalProductId");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->type, 3u);
  // 19 bytes on the first line and 12 on the continued one; the last byte, 37, shows that the
  // second line was read to its end.
  EXPECT_EQ(id->data.size(), 31u);
  EXPECT_EQ(id->data.back(), 0x37);
  const auto root = file.findValue("Software\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot");
  // str(2) keeps its type number but is decoded as text, like a plain string.
  EXPECT_EQ(root->type, 2u);
  EXPECT_EQ(root->text, "C:\\windows");
  EXPECT_EQ(file.text(), WineSample);
}

TEST(WineRegistryFile, DecodesEscapesLikeWine) {
  const std::string text =
      "[K] 1\n"
      "\"a\"=\"\\x41\\x42c\"\n"     // \x takes up to four hex digits: U+0041, U+042C
      "\"b\"=\"\\x0041B\"\n"        // four digits, then a plain B
      "\"c\"=\"\\101\\0\"\n"        // octal
      "\"d\"=\"\\xd83d\\xde00\"\n"  // a surrogate pair
      "\"e\"=\"\\xdc00x\"\n"        // a lone low surrogate
      "\"f\"=\"\\q\\e\\a\"\n"       // an unknown escape stands for its character
      "\"g\\\"h\"=\"name with a quote\"\n"
      "\"i\"=\"unterminated\n"
      "\"j\"=hex(7):41,00,00,00,00,00\n"
      "\"k\"=hex(4):01,02,00,00\n"
      "\"l\"=hex(4):01,02\n"
      "\"m\"=hex(4):\n";
  const WineRegistryFile file = WineRegistryFile::parse(text);
  EXPECT_FALSE(file.is64Bit());
  EXPECT_EQ(file.findValue("K", "a")->text, "A\xD0\xAC");
  EXPECT_EQ(file.findValue("K", "b")->text, "AB");
  // The length is given because the text ends in a zero byte, at which a plain literal would stop.
  EXPECT_EQ(file.findValue("K", "c")->text, std::string("A\0", 2));
  // D83D and DE00 are joined to one character: 10000 + (3D * 400) + 200 is 1F600 in hex, four
  // bytes in UTF-8.
  EXPECT_EQ(file.findValue("K", "d")->text, "\xF0\x9F\x98\x80");
  // Half a pair has no UTF-8 form, so it becomes U+FFFD, and reading goes on with the x.
  EXPECT_EQ(file.findValue("K", "e")->text, "\xEF\xBF\xBDx");
  EXPECT_EQ(file.findValue("K", "f")->text, "q\x1B\a");
  EXPECT_EQ(file.findValue("K", "g\"h")->text, "name with a quote");
  // The unterminated value cannot be found, but its line stays in the text, as the last check
  // shows.
  EXPECT_FALSE(file.findValue("K", "i"));
  EXPECT_EQ(file.findValue("K", "j")->type, 7u);
  EXPECT_TRUE(file.findValue("K", "k")->isDWord());
  // The low byte comes first: 01 + 02 * 100 in hex is 201.
  EXPECT_EQ(file.findValue("K", "k")->dword, 0x201u);
  // Two bytes, or none, make no dword. The value is still found and only isDWord says no, whereas
  // RegFile drops such a line.
  EXPECT_FALSE(file.findValue("K", "l")->isDWord());
  EXPECT_FALSE(file.findValue("K", "m")->isDWord());
  EXPECT_EQ(file.text(), text);
}

TEST(WineRegistryFile, SwitchingADwordChangesOnlyItsLine) {
  WineRegistryFile file = WineRegistryFile::parse(WineSample);
  ASSERT_TRUE(file.setDWord(WowKey, "Special", 0));
  const std::string withSpecial = file.text();
  std::string expected = WineSample;
  const std::string after = "\"Version\"=dword:00000001\n";
  // A new value goes after the last one of its key and before the blank line. The #time= line
  // keeps its old stamp, since nothing but the added line may differ.
  expected.insert(expected.find(after) + after.size(), "\"Special\"=dword:00000000\n");
  EXPECT_EQ(withSpecial, expected);
  EXPECT_EQ(file.findValue(WowKey, "Special")->dword, 0u);

  ASSERT_TRUE(file.setDWord(WowKey, "SPECIAL", 7));  // in place, spelling kept
  std::string seven = expected;
  // 24 is the length of the searched text. The sub-key has a Special too, but with 5, so the
  // search for zeros finds the line just added.
  seven.replace(seven.find("\"Special\"=dword:00000000"), 24, "\"Special\"=dword:00000007");
  EXPECT_EQ(file.text(), seven);

  ASSERT_TRUE(file.deleteValue(WowKey, "special"));
  EXPECT_EQ(file.text(), WineSample);
  EXPECT_FALSE(file.deleteValue(WowKey, "special"));
  // setDWord does not create a key: for an unknown one it returns false.
  EXPECT_FALSE(file.setDWord("Software\\Missing", "Special", 0));
}

TEST(WineRegistryFile, ReplacesAValueOfAnotherTypeInPlace) {
  const std::string text =
      "WINE REGISTRY Version 2\n\n[K] 1\n#time=1\n\"Special\"=hex:01,02,\\\n  03,04\n"
      "\"After\"=\"x\"\n";
  WineRegistryFile file = WineRegistryFile::parse(text);
  EXPECT_FALSE(file.findValue("K", "Special")->isDWord());
  // The old value covers two lines and both must go. A leftover "03,04" line would belong to no
  // value.
  ASSERT_TRUE(file.setDWord("K", "Special", 0));
  EXPECT_EQ(file.text(),
            "WINE REGISTRY Version 2\n\n[K] 1\n#time=1\n\"Special\"=dword:00000000\n"
            "\"After\"=\"x\"\n");
}

TEST(WineRegistryFile, AddsTheFirstValueAfterTheKeysStampLines) {
  WineRegistryFile file =
      WineRegistryFile::parse("[A] 1\n#time=1\n#class=\"x\"\n\n[B] 2\n#time=2\n\"V\"=\"1\"\n");
  // Key A has no value to follow, so the new line goes below its # lines but above the blank line
  // that ends the key.
  ASSERT_TRUE(file.setDWord("A", "Special", 0));
  ASSERT_TRUE(file.setDWord("B", "Special", 0));
  EXPECT_EQ(file.text(),
            "[A] 1\n#time=1\n#class=\"x\"\n\"Special\"=dword:00000000\n\n"
            "[B] 2\n#time=2\n\"V\"=\"1\"\n\"Special\"=dword:00000000\n");
}

// A file that does not end with a line break: switching "Special" on adds its
// line and changes no other, and switching it off gives back the bytes it
// had. Without a value to put it before, the key's last line gets the line
// break, and loses it again.
TEST(WineRegistryFile, AFileWithoutAFinalLineBreakChangesOnlyTheSpecialLine) {
  struct Case {
    std::string text;
    std::string on;  // after setDWord("Special", 0)
  };
  // An added line takes the file's own kind of line break, CR LF in the second case. Where a value
  // comes last without a break, the new line goes in front of it, so that the final value keeps
  // its bytes.
  const Case cases[] = {
      {"[K] 1\n#time=1\n\"Directory\"=\"C:\\\\LOM\"",
       "[K] 1\n#time=1\n\"Special\"=dword:00000000\n\"Directory\"=\"C:\\\\LOM\""},
      {"[K] 1\r\n\"A\"=\"1\"\r\n\"Directory\"=\"C:\"",
       "[K] 1\r\n\"A\"=\"1\"\r\n\"Special\"=dword:00000000\r\n\"Directory\"=\"C:\""},
      // A hex list over two lines: the new line goes before its first.
      {"[K] 1\n\"Blob\"=hex:01,\\\n  02",
       "[K] 1\n\"Special\"=dword:00000000\n\"Blob\"=hex:01,\\\n  02"},
      {"[K] 1\n#time=1", "[K] 1\n#time=1\n\"Special\"=dword:00000000"},
      {"[K] 1", "[K] 1\n\"Special\"=dword:00000000"},
      // "Special" itself is the last line: set in place, without a line break.
      {"[K] 1\n\"Directory\"=\"C:\"\n\"Special\"=dword:00000001",
       "[K] 1\n\"Directory\"=\"C:\"\n\"Special\"=dword:00000000"},
  };
  for (const Case& c : cases) {
    WineRegistryFile file = WineRegistryFile::parse(c.text);
    ASSERT_TRUE(file.setDWord("K", "Special", 0)) << c.text;
    EXPECT_EQ(file.text(), c.on) << c.text;
    EXPECT_EQ(file.findValue("K", "Special")->dword, 0u) << c.text;
    ASSERT_TRUE(file.deleteValue("K", "Special")) << c.text;
    // If Special was there from the start, deleting it cannot give back the input. What remains is
    // the Directory line, without the break that stood before Special.
    const bool added = c.text.find("Special") == std::string::npos;
    EXPECT_EQ(file.text(), added ? c.text : "[K] 1\n\"Directory\"=\"C:\"") << c.text;
    // Reads the edited text afresh, to see that the neighbouring value is still there exactly when
    // it was before.
    EXPECT_EQ(WineRegistryFile::parse(file.text()).findValue("K", "Directory").has_value(),
              c.text.find("Directory") != std::string::npos)
        << c.text;
  }
  // Copies of the value at the end: the one kept takes the file's end.
  WineRegistryFile twice = WineRegistryFile::parse(
      "[K] 1\n\"Special\"=dword:00000001\n\"A\"=\"1\"\n\"special\"=dword:00000002");
  // Names match without case, so both lines are copies of one value. The first is set in place and
  // the second removed, together with the line break before it, because the file had none at its
  // end.
  ASSERT_TRUE(twice.setDWord("K", "Special", 0));
  EXPECT_EQ(twice.text(), "[K] 1\n\"Special\"=dword:00000000\n\"A\"=\"1\"");
}

// A key of many lines: a long hex list joined, and many copies of one name
// removed, in time linear in the key's size (a quadratic step would not end
// within the test's time limit).
TEST(WineRegistryFile, LargeKeysAreReadAndEditedInLinearTime) {
  // One byte here and 25 on each of 200,000 continued lines make 5,000,001 bytes.
  std::string list = "[K] 1\n\"Blob\"=hex:00";
  for (int line = 0; line < 200000; ++line) {
    list += ",\\\n  01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19";
  }
  list += "\n";
  const WineRegistryFile blob = WineRegistryFile::parse(list);
  ASSERT_TRUE(blob.findValue("K", "Blob").has_value());
  EXPECT_EQ(blob.findValue("K", "Blob")->data.size(), 1u + 200000u * 25u);

  std::string copies = "[K] 1\n\"Directory\"=\"C:\"\n";
  for (int copy = 0; copy < 200000; ++copy) {
    copies += "\"Special\"=dword:00000000\n";
  }
  WineRegistryFile file = WineRegistryFile::parse(copies);
  // One copy is left and carries the new number. Were the others kept, a later reader could still
  // find an old one.
  ASSERT_TRUE(file.setDWord("K", "Special", 1));
  EXPECT_EQ(file.text(), "[K] 1\n\"Directory\"=\"C:\"\n\"Special\"=dword:00000001\n");
  file = WineRegistryFile::parse(copies);
  // Deleting has to take all copies, or the value would still be there after a successful call.
  ASSERT_TRUE(file.deleteValue("K", "Special"));
  EXPECT_EQ(file.text(), "[K] 1\n\"Directory\"=\"C:\"\n");
}

TEST(WineRegistryFile, SurvivesEveryTruncationAndRandomDamage) {
  for (std::size_t length = 0; length <= WineSample.size(); ++length) {
    WineRegistryFile file = WineRegistryFile::parse(WineSample.substr(0, length));
    // Unlike the settings store, which writes only what it understood, this class must give back
    // cut text exactly.
    EXPECT_EQ(file.text(), WineSample.substr(0, length));
    // Short lengths end before the key's line. For the longer ones the edits only have to finish;
    // their results are not compared.
    if (file.hasKey(WowKey)) {
      file.setDWord(WowKey, "Special", 0);
      file.deleteValue(WowKey, "Special");
    }
  }
  std::mt19937 random(99);
  for (int round = 0; round < 2000; ++round) {
    std::string damaged = WineSample;
    for (int flips = 0; flips < 4; ++flips) {
      damaged[random() % damaged.size()] = static_cast<char>(random() & 0xFF);
    }
    WineRegistryFile file = WineRegistryFile::parse(damaged);
    EXPECT_EQ(file.text(), damaged);
    // The damage may have hit the path of the key, and then false is a correct answer. If the edit
    // succeeds, though, the value must be readable as a dword and removable.
    if (file.setDWord(WowKey, "Special", 0)) {
      EXPECT_TRUE(file.findValue(WowKey, "Special")->isDWord());
      EXPECT_TRUE(file.deleteValue(WowKey, "Special"));
    }
  }
}

TEST(MapDosPath, FollowsTheDriveLinkAndMatchesNamesWithoutCase) {
  test::TempDir dir;
  const auto prefix = dir / "prefix";
  std::filesystem::create_directories(prefix / "drive_c/games/Lom/savegame");
  std::filesystem::create_directories(prefix / "dosdevices");
  // The link's target is relative to dosdevices, where the link lies, hence the step up to
  // drive_c.
  std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
  // Resolved in the same way as the result, because the temporary folder may itself be reached
  // through a link.
  const auto saves = std::filesystem::canonical(prefix / "drive_c/games/Lom/savegame");
  EXPECT_EQ(mapDosPath(prefix, "C:\\Games\\LOM\\SaveGame"), saves);
  EXPECT_EQ(mapDosPath(prefix, "c:\\GAMES\\lom\\\\SaveGame\\"), saves);
  // Both kinds of slash separate names. There is no folder x, so "x/.." has to be cancelled in the
  // text and not looked up on disk.
  EXPECT_EQ(mapDosPath(prefix, "C:/Games/./x/../LOM/SaveGame"), saves);
  // At the root of the drive ".." stays there, so a path cannot climb out of drive_c.
  EXPECT_EQ(mapDosPath(prefix, "C:\\..\\..\\Games\\LOM\\SaveGame"), saves);
  // A missing last name is accepted and kept as spelled, below the real spelling of its parent, so
  // the path of a file yet to be created can be mapped.
  EXPECT_EQ(mapDosPath(prefix, "C:\\Games\\LOM\\New"),
            std::filesystem::canonical(prefix / "drive_c/games/Lom") / "New");
  EXPECT_EQ(mapDosPath(prefix, "C:"), std::filesystem::canonical(prefix / "drive_c"));
  // There is no link for D. The paths after it have no drive, or a drive without a slash, which
  // DOS takes relative to that drive's current folder; none of them names a fixed place in the
  // prefix.
  EXPECT_FALSE(mapDosPath(prefix, "D:\\Games"));
  EXPECT_FALSE(mapDosPath(prefix, "\\\\server\\share"));
  EXPECT_FALSE(mapDosPath(prefix, "Games\\LOM"));
  EXPECT_FALSE(mapDosPath(prefix, "C:Games"));
  EXPECT_FALSE(mapDosPath(prefix, ""));
}

TEST(WineServer, IsFoundByTheWorkingFolderOfAProcess) {
  test::TempDir dir;
  const auto serverDir = wineServerDir(dir.path());
  ASSERT_TRUE(serverDir);
  struct stat info {};
  ASSERT_EQ(::stat(dir.path().c_str(), &info), 0);
  char expected[96];
  // The server's folder is named after the user and after the device and inode of the prefix in
  // hex, so it depends on which folder the prefix is and not on how its path is written.
  std::snprintf(expected, sizeof expected, "/tmp/.wine-%u/server-%llx-%llx", ::getuid(),
                static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  EXPECT_EQ(serverDir->string(), expected);
  EXPECT_FALSE(wineServerDir(dir / "missing"));

  // The scan is passed in as a function, so the test can make up processes without starting Wine.
  // It refers to serverDir and must not outlive it.
  const ProcessScan running = [&] {
    return std::vector<ProcessInfo>{{1, "bash", "/home"}, {42, "wineserver", *serverDir}};
  };
  // The name is right but the folder belongs to another prefix, so the name alone must not count.
  const ProcessScan other = [] {
    return std::vector<ProcessInfo>{{42, "wineserver", "/tmp/.wine-1000/server-1-2"}};
  };
  EXPECT_TRUE(wineServerRunning(dir.path(), running));
  EXPECT_FALSE(wineServerRunning(dir.path(), other));
  // An empty function means that nothing can be scanned, and the answer is then no.
  EXPECT_FALSE(wineServerRunning(dir.path(), nullptr));
}

TEST(WineServer, TheProcessScanSeesThisProcess) {
  // Uses the real process list. The test's own process is the one entry sure to be there, with a
  // working folder that is known.
  const std::vector<ProcessInfo> processes = scanProcesses();
  const auto self = std::find_if(processes.begin(), processes.end(),
                                 [](const ProcessInfo& p) { return p.pid == ::getpid(); });
  // Stops the test before self is used, since the end iterator must not be dereferenced.
  ASSERT_NE(self, processes.end());
  EXPECT_EQ(self->cwd, std::filesystem::current_path());
}

}  // namespace
}  // namespace kestrion::settings
