// The contract every byte stream keeps, run for the memory stream and the
// buffered file reader, and what only the memory stream does.

#include "foundation/byte_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "foundation/file_stream.h"
#include "stream_test_util.h"
#include "support/test_support.h"

namespace kestrion::foundation {
namespace {

using test::expectRaises;

struct StreamKind {
  const char* name;
  // Makes a stream over the given bytes, standing at their beginning. Only a kind that needs a
  // real file uses the folder.
  std::function<std::unique_ptr<TStream>(const Bytes&, const std::filesystem::path& folder)> open;
};

// GoogleTest prints the parameter of a failed test with this operator; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& out, const StreamKind& kind) {
  return out << kind.name;
}

const StreamKind Kinds[] = {
    {"MemoryStream",
     [](const Bytes& bytes, const std::filesystem::path&) -> std::unique_ptr<TStream> {
       return std::make_unique<MemoryStream>(bytes);
     }},
    {"MemoryStreamReadOnce",
     [](const Bytes& bytes, const std::filesystem::path&) -> std::unique_ptr<TStream> {
       auto stream = std::make_unique<MemoryStream>(bytes);
       // The contract below also seeks backwards, which this kind refuses for a part already
       // handed back. That works because the streams here stay below one megabyte; a much larger
       // one would need a test without steps back.
       stream->giveBackWhatIsRead();
       return stream;
     }},
    {"FileReader",
     [](const Bytes& bytes, const std::filesystem::path& folder) -> std::unique_ptr<TStream> {
       const auto path = folder / "stream.bin";
       test::writeFileBytes(path, bytes);
       return std::make_unique<FileReader>(path);
     }},
};

class StreamContract : public ::testing::TestWithParam<StreamKind> {
 protected:
  std::unique_ptr<TStream> open(const Bytes& bytes) { return GetParam().open(bytes, dir_.path()); }

  // Being a member of the fixture, the folder outlives the streams a test body holds, so the file
  // is still there while it is read.
  test::TempDir dir_;
};

// Deterministic filler whose bytes differ from their neighbours and repeat
// only every 251 bytes, so that a read from a wrong offset shows.
Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    // The term i / 251 shifts each block by one: byte 0 is 0, but byte 251 is (1757 + 1) % 251 =
    // 1. A read that is off by a whole block therefore shows too. The sequence as a whole starts
    // again after 251 * 251 = 63001 bytes, which is not the size of the reader's buffer.
    bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) % 251);
  }
  return bytes;
}

TEST_P(StreamContract, ShortReadAtTheEndDeliversWhatIsThereAndKeepsTheRest) {
  auto stream = open({1, 2, 3, 4, 5});
  stream->setPosition(3);
  // The filler shows which bytes the read left alone: two arrive from position 3 of 5, the other
  // six must keep 0xEE.
  Bytes buffer(8, 0xEE);
  EXPECT_EQ(stream->read(buffer.data(), buffer.size()), 2u);
  EXPECT_EQ(buffer, (Bytes{4, 5, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(stream->position(), 5);

  Bytes again(3, 0xCC);
  // At the end a read returns 0 and raises nothing; buffer and position stay as they are.
  EXPECT_EQ(stream->read(again.data(), again.size()), 0u);
  EXPECT_EQ(again, Bytes(3, 0xCC));
  EXPECT_EQ(stream->position(), 5);
}

TEST_P(StreamContract, EmptyStreamHasSizeZeroAndReadsNothing) {
  auto stream = open({});
  EXPECT_EQ(stream->size(), 0);
  std::uint8_t byte = 0x42;
  EXPECT_EQ(stream->read(&byte, 1), 0u);
  EXPECT_EQ(byte, 0x42);
}

TEST_P(StreamContract, SeekPositionAndSize) {
  auto stream = open(pattern(10));
  EXPECT_EQ(stream->seek(4, SeekOrigin::Begin), 4);
  EXPECT_EQ(stream->seek(2, SeekOrigin::Current), 6);
  EXPECT_EQ(stream->seek(-3, SeekOrigin::End), 7);
  EXPECT_EQ(stream->size(), 10);
  EXPECT_EQ(stream->position(), 7) << "size() must restore the position";

  std::uint8_t byte = 0;
  EXPECT_EQ(stream->read(&byte, 1), 1u);
  EXPECT_EQ(byte, pattern(10)[7]);

  // Past the end is a valid position from which nothing can be read.
  EXPECT_EQ(stream->seek(5, SeekOrigin::End), 15);
  EXPECT_EQ(stream->read(&byte, 1), 0u);

  // Before the beginning is refused and the position stays.
  expectRaises<EStreamError>([&] { stream->seek(-1, SeekOrigin::Begin); },
                             "Die Position -1 liegt vor dem Anfang der Daten.");
  // From position 15, 15 - 16 gives -1, and below 10 - 11 does from the end, so that all three
  // origins meet the same limit and the same message.
  expectRaises<EStreamError>([&] { stream->seek(-16, SeekOrigin::Current); },
                             "Die Position -1 liegt vor dem Anfang der Daten.");
  expectRaises<EStreamError>([&] { stream->seek(-11, SeekOrigin::End); },
                             "Die Position -1 liegt vor dem Anfang der Daten.");
  // Still the position behind the end that was set before the three refused seeks.
  EXPECT_EQ(stream->position(), 15);
  EXPECT_EQ(stream->seek(0, SeekOrigin::Begin), 0);
}

TEST_P(StreamContract, ValueReadsAreLittleEndianAndAShortTailKeepsTheOtherBytes) {
  auto stream = open({0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
  std::int32_t value = 0;
  stream->readInt32LE(value);
  EXPECT_EQ(value, 0x44332211);

  value = 0x0A0B0C0D;
  stream->readInt32LE(value);
  // The last two bytes, 0x55 and 0x66, fill the low half; the high half 0x0A0B is what the
  // variable held before. A caller that needs to notice a short value cannot do so by an exception
  // here.
  EXPECT_EQ(value, 0x0A0B6655) << "only the two bytes that arrived may change";

  std::uint16_t word = 0xBEEF;
  stream->readUInt16LE(word);
  EXPECT_EQ(word, 0xBEEF);

  stream->setPosition(4);
  std::uint32_t unsignedValue = 0xFFFFFFFF;
  // A plain read fills the variable's memory from its first byte, so the expected value holds on a
  // little-endian machine.
  stream->read(&unsignedValue, sizeof unsignedValue);
  EXPECT_EQ(unsignedValue, 0xFFFF6655u);

  stream->setPosition(5);
  std::uint8_t byte = 0;
  stream->readUInt8(byte);
  EXPECT_EQ(byte, 0x66);
}

// Reads across the file reader's 64 KiB buffer: straddling its edges, larger
// than it, backwards, and up to the end.
TEST_P(StreamContract, RandomAccessReadsDeliverTheRightBytes) {
  // More than four buffers of 65536 bytes, so that reads can lie wholly in different fillings of
  // the buffer.
  constexpr std::size_t Size = 300000;
  const Bytes expected = pattern(Size);
  auto stream = open(expected);
  EXPECT_EQ(stream->size(), static_cast<std::int64_t>(Size));

  struct Read {
    std::int64_t offset;
    std::size_t count;
  };
  // The order counts, since one stream serves them all and each read meets the buffer the last one
  // left. {65535, 2} crosses the first edge, {199999, 3} steps back by one byte after {200000, 5},
  // {299990, 100} gets only 10 bytes and {Size, 10} none.
  const Read reads[] = {
      {0, 1},      {1, 65534},  {65535, 2},  {65537, 10},      {10, 100},     {65530, 70000},
      {200000, 5}, {199999, 3}, {0, 131072}, {131071, 131073}, {299990, 100}, {Size - 1, 1},
      {Size, 10},  {12345, 1},  {12344, 1},  {100, 65536},     {100, 200000}, {Size - 65536, 65536},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(testing::Message() << "offset " << r.offset << ", count " << r.count);
    stream->setPosition(r.offset);
    Bytes buffer(r.count, 0xEE);
    const std::size_t got = stream->read(buffer.data(), buffer.size());
    // The min keeps the unsigned subtraction from wrapping around for an offset behind the end.
    const std::size_t available = Size - std::min<std::size_t>(Size, r.offset);
    ASSERT_EQ(got, std::min(r.count, available));
    // Runs over the whole buffer, not just the part delivered, so that a write behind the bytes
    // reported shows as well.
    for (std::size_t i = 0; i < r.count; ++i) {
      const std::uint8_t want = i < got ? expected[r.offset + i] : 0xEE;
      ASSERT_EQ(buffer[i], want) << "at byte " << i;
    }
    EXPECT_EQ(stream->position(), r.offset + static_cast<std::int64_t>(got));
  }
}

TEST_P(StreamContract, SequentialSmallReadsWalkTheWholeStream) {
  constexpr std::size_t Size = 150001;
  const Bytes expected = pattern(Size);
  auto stream = open(expected);
  Bytes collected;
  // The steps go 1, 4, 7 up to 997, then 3, 6 and so on, never 0 and never above 999. The pieces
  // thus meet the edges of the buffer at ever different places, and the first short read ends the
  // loop.
  for (std::size_t step = 1;; step = step % 997 + 3) {
    Bytes chunk(step);
    const std::size_t got = stream->read(chunk.data(), chunk.size());
    collected.insert(collected.end(), chunk.begin(), chunk.begin() + static_cast<long>(got));
    if (got < step) {
      break;
    }
  }
  EXPECT_EQ(collected, expected);
}

// Bytes taken from the buffer a stream lends, mixed with reads, seeks and
// position queries: every byte and every position as with reads alone.
TEST_P(StreamContract, BufferedTakesMixWithReadsSeeksAndPositions) {
  constexpr std::size_t Size = 700001;
  const Bytes expected = pattern(Size);
  auto stream = open(expected);
  std::int64_t position = 0;  // where the stream must stand
  std::uint32_t state = 12345;
  // A small generator with a fixed start, so that each run takes the same walk and a failing step
  // can be repeated. The low eight bits are dropped because they repeat after short periods in a
  // generator of this kind. The result lies in 0 to below - 1.
  auto next = [&state](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % below;
  };
  std::size_t taken = 0;
  for (int step = 0; step < 20000; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step << ", position " << position);
    // Out of 100 steps about 80 are small reads, 10 large ones, 5 ask for the position, 3 seek
    // forward and 2 go anywhere.
    const std::uint32_t what = next(100);
    if (what < 80) {
      // The small reads of the records: 1 to 40 bytes, by the buffer or not.
      const std::size_t count = 1 + next(40);
      Bytes buffer(count, 0xEE);
      std::size_t got = count;
      // A take is all or nothing: true means that all count bytes were delivered. After false the
      // plain read must find the position unmoved, or the comparison below fails.
      if (stream->takeBuffered(buffer.data(), count)) {
        ++taken;
      } else {
        got = stream->read(buffer.data(), count);
      }
      const std::size_t available = Size - std::min<std::size_t>(Size, position);
      ASSERT_EQ(got, std::min(count, available));
      for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(buffer[i], i < got ? expected[position + i] : 0xEE) << "at byte " << i;
      }
      position += static_cast<std::int64_t>(got);
    } else if (what < 90) {
      // From 0 to 69999 bytes, so that empty reads and reads larger than the 64 KiB buffer both
      // occur.
      const std::size_t count = next(70000);
      Bytes buffer(count);
      const std::size_t got = stream->read(buffer.data(), count);
      ASSERT_EQ(got, std::min(count, Size - std::min<std::size_t>(Size, position)));
      ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<long>(got),
                             expected.begin() + position));
      position += static_cast<std::int64_t>(got);
    } else if (what < 95) {
      // Also a probe for the steps that follow: asking must not disturb what is buffered.
      ASSERT_EQ(stream->position(), position);
    } else {
      // Forward most of the time, so that the walk reaches the end.
      position = what < 98 ? std::min<std::int64_t>(position + next(5000), Size)
                           : static_cast<std::int64_t>(next(Size));
      stream->setPosition(position);
    }
  }
  EXPECT_EQ(stream->position(), position);
  EXPECT_EQ(stream->size(), static_cast<std::int64_t>(Size));
  // The name is a plain char pointer, so one side has to be a std::string for the text to be
  // compared. "MemoryStreamReadOnce" does not match and belongs to the kinds that lend.
  if (GetParam().name == std::string("MemoryStream")) {
    // Lends nothing, so that a stream derived from it sees every read.
    EXPECT_EQ(taken, 0u);
  } else {
    EXPECT_GT(taken, 1000u);  // the buffered way was taken
  }
}

// The names become part of the test names, so they must be unique and consist of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Streams, StreamContract, ::testing::ValuesIn(Kinds),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(MemoryStream, WritePastTheEndFillsTheGapWithZeros) {
  MemoryStream stream(Bytes{1, 2});
  stream.setPosition(5);
  // With 2 bytes present and the position at 5, bytes 2 to 4 become zeros and the size grows to 6.
  // Only the write does this; the seek alone changes nothing.
  stream.writeUInt8(9);
  EXPECT_EQ(stream.bytes(), (Bytes{1, 2, 0, 0, 0, 9}));
  EXPECT_EQ(stream.position(), 6);

  stream.setPosition(1);
  const std::uint8_t patch[] = {7, 8};
  EXPECT_EQ(stream.write(patch, sizeof patch), 2u);
  EXPECT_EQ(stream.bytes(), (Bytes{1, 7, 8, 0, 0, 9})) << "overwriting must not grow";
  EXPECT_EQ(stream.position(), 3);
}

TEST(MemoryStream, WritesValuesLittleEndian) {
  MemoryStream stream;
  stream.writeInt32LE(-2);
  stream.writeUInt32LE(0x01020304);
  stream.writeUInt16LE(0x1234);
  stream.writeUInt8(0xAB);
  EXPECT_EQ(stream.takeBytes(),
            (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x34, 0x12, 0xAB}));
}

TEST(MemoryStream, SetSizeCutsOrExtendsAndKeepsThePositionInside) {
  MemoryStream stream(Bytes{1, 2, 3, 4, 5});
  stream.setPosition(4);
  // Position 4 would lie behind the new end and is drawn back to 2. The extension below leaves it
  // there instead of moving it to the new end.
  stream.setSize(2);
  EXPECT_EQ(stream.bytes(), (Bytes{1, 2}));
  EXPECT_EQ(stream.position(), 2);

  stream.setSize(4);
  EXPECT_EQ(stream.bytes(), (Bytes{1, 2, 0, 0}));
  EXPECT_EQ(stream.position(), 2);

  expectRaises<EStreamError>([&] { stream.setSize(-1); },
                             "Die Position -1 liegt vor dem Anfang der Daten.");
  EXPECT_EQ(stream.bytes(), (Bytes{1, 2, 0, 0}));
}

TEST(MemoryStream, AWriteThatCannotFitIsRefusedWithoutChange) {
  MemoryStream stream(Bytes{1});
  stream.seek(std::numeric_limits<std::int64_t>::max(), SeekOrigin::Begin);
  // The sum would overflow 64 bits, so the position stops at the largest value instead of wrapping
  // to a negative one.
  EXPECT_EQ(stream.seek(10, SeekOrigin::Current), std::numeric_limits<std::int64_t>::max());
  // Even one byte would end behind the largest position. The refusal must come before the gap is
  // filled, as the unchanged contents show.
  expectRaises<EWriteError>([&] { stream.writeUInt8(1); }, "Stream-Schreibfehler");
  EXPECT_EQ(stream.bytes(), Bytes{1});
}

// A stream read once gives the memory behind its reading back as it goes:
// every byte is read as it was, and nothing behind the part handed back can
// be reached again.
TEST(MemoryStream, AStreamReadOnceGivesBackWhatItHasRead) {
  constexpr std::size_t Size = std::size_t{20} << 20;
  Bytes bytes(Size);
  for (std::size_t i = 0; i < Size; ++i) {
    // The values run from 1 to 251 and are never 0, so any zero found later is memory handed back.
    bytes[i] = static_cast<std::uint8_t>(i % 251 + 1);
  }
  MemoryStream stream(std::move(bytes));
  stream.giveBackWhatIsRead();
  // Small pieces, through the buffer the stream lends where it holds them.
  std::vector<std::uint8_t> piece(1000);
  std::size_t done = 0;
  bool same = true;
  for (;;) {
    std::size_t got = piece.size();
    if (!stream.takeBuffered(piece.data(), piece.size())) {
      got = stream.read(piece.data(), piece.size());
    }
    if (got == 0) {
      break;
    }
    // 12000 KiB are 12288000 bytes, a multiple of the 1000-byte piece, so done hits the value
    // exactly. With another piece size this check could be skipped without notice.
    if (done == std::size_t{12000} << 10) {
      // Handed back already while the reading goes on.
      const Bytes& read = stream.bytes();
      EXPECT_EQ(std::count(read.begin() + (2 << 20), read.begin() + (4 << 20), 0), 2 << 20);
    }
    for (std::size_t i = 0; i < got; ++i) {
      // Gathered in one flag, as an expectation for each of some 20 million bytes would be slow.
      same = same && piece[i] == static_cast<std::uint8_t>((done + i) % 251 + 1);
    }
    done += got;
  }
  EXPECT_EQ(done, Size);
  EXPECT_TRUE(same);
  // The memory of the first megabytes is gone (it reads as zeros now).
  const Bytes& left = stream.bytes();
  EXPECT_EQ(std::count(left.begin() + (4 << 20), left.begin() + (6 << 20), 0), 2 << 20);
  expectRaises<EStreamError>([&] { stream.seek(0, SeekOrigin::Begin); },
                             "Die Position 0 ist schon gelesen und freigegeben.");
  // Cutting the stream to 10 bytes would put its end, and with it the position, into the part
  // handed back, so it is refused like the seek.
  expectRaises<EStreamError>([&] { stream.setSize(10); },
                             "Die Position 10 ist schon gelesen und freigegeben.");
  EXPECT_EQ(stream.position(), static_cast<std::int64_t>(Size));
  // The last byte can still be reached after the whole stream was read: what is handed back stays
  // behind the reading and does not extend up to it.
  EXPECT_EQ(stream.seek(-1, SeekOrigin::End), static_cast<std::int64_t>(Size) - 1);
  std::uint8_t last = 0;
  EXPECT_EQ(stream.read(&last, 1), 1u);
  EXPECT_EQ(last, static_cast<std::uint8_t>((Size - 1) % 251 + 1));
}

// A stream that takes only half of every write.
class HalfTakingStream : public MemoryStream {
 public:
  std::size_t write(const void* buffer, std::size_t count) override {
    // Of 4 bytes it takes 2, and of a single byte 1 / 2 = 0, so any write that is not empty comes
    // up short.
    return MemoryStream::write(buffer, count / 2);
  }
};

TEST(TStream, WriteBufferRaisesWhenAWriteComesUpShort) {
  HalfTakingStream stream;
  const std::uint8_t bytes[] = {1, 2, 3, 4};
  expectRaises<EWriteError>([&] { stream.writeBuffer(bytes, sizeof bytes); },
                            "Stream-Schreibfehler");
  expectRaises<EWriteError>([&] { stream.writeUInt8(1); }, "Stream-Schreibfehler");
  // Half of nothing is still nothing: 0 bytes asked and 0 taken is no short write.
  EXPECT_NO_THROW(stream.writeBuffer(bytes, 0));
}

}  // namespace
}  // namespace kestrion::foundation
