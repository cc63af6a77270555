/*
 * Drives TRegistry, which works on one open key at a time over a settings file, and compares the
 * bytes on disk with what was written. A key must be opened before values are written; changes
 * then wait in memory until the key is closed, another is opened, Flush is called or the object is
 * destroyed. Tests therefore often build a second TRegistry on the same path, to read what really
 * reached the file. readTypedValue and writeTypedValue sit on top and move a variable in or out
 * according to a kind. The path helpers JoinKey and programKeyPath are tested alone, without a
 * file.
 */
#include "settings/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "support/test_support.h"

namespace kestrion::settings {
namespace {

TEST(JoinKey, GivesOneBackslashBetweenBaseAndName) {
  struct Case {
    const char* base;
    const char* name;
    const char* joined;
  };
  // Backslashes at the seam are reduced to one and those at the end are dropped, so a name that is
  // empty or only a backslash gives the base back. The leading backslash of a base stays, but an
  // empty base adds none: "" and "\Window" give "Window".
  const Case cases[] = {
      {"\\Software\\Orlivex\\Kestrion\\1.1", "Window",
       "\\Software\\Orlivex\\Kestrion\\1.1\\Window"},
      {"\\Software\\Orlivex\\Kestrion\\1.1\\", "Window",
       "\\Software\\Orlivex\\Kestrion\\1.1\\Window"},
      {"\\Software\\Orlivex\\Kestrion\\1.1", "\\Window",
       "\\Software\\Orlivex\\Kestrion\\1.1\\Window"},
      {"\\Software\\Orlivex\\Kestrion\\1.1\\", "\\Window",
       "\\Software\\Orlivex\\Kestrion\\1.1\\Window"},
      {"\\Software\\Orlivex\\Kestrion\\1.1", "", "\\Software\\Orlivex\\Kestrion\\1.1"},
      {"\\Software\\Orlivex\\Kestrion\\1.1\\", "", "\\Software\\Orlivex\\Kestrion\\1.1"},
      {"\\Base", "Window\\", "\\Base\\Window"},
      {"", "Window", "Window"},
      {"", "\\Window", "Window"},
      {"", "", ""},
      {"\\", "", ""},
      {"\\Base", "\\", "\\Base"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinKey(c.base, c.name), c.joined) << c.base << " + " << c.name;
  }
}

TEST(ProgramKeyPath, UsesTheVersionOrTheProgramsOwn) {
  EXPECT_EQ(programKeyPath("Kestrion", "1.1"), "\\Software\\Orlivex\\Kestrion\\1.1");
  // An empty version stands for the program's own, 1.1, so both calls must give the same path.
  EXPECT_EQ(programKeyPath("Kestrion", ""), "\\Software\\Orlivex\\Kestrion\\1.1");
  EXPECT_EQ(programKeyPath("X", "2.0"), "\\Software\\Orlivex\\X\\2.0");
}

// Gives each test a fresh temporary folder. Neither the file nor its Orlivex folder exists at the
// start, so a test that writes the file by hand has to create the folder first.
class RegistryTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialised in the order of
  // declaration.
  std::filesystem::path file = dir / "Orlivex/Kestrion.reg";
};

TEST_F(RegistryTest, OpensOnlyExistingKeysWithoutCreation) {
  TRegistry registry(file);
  // A failed open must leave no trace: no open key and no file on disk.
  EXPECT_FALSE(registry.OpenKey("\\Software\\Orlivex\\Kestrion\\1.1", false));
  EXPECT_FALSE(registry.HasOpenKey());
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(registry.OpenKey("\\Software\\Orlivex\\Kestrion\\1.1\\Window", true));
  EXPECT_EQ(registry.CurrentPath(), "HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window");
  // Creating a key is a change in itself, so closing writes the file although no value was set.
  // Only the full path is stored; its parents get no lines of their own.
  registry.CloseKey();
  EXPECT_EQ(test::readFileText(file),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]\n");
  // A parent of a stored key exists, as in the registry.
  EXPECT_TRUE(registry.OpenKey("\\software\\orlivex\\Kestrion\\1.1", false));
  EXPECT_TRUE(registry.OpenKey("Window", false));  // relative to the open key
  // The path shows the spelling the caller used, here in lower case, and not the one stored in the
  // file.
  EXPECT_EQ(registry.CurrentPath(), "HKEY_CURRENT_USER\\software\\orlivex\\Kestrion\\1.1\\Window");
  // "...\1" is the beginning of "...\1.1" as text but not a parent of it. The match has to end at
  // a backslash.
  EXPECT_FALSE(registry.OpenKey("\\Software\\Orlivex\\Kestrion\\1", false));
  // The same path is now looked up under another root, where nothing is stored.
  registry.SetRootKey(RootKey::LocalMachine);
  EXPECT_FALSE(registry.OpenKey("\\Software\\Orlivex", false));
}

TEST_F(RegistryTest, ChangesReachTheFileWhenTheKeyCloses) {
  {
    TRegistry registry(file);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Orlivex\\Kestrion\\1.1", true));
    registry.WriteInteger("SplitterPosition", 253);
    registry.WriteString("Name", "Größe \"A\"");
    // Nothing has been saved for these two values yet; they wait until the key is left.
    EXPECT_TRUE(registry.Pending());
    ASSERT_TRUE(registry.OpenKey("\\Software\\Orlivex\\Kestrion\\1.1\\Font", true));
    // Opening another key wrote the first one's values.
    EXPECT_NE(test::readFileText(file).find("SplitterPosition"), std::string::npos);
    registry.WriteBool("Bold", true);
  }  // the destructor writes the rest
  EXPECT_EQ(test::readFileText(file),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1]\n"
            "\"SplitterPosition\"=dword:000000fd\n"
            "\"Name\"=\"Größe \\\"A\\\"\"\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n"
            "\"Bold\"=dword:00000001\n");
  // A new object has to read the file, so the values below come from disk and not from the first
  // registry's memory.
  TRegistry again(file);
  ASSERT_TRUE(again.OpenKey("\\Software\\Orlivex\\Kestrion\\1.1", false));
  EXPECT_EQ(again.ReadInteger("splitterposition"), 253);
  EXPECT_EQ(again.ReadString("Name"), "Größe \"A\"");
  EXPECT_TRUE(again.DeleteValue("Name"));
  EXPECT_FALSE(again.DeleteValue("Name"));
}

TEST_F(RegistryTest, TypedReadsRaiseOnMissingAndWrongTypes) {
  TRegistry registry(file);
  // No key has been opened yet, so there is nowhere to put the value and the write must raise.
  EXPECT_THROW(registry.WriteInteger("A", 1), ERegistryException);
  ASSERT_TRUE(registry.OpenKey("\\K", true));
  registry.WriteString("Text", "12");
  registry.WriteInteger("Number", 12);
  // Nothing is converted: the text "12" is not read as a number, nor the number 12 as a text or a
  // float.
  EXPECT_THROW(registry.ReadInteger("Text"), ERegistryException);
  EXPECT_THROW(registry.ReadString("Number"), ERegistryException);
  EXPECT_THROW(registry.ReadFloat("Number"), ERegistryException);
  EXPECT_THROW(registry.ReadInteger("Missing"), ERegistryException);
  try {
    // This read was already seen to raise above, so the handler is reached. The expected message
    // is in a single-byte encoding, with FC for the u umlaut, not in UTF-8.
    registry.ReadInteger("Text");
  } catch (const ERegistryException& error) {
    EXPECT_EQ(error.Message(), "Ung\xFCltiger Datentyp f\xFCr 'Text'");
  }
}

TEST_F(RegistryTest, EveryValueKindRoundTrips) {
  TRegistry registry(file);
  ASSERT_TRUE(registry.OpenKey("\\K", true));
  // A dword has 32 bits, so reading back takes the low 16: FFFE is -2 again whatever the upper
  // half holds.
  const std::int16_t int16 = -2;
  const std::int32_t int32 = -123456;
  const float single = 1.5F;
  const double real = -2.25;
  const std::int64_t currency = 123456789012345;
  const double date = 45000.5;
  const bool boolean = true;
  const std::uint8_t byte = 200;
  const std::string text = "Arial";
  // The variable goes in as an address with its kind beside it, and the two must agree, since the
  // kind tells how many bytes to take.
  EXPECT_TRUE(writeTypedValue(registry, "int16", &int16, KindInt16));
  EXPECT_TRUE(writeTypedValue(registry, "int32", &int32, KindInt32));
  EXPECT_TRUE(writeTypedValue(registry, "single", &single, KindSingle));
  EXPECT_TRUE(writeTypedValue(registry, "double", &real, KindDouble));
  EXPECT_TRUE(writeTypedValue(registry, "currency", &currency, KindCurrency));
  EXPECT_TRUE(writeTypedValue(registry, "date", &date, KindDateTime));
  EXPECT_TRUE(writeTypedValue(registry, "bool", &boolean, KindBoolean));
  EXPECT_TRUE(writeTypedValue(registry, "byte", &byte, KindByte));
  EXPECT_TRUE(writeTypedValue(registry, "text", &text, KindText));
  // 12 is none of the kinds, which is reported by false and not by an exception.
  EXPECT_FALSE(writeTypedValue(registry, "other", &int32, 12));
  registry.CloseKey();

  TRegistry again(file);
  ASSERT_TRUE(again.OpenKey("\\K", false));
  // Integers are stored as dwords (4), a double as eight bytes of type 11 and text as a string
  // (1).
  EXPECT_EQ(again.GetDataType("int16"), 4u);
  EXPECT_EQ(again.GetDataType("double"), 11u);
  EXPECT_EQ(again.GetDataType("text"), 1u);
  // Each start value differs from the one written, so a read that leaves its buffer alone cannot
  // pass.
  std::int16_t int16Read = 0;
  std::int32_t int32Read = 0;
  float singleRead = 0;
  double realRead = 0;
  std::int64_t currencyRead = 0;
  double dateRead = 0;
  bool boolRead = false;
  std::uint8_t byteRead = 0;
  std::string textRead;
  EXPECT_TRUE(readTypedValue(again, "int16", &int16Read, KindInt16));
  EXPECT_TRUE(readTypedValue(again, "int32", &int32Read, KindInt32));
  EXPECT_TRUE(readTypedValue(again, "single", &singleRead, KindSingle));
  EXPECT_TRUE(readTypedValue(again, "double", &realRead, KindDouble));
  EXPECT_TRUE(readTypedValue(again, "currency", &currencyRead, KindCurrency));
  EXPECT_TRUE(readTypedValue(again, "date", &dateRead, KindDateTime));
  EXPECT_TRUE(readTypedValue(again, "bool", &boolRead, KindBoolean));
  EXPECT_TRUE(readTypedValue(again, "byte", &byteRead, KindByte));
  EXPECT_TRUE(readTypedValue(again, "text", &textRead, KindText));
  EXPECT_EQ(int16Read, int16);
  EXPECT_EQ(int32Read, int32);
  // 1.5, -2.25 and 45000.5 are exact in binary, and the bits are stored as they are, so no
  // tolerance is needed.
  EXPECT_EQ(singleRead, single);
  EXPECT_EQ(realRead, real);
  EXPECT_EQ(currencyRead, currency);
  EXPECT_EQ(dateRead, date);
  EXPECT_EQ(boolRead, boolean);
  EXPECT_EQ(byteRead, byte);
  EXPECT_EQ(textRead, text);
}

TEST_F(RegistryTest, NarrowKindsKeepTheLowBitsAndWrongTypesLeaveTheBuffer) {
  std::filesystem::create_directories(file.parent_path());
  test::writeFileText(file,
                      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n"
                      "\"Wide\"=dword:12345678\n"
                      "\"Height\"=\"-11\"\n"
                      "\"Blob\"=hex:00,00,00,00,00,00,f8,3f\n"
                      "\"Short\"=hex:00,00,f8,3f\n");
  TRegistry registry(file);
  ASSERT_TRUE(registry.OpenKey("\\K", false));
  std::int16_t int16 = 0;
  std::uint8_t byte = 0;
  // A dword too wide for the kind is cut, not refused: 12345678 gives 5678 for 16 bits and 78 for
  // a byte.
  EXPECT_TRUE(readTypedValue(registry, "Wide", &int16, KindInt16));
  EXPECT_EQ(int16, 0x5678);
  EXPECT_TRUE(readTypedValue(registry, "Wide", &byte, KindByte));
  EXPECT_EQ(byte, 0x78);
  // The 7 marks the buffer: a text value, a missing value and an unknown kind must each return
  // false and leave it there.
  std::int32_t height = 7;
  EXPECT_FALSE(readTypedValue(registry, "Height", &height, KindInt32));
  EXPECT_FALSE(readTypedValue(registry, "Missing", &height, KindInt32));
  EXPECT_FALSE(readTypedValue(registry, "Wide", &height, 99));
  EXPECT_EQ(height, 7);
  double real = 0;
  EXPECT_TRUE(readTypedValue(registry, "Blob", &real, KindDouble));  // binary, as Windows writes it
  EXPECT_EQ(real, 1.5);
  // These four bytes would be 00 00 F8 3F, half of a double, so the length is checked before
  // anything is copied.
  EXPECT_FALSE(readTypedValue(registry, "Short", &real, KindDouble));
  std::string text = "unchanged";
  EXPECT_FALSE(readTypedValue(registry, "Wide", &text, KindText));
  EXPECT_EQ(text, "unchanged");
}

TEST_F(RegistryTest, AFailedWriteLeavesTheOldFileAndIsRetried) {
  {
    TRegistry registry(file);
    ASSERT_TRUE(registry.OpenKey("\\K", true));
    registry.WriteInteger("A", 1);
  }
  const std::string before = test::readFileText(file);
  TRegistry registry(file);
  ASSERT_TRUE(registry.OpenKey("\\K", false));
  // The next step takes write permission from the folder, not from the file. That stops the save
  // because it needs to create or replace an entry in the folder, which is also why the old
  // content survives.
  registry.WriteInteger("A", 2);
  ::chmod(file.parent_path().c_str(), 0500);
  // A failed save does not raise here; it shows in Pending and LastWriteError.
  registry.CloseKey();
  // Permission bits do not stop root, so for root the save succeeds and the checks of the failure
  // are left out.
  const bool rootCanWrite = ::geteuid() == 0;
  if (!rootCanWrite) {
    EXPECT_TRUE(registry.Pending());
    EXPECT_FALSE(registry.LastWriteError().empty());
    EXPECT_EQ(test::readFileText(file), before);
  }
  ::chmod(file.parent_path().c_str(), 0700);
  // No value is written again: the 2 from before the failure must still be waiting. For root
  // nothing is pending any more, and Flush must report success all the same.
  EXPECT_TRUE(registry.Flush());
  EXPECT_TRUE(registry.LastWriteError().empty());
  EXPECT_NE(test::readFileText(file).find("\"A\"=dword:00000002"), std::string::npos);
}

// A store of 200,000 keys, and one of a key with 200,000 values (both below
// the size limit of a settings file), is read, looked up value by value,
// changed and written back whole. Every step takes time linear in the
// store's size; a quadratic one would not end within the test's time limit.
TEST_F(RegistryTest, ManyKeysOrManyValuesAreReadLookedUpAndWrittenInLinearTime) {
  constexpr int Count = 200000;
  const std::string base = "HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1";
  for (const bool manyKeys : {true, false}) {
    SCOPED_TRACE(manyKeys ? "many keys" : "many values");
    std::string text = "Windows Registry Editor Version 5.00\n";
    if (manyKeys) {
      for (int i = 0; i < Count; ++i) {
        text += "\n[K" + std::to_string(i) + "]\n";
      }
      // The key the test opens comes after all the others, so a search from the front would have
      // the longest way to go.
      text += "\n[" + base + "]\n\"V0\"=\"0\"\n";
    } else {
      text += "\n[" + base + "]\n";
      for (int i = 0; i < Count; ++i) {
        text += "\"V" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
      }
    }
    // A text over the limit would test the limit and not the speed.
    ASSERT_LT(text.size(), RegFile::MaxFileSize);
    std::filesystem::create_directories(file.parent_path());
    test::writeFileText(file, text);
    {
      TRegistry registry(file);
      ASSERT_EQ(registry.Store().keys().size(), manyKeys ? Count + 1u : 1u);
      ASSERT_TRUE(registry.OpenKey("\\Software\\Orlivex\\Kestrion\\1.1", false));
      const int values = manyKeys ? 1 : Count;
      for (int i = 0; i < values; ++i) {
        // The file has V and the lookup asks for v, so the fast lookup must also ignore case.
        ASSERT_EQ(registry.ReadString("v" + std::to_string(i)), std::to_string(i));
      }
      if (manyKeys) {
        for (int i = 0; i < Count; ++i) {
          ASSERT_NE(registry.Store().findKey("k" + std::to_string(i)), nullptr);
        }
      }
      registry.WriteInteger("Neu", 1);
    }  // written when the registry goes
    // The open key is the last one in the file and a new value goes to its end, so in both rounds
    // the result is the input plus one line. This holds only while the text built above is in the
    // form the store writes.
    EXPECT_EQ(test::readFileText(file), text + "\"Neu\"=dword:00000001\n");
  }
}

}  // namespace
}  // namespace kestrion::settings
