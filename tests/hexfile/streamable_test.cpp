/*
 * Checks how records and lists of records are held, streamed in binary and exported as hexadecimal
 * text. A list with item size 0 owns objects made by CreateItem; another size makes it hold raw
 * records of that many bytes. In both forms of output a 32-bit count precedes the elements. Stream
 * errors come back as StatusError, while std::bad_alloc raised by an element reaches the caller.
 * Long lists are exported in pieces, and their text must equal the one written with work sharing
 * switched off.
 */
#include "hexfile/streamable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/cp1252.h"
#include "hexfile/file_streams.h"
#include "hexfile/ordered_pieces.h"
#include "recording_progress.h"

namespace kestrion::hexfile {
namespace {

using namespace foundation::literals;

// A record of 4 bytes; reading fails (status 7) once the shared countdown
// reaches zero.
class Record : public TStreamableDataObject {
 public:
  explicit Record(int* readsLeft = nullptr) : TStreamableDataObject(4), readsLeft_(readsLeft) {}
  Status ReadFromStream(foundation::TStream& stream) override {
    // The test owns the counter, and the records a list creates share it. A counter of 2 lets two
    // reads succeed; the third finds 0 and fails. It is decremented even then, so at -1 later
    // reads succeed again.
    if (readsLeft_ != nullptr && (*readsLeft_)-- == 0) {
      return 7;
    }
    return TStreamableDataObject::ReadFromStream(stream);
  }
  void Changed() override {}

 private:
  int* readsLeft_;
};

class RecordList : public TStreamableODList {
 public:
  explicit RecordList(std::int32_t itemSize = 0) : TStreamableODList(itemSize) {}
  // The pointer is handed over at creation, so a test must set readsLeft before it reads the list.
  // With null no read is made to fail.
  std::unique_ptr<TStreamableObject> CreateItem() override {
    return std::make_unique<Record>(readsLeft);
  }
  void Changed() override {}
  void ShowMessage(const std::string& text) override { messages.push_back(text); }

  int* readsLeft = nullptr;
  std::vector<std::string> messages;
};

// A stream that fails every operation.
class BrokenStream : public foundation::TStream {
 public:
  std::size_t read(void*, std::size_t) override { throw foundation::EReadError("kaputt"); }
  std::size_t write(const void*, std::size_t) override { throw foundation::EWriteError("kaputt"); }
  std::int64_t seek(std::int64_t, foundation::SeekOrigin) override { return 0; }
  void setSize(std::int64_t) override {}
};

struct HexWriter {
  explicit HexWriter(foundation::IProgress* progress = nullptr) {
    auto memory = std::make_unique<foundation::MemoryStream>();
    // Taken before the move: afterwards hex owns the stream, and sink is valid as long as hex
    // lives.
    sink = memory.get();
    hex = std::make_unique<THexFileStream>(progress, std::move(memory));
  }
  std::string text() const { return std::string(sink->bytes().begin(), sink->bytes().end()); }
  foundation::MemoryStream* sink = nullptr;
  std::unique_ptr<THexFileStream> hex;
};

// Setting the same size keeps the contents; another size gives a zeroed record without carrying
// old bytes over. An access must fit completely: a 32-bit value at offset 3 of 6 bytes would need
// byte 6, so reading gives 0 and writing leaves even bytes 4 and 5 alone.
TEST(TStreamableDataObject, SetDataSizeKeepsOrReplacesTheRecord) {
  Record record;
  EXPECT_EQ(record.DataSize(), 4);
  EXPECT_EQ(record.Int32At(0), 0);  // new records are zero-filled
  record.SetInt32At(0, 0x11223344);
  record.SetDataSize(4);
  EXPECT_EQ(record.Int32At(0), 0x11223344);
  record.SetDataSize(6);
  EXPECT_EQ(record.Int32At(0), 0);
  EXPECT_EQ(record.UInt16At(4), 0);
  EXPECT_EQ(record.Int32At(3), 0);  // not wholly inside: 0
  record.SetInt32At(3, -1);         // and written nowhere
  EXPECT_EQ(record.UInt16At(4), 0);
  record.SetDataSize(0);
  EXPECT_EQ(record.Data(), nullptr);
}

TEST(TStreamableDataObject, ReadsWritesAndExports) {
  Record record;
  foundation::MemoryStream in(foundation::Bytes{1, 2, 3, 4, 5});
  EXPECT_EQ(record.ReadFromStream(in), StatusOk);
  EXPECT_EQ(record.Int32At(0), 0x04030201);
  foundation::MemoryStream out;
  EXPECT_EQ(record.WriteToStream(out), StatusOk);
  EXPECT_EQ(out.bytes(), (foundation::Bytes{1, 2, 3, 4}));

  // A short read leaves the rest of the record and is no error.
  foundation::MemoryStream shortStream(foundation::Bytes{9});
  EXPECT_EQ(record.ReadFromStream(shortStream), StatusOk);
  EXPECT_EQ(record.Int32At(0), 0x04030209);

  BrokenStream broken;
  EXPECT_EQ(record.ReadFromStream(broken), StatusError);
  EXPECT_EQ(record.WriteToStream(broken), StatusError);

  HexWriter writer;
  EXPECT_EQ(record.WriteHex(1, *writer.hex), StatusOk);
  EXPECT_EQ(writer.text(), "\t09020304\t\r\n");  // a full group keeps its TAB

  Record empty;
  empty.SetDataSize(0);
  // A record without data calls neither read nor write, so even the broken stream gives StatusOk.
  EXPECT_EQ(empty.ReadFromStream(broken), StatusOk);
  EXPECT_EQ(empty.WriteToStream(broken), StatusOk);
}

TEST(TODList, SetItemSizeOnlyWhenEmpty) {
  RecordList list(4);
  list.SetItemSize(8);
  EXPECT_EQ(list.ItemSize(), 8);
  EXPECT_TRUE(list.messages.empty());
  list.AddRecord(nullptr);
  list.SetItemSize(4);
  EXPECT_EQ(list.ItemSize(), 8);
  EXPECT_EQ(list.messages,
            (std::vector<std::string>{"Die Datengröße kann nicht geändert werden, wenn sich noch "
                                      "Daten in der Liste befinden!"_ansi}));
}

TEST(TODList, DeleteMovesLaterElementsDown) {
  RecordList list;
  for (int i = 0; i < 3; ++i) {
    auto record = std::make_unique<Record>();
    record->SetInt32At(0, i);
    list.Add(std::move(record));
  }
  list.Delete(1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.ItemAs<Record>(1)->Int32At(0), 2);
  EXPECT_THROW(list.Get(2), foundation::EListError);
  EXPECT_THROW(list.Delete(-1), foundation::EListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// Clear goes through the virtual Delete, so a subclass sees each removal. Starting at the end
// keeps the remaining indexes valid while elements go.
TEST(TODList, ClearDeletesFromTheLastToTheFirst) {
  class LoggingList : public RecordList {
   public:
    void Delete(std::int32_t index) override {
      deleted.push_back(index);
      RecordList::Delete(index);
    }
    std::vector<std::int32_t> deleted;
  } list;
  for (int i = 0; i < 3; ++i) {
    list.Add(std::make_unique<Record>());
  }
  list.Clear();
  EXPECT_EQ(list.deleted, (std::vector<std::int32_t>{2, 1, 0}));
  EXPECT_EQ(list.Count(), 0);
}

TEST(TStreamableODList, EmptyListRoundTrip) {
  RecordList list;
  foundation::MemoryStream out;
  EXPECT_EQ(list.WriteToStream(out), StatusOk);
  EXPECT_EQ(out.bytes(), (foundation::Bytes{0, 0, 0, 0}));
  out.setPosition(0);
  EXPECT_EQ(list.ReadFromStream(out), StatusOk);
  EXPECT_EQ(list.Count(), 0);
  HexWriter writer;
  EXPECT_EQ(list.WriteHex(0, *writer.hex), StatusOk);
  EXPECT_EQ(writer.text(), "00000000\r\n");
}

// The count is signed: FF FF FF FF is -1 and means no elements, not four billion.
TEST(TStreamableODList, NegativeCountReadsNothing) {
  RecordList list;
  foundation::MemoryStream in(foundation::Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4});
  EXPECT_EQ(list.ReadFromStream(in), StatusOk);
  EXPECT_EQ(list.Count(), 0);
}

TEST(TStreamableODList, ObjectListRoundTripAppends) {
  RecordList list;
  foundation::MemoryStream in(foundation::Bytes{2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
  EXPECT_EQ(list.ReadFromStream(in), StatusOk);
  in.setPosition(0);
  EXPECT_EQ(list.ReadFromStream(in), StatusOk);  // appended, not replaced
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.ItemAs<Record>(3)->Int32At(0), 2);
  foundation::MemoryStream out;
  EXPECT_EQ(list.WriteToStream(out), StatusOk);
  EXPECT_EQ(out.bytes(),
            (foundation::Bytes{4, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
  HexWriter writer;
  EXPECT_EQ(list.WriteHex(0, *writer.hex), StatusOk);
  EXPECT_EQ(writer.text(),
            "04000000\r\n\t01000000\t\r\n\t02000000\t\r\n\t01000000\t\r\n\t02000000\t\r\n");
}

TEST(TStreamableODList, FailedElementIsDroppedAndEarlierOnesStay) {
  RecordList list;
  int readsLeft = 2;  // the third element fails
  list.readsLeft = &readsLeft;
  foundation::MemoryStream in(
      foundation::Bytes{4, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0});
  // The status of the failing element is passed on unchanged. With the counter at -1 a fourth read
  // would have succeeded, so a count of 2 shows that reading stopped at the failure.
  EXPECT_EQ(list.ReadFromStream(in), 7);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.ItemAs<Record>(1)->Int32At(0), 2);
}

// Item size 0 calls for objects, but the base class makes none. Without an override of CreateItem,
// reading an element therefore ends in StatusError and the list stays empty.
TEST(TStreamableODList, BaseListHasNoElementFactory) {
  class PlainList : public TStreamableODList {
   public:
    PlainList() : TStreamableODList(0) {}
    void Changed() override {}
  } list;
  foundation::MemoryStream in(foundation::Bytes{1, 0, 0, 0, 5, 5, 5, 5});
  EXPECT_EQ(list.ReadFromStream(in), StatusError);
  EXPECT_EQ(list.Count(), 0);
}

TEST(TStreamableODList, BrokenStreamGivesStatusError) {
  RecordList list(4);
  BrokenStream broken;
  EXPECT_EQ(list.ReadFromStream(broken), StatusError);
  EXPECT_EQ(list.WriteToStream(broken), StatusError);
}

TEST(TStreamableODList, RawElementsAsBytesOrDWords) {
  struct Case {
    std::int32_t itemSize;
    std::string line;
  };
  // Six bytes are written one by one, 24 and 28 in groups of four, in storage order and not as
  // little-endian numbers. Unlike the object records above, these lines end without a TAB.
  const Case cases[] = {
      {6, "\t00\t01\t02\t03\t04\t05\r\n"},
      {24, "\t00010203\t04050607\t08090A0B\t0C0D0E0F\t10111213\t14151617\r\n"},
      {28, "\t00010203\t04050607\t08090A0B\t0C0D0E0F\t10111213\t14151617\t18191A1B\r\n"},
  };
  for (const Case& c : cases) {
    RecordList list(c.itemSize);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.itemSize));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<std::uint8_t>(i);
    }
    list.AddRecord(bytes.data());
    HexWriter writer;
    EXPECT_EQ(list.WriteHex(0, *writer.hex), StatusOk);
    EXPECT_EQ(writer.text(), "01000000\r\n" + c.line) << c.itemSize;

    foundation::MemoryStream out;
    EXPECT_EQ(list.WriteToStream(out), StatusOk);
    out.setPosition(0);
    RecordList copy(c.itemSize);
    EXPECT_EQ(copy.ReadFromStream(out), StatusOk);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(std::vector<std::uint8_t>(copy.GetRecord(0), copy.GetRecord(0) + c.itemSize), bytes);
  }
}

TEST(TStreamableODList, HexExportReportsProgress) {
  struct Case {
    int elements;
    std::vector<int> reports;
  };
  // A report comes at every 102nd element with the share done so far: 101 elements give none, 204
  // give 50 and 100. Halves go to the even neighbour: of 816 elements, 102 are 12.5 percent and
  // give 12, while 306 are 37.5 percent and give 38.
  const Case cases[] = {
      {101, {}},
      {102, {100}},
      {204, {50, 100}},
      {408, {25, 50, 75, 100}},
      {816, {12, 25, 38, 50, 62, 75, 88, 100}},  // 12.5, 37.5... to even
  };
  for (const Case& c : cases) {
    RecordList list(4);
    for (int i = 0; i < c.elements; ++i) {
      list.AddRecord(nullptr);
    }
    test::RecordingProgress progress;
    HexWriter writer(&progress);
    EXPECT_EQ(list.WriteHex(0, *writer.hex), StatusOk);
    EXPECT_EQ(progress.reports, c.reports) << c.elements;
  }
}

TEST(TStreamableODList, HexExportStopsOnCancel) {
  RecordList list(4);
  for (int i = 0; i < 204; ++i) {
    list.AddRecord(nullptr);
  }
  test::RecordingProgress progress;
  // The report comes before the 102nd line is written. Cancelling there leaves 10 characters for
  // the count and 101 lines of 11: a TAB, eight digits and the line end.
  progress.cancelFromReport = 1;
  HexWriter writer(&progress);
  EXPECT_EQ(list.WriteHex(0, *writer.hex), StatusCancelled);
  // The count line and the 101 elements before the report stay written.
  EXPECT_EQ(writer.text().size(), 10U + 101U * 11U);
}

// A list of 4-byte records whose element failAt fails with status 9 after a
// comment, and whose element throwAt raises std::bad_alloc.
class FaultyList : public RecordList {
 public:
  explicit FaultyList(std::int32_t count) : RecordList(4) {
    for (std::int32_t i = 0; i < count; ++i) {
      // Multiplying by an odd number modulo 2^32 gives a different value for every index, so lost,
      // doubled or swapped lines change the text. The unsigned type makes the wraparound well
      // defined.
      const std::uint32_t value = static_cast<std::uint32_t>(i) * 2654435761U;
      std::uint8_t bytes[4];
      std::memcpy(bytes, &value, sizeof bytes);
      AddRecord(bytes);
    }
  }
  // The failing element writes a comment before it returns 9, so comparing texts also shows
  // whether its partial output is kept in place. No member is changed here, so calls for different
  // elements do not depend on each other.
  Status WriteHexItem(std::int32_t indent, THexFileStream& hex, std::int32_t index) override {
    if (index == throwAt) {
      throw std::bad_alloc();
    }
    if (index == failAt) {
      static_cast<void>(hex.WriteComment(indent, "kaputt", 1));
      return 9;
    }
    return RecordList::WriteHexItem(indent, hex, index);
  }
  std::int32_t failAt = -1;
  std::int32_t throwAt = -1;
};

// Gives the reference text, with work sharing switched off. The indent of 1 must match that of the
// exports compared with it.
std::string SingleThreadText(TStreamableODList& list, Status expected) {
  HexWriter writer;
  writer.hex->SetSharesWork(false);
  EXPECT_EQ(list.WriteHex(1, *writer.hex), expected);
  return writer.text();
}

TEST(TStreamableODList, LongListsGiveTheTextOfOneThreadOnTwo) {
  struct Case {
    std::int32_t elements;
    std::int32_t itemSize;  // 0: objects
    std::int32_t failAt;
  };
  // These are the lengths on both sides of the sharing limit, longer lists, raw records of 6
  // bytes, objects, and failures at the first, a middle and the last element. failAt works with
  // item size 4 alone, where the FaultyList is exported.
  const Case cases[] = {
      {TStreamableODList::ShareWorkFrom - 1, 4, -1},
      {TStreamableODList::ShareWorkFrom, 4, -1},
      {5000, 4, -1},
      {70001, 4, -1},
      {3000, 6, -1},
      {3000, 0, -1},
      {5000, 4, 0},
      {5000, 4, 2500},
      {5000, 4, 4999},
  };
  for (const Case& c : cases) {
    FaultyList records(c.elements);
    records.failAt = c.failAt;
    RecordList other(c.itemSize);
    TStreamableODList& list = c.itemSize == 4 ? static_cast<TStreamableODList&>(records) : other;
    for (std::int32_t i = 0; c.itemSize != 4 && i < c.elements; ++i) {
      const std::uint8_t bytes[6] = {
          static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 1, 2, 3, 4};
      if (c.itemSize == 0) {
        auto record = std::make_unique<Record>();
        std::memcpy(record->Data(), bytes, 4);
        other.Add(std::move(record));
      } else {
        other.AddRecord(bytes);
      }
    }
    const Status expected = c.failAt >= 0 ? 9 : StatusOk;
    const std::string single = SingleThreadText(list, expected);
    for (int run = 0; run < 3; ++run) {
      test::RecordingProgress progress;
      HexWriter writer(&progress);
      EXPECT_EQ(list.WriteHex(1, *writer.hex), expected) << c.elements;
      EXPECT_EQ(writer.text(), single) << c.elements << " " << c.failAt;
      // A failing export is exempt, since it may end before its first report; otherwise back()
      // below needs an entry.
      ASSERT_FALSE(c.failAt < 0 && progress.reports.empty()) << c.elements;
      if (c.failAt < 0) {
        EXPECT_EQ(progress.reports.back(), 100);
      }
    }
  }
}

TEST(TStreamableODList, LongListsReportEachPieceAndStopOnCancel) {
  constexpr std::int32_t Elements = 5000;
  constexpr std::int32_t Each = Elements / OrderedPieces<std::string>::PieceCount;
  static_assert(Each >= OrderedPieces<std::string>::MinElements);
  // Rounded up: if 5000 is not a multiple of Each, the rest forms a shorter piece with a report of
  // its own. The count takes Each as the real piece size, hence the assertion above.
  constexpr std::size_t Pieces = (Elements + Each - 1) / Each;
  FaultyList list(Elements);
  test::RecordingProgress progress;
  HexWriter writer(&progress);
  EXPECT_EQ(list.WriteHex(0, *writer.hex), StatusOk);
  ASSERT_EQ(progress.reports.size(), Pieces);
  EXPECT_EQ(progress.reports.front(), (Each * 100 + Elements / 2) / Elements);
  EXPECT_TRUE(std::is_sorted(progress.reports.begin(), progress.reports.end()));
  EXPECT_EQ(progress.reports.back(), 100);

  test::RecordingProgress cancelling;
  // Here a report follows the piece it counts, unlike the short lists, where it precedes its
  // element. Cancelling at the second report thus leaves two whole pieces, which must be the
  // beginning of the full text.
  cancelling.cancelFromReport = 2;
  HexWriter cancelled(&cancelling);
  EXPECT_EQ(list.WriteHex(0, *cancelled.hex), StatusCancelled);
  // The count line and the two pieces before the cancelling report.
  const std::string full = writer.text();
  ASSERT_EQ(cancelled.text().size(), 10U + 2U * Each * 11U);
  EXPECT_EQ(full.compare(0, cancelled.text().size(), cancelled.text()), 0);
}

TEST(TStreamableODList, LongListsRaiseWhatAnElementRaisesOnEitherThread) {
  // The first, a middle and the last element raise in turn. The exception must come out of
  // WriteHex as it is, neither turned into a Status nor lost with the piece in which it arose.
  for (const std::int32_t at : {0, 2600, 4999}) {
    FaultyList list(5000);
    list.throwAt = at;
    HexWriter writer;
    EXPECT_THROW(static_cast<void>(list.WriteHex(0, *writer.hex)), std::bad_alloc) << at;
  }
}

}  // namespace
}  // namespace kestrion::hexfile
