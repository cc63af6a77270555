// The model bases: list count checks with their messages, the default names
// and faiths, edits that mark the document, and the two record lists.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core_test_support.h"
#include "foundation/cp1252.h"
#include "savegame/lom_data.h"

namespace kestrion::savegame {
namespace {

using namespace foundation::literals;
using test::CoreDocument;

// Exercises the shared list and data object bases through two real record lists and two minimal
// subclasses. Streams made of a four-byte count and patterned record bytes go into ReadFromStream,
// and the messages recorded by the document's services show whether the count was refused. The
// minimal subclasses override little, so that the base's default names show through. Edits are
// followed from Changed on an object to the document's Modified flag and its two callbacks.
foundation::Bytes countThenRecords(std::int32_t count, std::size_t recordBytes) {
  foundation::Bytes bytes(4 + recordBytes, 0);
  std::memcpy(bytes.data(), &count, 4);
  for (std::size_t i = 0; i < recordBytes; ++i) {
    // The pattern wraps at 256, so the byte at offset 256 is 0 again; expected values have to be
    // reduced the same way.
    bytes[4 + i] = static_cast<std::uint8_t>(i);
  }
  return bytes;
}

/// A list of 4-byte records without a limit.
class UnlimitedList : public TLoMList {
 public:
  // The first argument is the record size in bytes, and -1 as the last one switches the upper
  // limit off.
  explicit UnlimitedList(TLoM& document) : TLoMList(4, document, -1) {}
  std::int32_t GetTypeIndex() override { return 0; }
};

/// A data object that replaces none of the descriptive operations.
class PlainObject : public TLoMDataObject {
 public:
  // The default 16 gives the same "not implemented" text as a list that does not override
  // GetOwnerKult; other values select a faith name.
  explicit PlainObject(TLoM& document, std::int32_t kult = 16)
      : TLoMDataObject(4, document), kult_(kult) {}
  std::int32_t GetTypeIndex() override { return 0; }
  std::int32_t GetOwnerKult() override { return kult_; }

 private:
  std::int32_t kult_;
};

// One stored count with the result and the exact messages it must give. The name becomes the
// test's suffix, so it has to be unique and made of letters, digits or underscores.
struct CountCase {
  const char* name;
  std::int32_t count;
  Status status;
  std::vector<std::string> messages;
};

class PropertyListCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(PropertyListCount, ChecksTheCountBeforeAnyRecord) {
  const CountCase& c = GetParam();
  CoreDocument doc;
  TEigenschaftenList list(nullptr, doc.document);
  // A negative count gets no record bytes; cast directly to size_t it would ask for an enormous
  // buffer.
  const std::size_t records = c.count > 0 ? static_cast<std::size_t>(c.count) : 0;
  // Even the refused count of 51 comes with all its 28-byte records, so the error is due to the
  // limit and not to a short stream.
  foundation::MemoryStream stream(countThenRecords(c.count, 28 * records));
  EXPECT_EQ(list.ReadFromStream(stream), c.status);
  EXPECT_EQ(doc.services.messages, c.messages);
  // A refused count must leave the list empty.
  EXPECT_EQ(list.Count(), c.status == StatusOk ? c.count : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, PropertyListCount,
    ::testing::Values(CountCase{"Zero", 0, StatusOk, {}}, CountCase{"AtMaximum", 50, StatusOk, {}},
                      CountCase{
                          "OneAboveMaximum",
                          51,
                          StatusError,
                          {"51 Einträge sollen gelesen werden, erlaubt sind aber nur 50!"_ansi}},
                      CountCase{"Negative", -1, StatusError, {"Negative Listenanzahl gelesen!"}},
                      CountCase{"MostNegative",
                                std::numeric_limits<std::int32_t>::min(),
                                StatusError,
                                {"Negative Listenanzahl gelesen!"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SixList, AcceptsOneHundredRecordsAndRefusesMore) {
  CoreDocument doc;
  TLS_PLR_SixList list(doc.document);
  foundation::MemoryStream ok(countThenRecords(100, 2400));
  EXPECT_EQ(list.ReadFromStream(ok), StatusOk);
  EXPECT_EQ(list.Count(), 100);
  // Record 99 starts at offset 99 * 24 = 2376, which the pattern reduces to 72.
  EXPECT_EQ(list.GetRecord(99)[0], static_cast<std::uint8_t>(99 * 24));

  TLS_PLR_SixList tooMany(doc.document);
  // No record follows the count, so the message about 101 shows that the limit is checked before
  // any record is read.
  foundation::MemoryStream bad(countThenRecords(101, 0));
  EXPECT_EQ(tooMany.ReadFromStream(bad), StatusError);
  EXPECT_EQ(doc.services.messages,
            std::vector<std::string>{
                "101 Einträge sollen gelesen werden, erlaubt sind aber nur 100!"_ansi});
}

TEST(SixList, WritesEachRecordAsSixValuesOnOneLine) {
  CoreDocument doc;
  TLS_PLR_SixList list(doc.document);
  foundation::MemoryStream stream(countThenRecords(1, 24));
  ASSERT_EQ(list.ReadFromStream(stream), StatusOk);
  const std::string text =
      test::hexText([&](hexfile::THexFileStream& hex) { EXPECT_EQ(list.WriteHex(1, hex), 0); });
  // The count stands on its own line in stored byte order, and the record is indented one TAB
  // deeper than the list.
  EXPECT_EQ(text,
            "\t01000000\r\n"
            "\t\t00010203\t04050607\t08090A0B\t0C0D0E0F\t10111213\t14151617\r\n");
}

TEST(TLoMList, WithoutLimitAcceptsLargeCounts) {
  CoreDocument doc;
  UnlimitedList list(doc.document);
  // 1000 records of 4 bytes need exactly the 4000 bytes supplied.
  foundation::MemoryStream stream(countThenRecords(1000, 4000));
  EXPECT_EQ(list.ReadFromStream(stream), StatusOk);
  EXPECT_EQ(list.Count(), 1000);
  EXPECT_TRUE(doc.services.messages.empty());
}

TEST(TLoMDataObject, DefaultsNameTheMissingOperations) {
  CoreDocument doc;
  PlainObject object(doc.document);
  EXPECT_EQ(object.GetOwnerKultName(), "(GetOwnerKult noch nicht implementiert)");
  EXPECT_EQ(object.GetOriginKultName(), "(GetOriginKult noch nicht implementiert)");
  EXPECT_EQ(object.GetName(), "(ohne Namen)");
  // Unlike the other defaults, the type name is empty and carries no placeholder text.
  EXPECT_EQ(object.GetTypeName(), "");

  UnlimitedList list(doc.document);
  EXPECT_EQ(list.GetOwnerKultName(), "(GetOwnerKult noch nicht implementiert)");
  EXPECT_EQ(list.GetOriginKultName(), "(GetOriginKult noch nicht implementiert)");
  EXPECT_EQ(list.GetName(), "(ohne Namen)");
}

TEST(TLoMDataObject, FaithNameFollowsTheReplacedCode) {
  CoreDocument doc;
  EXPECT_EQ(PlainObject(doc.document, 3).GetOwnerKultName(), "Chaos");
  // -1 and -2 are distinct states: an owner without a faith, and no owner at all.
  EXPECT_EQ(PlainObject(doc.document, -1).GetOwnerKultName(), "(ohne Kult)");
  EXPECT_EQ(PlainObject(doc.document, -2).GetOwnerKultName(), "(ohne Besitzer)");
  // 15 gives a text with its number, while 8 and 100 give an empty name, so callers must be ready
  // for both.
  EXPECT_EQ(PlainObject(doc.document, 15).GetOwnerKultName(), "Kult 15??");
  EXPECT_EQ(PlainObject(doc.document, 8).GetOwnerKultName(), "");
  EXPECT_EQ(PlainObject(doc.document, 100).GetOwnerKultName(), "");
}

TEST(TLoMDataObject, ChangedMarksTheDocumentAndNotifiesOnce) {
  CoreDocument doc;
  std::vector<bool> notified;
  int onChange = 0;
  // Both callbacks are set before the first edit, since only the step from unmodified to modified
  // calls them.
  doc.document.ModifiedNotification = [&](bool value) { notified.push_back(value); };
  doc.document.OnChange = [&](TLoM& sender) {
    EXPECT_EQ(&sender, &doc.document);
    ++onChange;
  };
  PlainObject object(doc.document);
  UnlimitedList list(doc.document);
  object.Changed();
  // The second edit comes from another object, but the document is already marked, so neither
  // callback runs again.
  list.Changed();
  EXPECT_TRUE(doc.document.Modified());
  EXPECT_EQ(notified, std::vector<bool>{true});
  EXPECT_EQ(onChange, 1);
}

TEST(TLoMDataObject, ClearDropsTheRecord) {
  CoreDocument doc;
  PlainObject object(doc.document);
  object.Clear();
  EXPECT_EQ(object.DataSize(), 0);
  // After Clear there is no buffer left, so Data() must not be dereferenced without checking the
  // size.
  EXPECT_EQ(object.Data(), nullptr);
}

}  // namespace
}  // namespace kestrion::savegame
