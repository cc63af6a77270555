/*
 * Checks the streams that carry bytes as commented hex text or as plain binary, comparing exact
 * text and bytes in memory and in a temporary folder. On the way out, the writing operations
 * append digits, tabs and line breaks to the stream that the THexFileStream owns, and a refused
 * write comes back as a status. On the way in, FromText converts the text to an image while it
 * builds the stream, so text errors and a cancel surface there; reads, seeks and setSize then work
 * on that image.
 */
#include "hexfile/file_streams.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "hexfile/hex_convert.h"
#include "recording_progress.h"
#include "support/test_support.h"

namespace kestrion::hexfile {
namespace {

using namespace foundation::literals;

// A THexFileStream in write mode over a memory stream whose bytes the test reads.
struct HexWriter {
  HexWriter() {
    auto memory = std::make_unique<foundation::MemoryStream>();
    // Taken before the move, which leaves memory null. hex owns the stream from then on, so sink
    // is usable only while hex lives.
    sink = memory.get();
    hex = std::make_unique<THexFileStream>(nullptr, std::move(memory));
  }
  std::string text() const { return std::string(sink->bytes().begin(), sink->bytes().end()); }

  foundation::MemoryStream* sink = nullptr;
  std::unique_ptr<THexFileStream> hex;
};

// A stream that accepts nothing, as a full disk would.
class RefusingStream : public foundation::MemoryStream {
 public:
  // Throws whatever the count, zero included, so StatusOk over this stream means that no write was
  // attempted.
  std::size_t write(const void* /*buffer*/, std::size_t /*count*/) override {
    throw foundation::EWriteError("Die Datei x kann nicht geschrieben werden.");
  }
};

// Apart from WriteNewLines, the first argument is the number of leading tabs, where -1 counts as
// none, and the last the number of line breaks.
TEST(THexFileStream, WritingOperationsProduceTheirExactText) {
  const std::uint8_t bytes[] = {0x00, 0x01, 0xAB, 0xFF, 0x10, 0x20, 0x30, 0x40};
  struct Case {
    const char* name;
    std::function<Status(THexFileStream&)> write;
    std::string text;
  };
  // Multi-byte values come out low byte first: 0x1234 gives 3412. The array calls keep memory
  // order, count in bytes or in DWORDs, and put separator tabs only between elements. An empty
  // array still gets its indent and line breaks.
  const Case cases[] = {
      {"WriteText", [](THexFileStream& h) { return h.WriteText(2, "abc", 2); }, "\t\tabc\r\n\r\n"},
      {"WriteText negative indent", [](THexFileStream& h) { return h.WriteText(-1, "", 1); },
       "\r\n"},
      {"WriteNewLines", [](THexFileStream& h) { return h.WriteNewLines(3); }, "\r\n\r\n\r\n"},
      {"WriteComment tag", [](THexFileStream& h) { return h.WriteComment(0, "LS_VER_", 1); },
       "(LS_VER_) \r\n"},
      {"WriteComment abc", [](THexFileStream& h) { return h.WriteComment(2, "abc", 0); },
       "\t\t(abc) "},
      {"WriteByte", [](THexFileStream& h) { return h.WriteByte(1, 0xA5, 0); }, "\tA5"},
      {"WriteWord 0", [](THexFileStream& h) { return h.WriteWord(0, 0, 1); }, "0000\r\n"},
      {"WriteWord 0x1234", [](THexFileStream& h) { return h.WriteWord(0, 0x1234, 1); }, "3412\r\n"},
      {"WriteWord 1", [](THexFileStream& h) { return h.WriteWord(0, 1, 1); }, "0100\r\n"},
      {"WriteDWord", [](THexFileStream& h) { return h.WriteDWord(1, 5, 1); }, "\t05000000\r\n"},
      {"WriteDWord high", [](THexFileStream& h) { return h.WriteDWord(0, 0xDEADBEEF, 0); },
       "EFBEADDE"},
      {"WriteByteArray tag", [&](THexFileStream& h) { return h.WriteByteArray(0, bytes, 8, 0, 1); },
       "0001ABFF10203040\r\n"},
      {"WriteByteArray tabs",
       [&](THexFileStream& h) { return h.WriteByteArray(1, bytes, 3, 2, 1); },
       "\t00\t\t01\t\tAB\r\n"},
      {"WriteByteArray empty",
       [&](THexFileStream& h) { return h.WriteByteArray(2, bytes, 0, 1, 1); }, "\t\t\r\n"},
      {"WriteDWordArray", [&](THexFileStream& h) { return h.WriteDWordArray(0, bytes, 2, 1, 1); },
       "0001ABFF\t10203040\r\n"},
      {"WriteDWordArray empty",
       [&](THexFileStream& h) { return h.WriteDWordArray(1, bytes, 0, 1, 2); }, "\t\r\n\r\n"},
  };
  for (const Case& c : cases) {
    HexWriter writer;
    EXPECT_EQ(c.write(*writer.hex), StatusOk) << c.name;
    EXPECT_EQ(writer.text(), c.text) << c.name;
  }
}

// Left out, the last two arguments give groups of four bytes and eight groups to a line. A full
// group is followed by a tab, a partial last one is not.
TEST(THexFileStream, WriteBlockDumpsLinesOfGroups) {
  std::uint8_t bytes[32];
  for (int i = 0; i < 32; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i);
  }
  {
    HexWriter writer;
    EXPECT_EQ(writer.hex->WriteBlock(1, bytes, 10), StatusOk);
    EXPECT_EQ(writer.text(), "\t00010203\t04050607\t0809\r\n");
  }
  {
    HexWriter writer;
    // 32 bytes fill one line exactly, 8 groups of 4. The break behind a full line starts another,
    // so the text ends with a line holding only the indent.
    EXPECT_EQ(writer.hex->WriteBlock(1, bytes, 32), StatusOk);
    EXPECT_EQ(writer.text(),
              "\t00010203\t04050607\t08090A0B\t0C0D0E0F\t10111213\t14151617\t18191A1B\t"
              "1C1D1E1F\t\r\n\t\r\n");
  }
  {
    HexWriter writer;
    EXPECT_EQ(writer.hex->WriteBlock(2, bytes, 0), StatusOk);
    EXPECT_EQ(writer.text(), "\t\t\r\n");
  }
  {
    HexWriter writer;
    EXPECT_EQ(writer.hex->WriteBlock(0, bytes, 7, 2, 2), StatusOk);
    EXPECT_EQ(writer.text(), "0001\t0203\t\r\n0405\t06\r\n");
  }
}

// The stream raises EWriteError, which the writing operations must turn into StatusError: a caller
// learns of a full disk only from the returned status.
TEST(THexFileStream, ShortWriteGivesStatusError) {
  THexFileStream hex(nullptr, std::make_unique<RefusingStream>());
  const std::uint8_t bytes[4] = {};
  EXPECT_EQ(hex.WriteText(0, "x", 0), StatusError);
  EXPECT_EQ(hex.WriteNewLines(1), StatusError);
  EXPECT_EQ(hex.WriteDWord(0, 1, 1), StatusError);
  EXPECT_EQ(hex.WriteBlock(0, bytes, 4), StatusError);
  EXPECT_EQ(hex.WriteNewLines(0), StatusOk);  // nothing to write
}

TEST(THexFileStream, WrittenTextReadsBackAsTheSameBytes) {
  // Random records written with every byte-producing operation, between
  // comments, read back through the converter.
  std::mt19937 random(4711);
  for (int round = 0; round < 200; ++round) {
    HexWriter writer;
    foundation::Bytes expected;
    const int pieces = static_cast<int>(random() % 12);
    for (int piece = 0; piece < pieces; ++piece) {
      // Up to 69 bytes, so that WriteBlock meets empty pieces, pieces shorter than its line of 32
      // bytes and pieces spread over three lines.
      foundation::Bytes bytes(random() % 70);
      for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
      }
      const auto indent = static_cast<std::int32_t>(random() % 3);
      THexFileStream& hex = *writer.hex;
      // CommentSafe makes the inner delimiters square brackets, so the only ones in the text are
      // those that WriteComment adds.
      ASSERT_EQ(hex.WriteComment(indent, CommentSafe("Teil (x) ä"_ansi), 1), StatusOk);
      // Taken before the resize in case 2 and still right there, as the division rounds down: 70
      // bytes are cut to 68, and 70 / 4 is 17 DWORDs, again 68 bytes.
      const auto size = static_cast<std::int32_t>(bytes.size());
      switch (random() % 5) {
        case 0:
          ASSERT_EQ(hex.WriteBlock(indent, bytes.data(), size), StatusOk);
          break;
        case 1:
          ASSERT_EQ(hex.WriteByteArray(indent, bytes.data(), size, 1, 1), StatusOk);
          break;
        case 2:
          bytes.resize(bytes.size() / 4 * 4);
          ASSERT_EQ(hex.WriteDWordArray(indent, bytes.data(), size / 4, 2, 1), StatusOk);
          break;
        case 3: {
          bytes.resize(bytes.size() / 2 * 2);
          for (std::size_t i = 0; i < bytes.size(); i += 2) {
            // WriteWord puts the low byte first, so the earlier byte goes into the low half: 01
            // and AB make 0xAB01, written as 01AB.
            ASSERT_EQ(
                hex.WriteWord(indent, static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8), 0),
                StatusOk);
          }
          ASSERT_EQ(hex.WriteNewLines(1), StatusOk);
          break;
        }
        // No line break follows these bytes, so the next comment can start right behind a digit,
        // which the converter must accept.
        default:
          for (std::uint8_t b : bytes) {
            ASSERT_EQ(hex.WriteByte(0, b, 0), StatusOk);
          }
          break;
      }
      // Only behind the switch, since cases 2 and 3 may shorten bytes; taken earlier, expected
      // would hold bytes that were never written.
      expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    const auto reader = THexFileStream::FromText(nullptr, writer.text());
    EXPECT_EQ(reader->GetImage(), expected) << round;
  }
}

// Seeks count in bytes of the image, not in characters of the text: 4 back from the end of 6 is 2,
// one further is 3, and two bytes read there are 04 and 05.
TEST(THexFileStream, ReadModeServesTheImage) {
  const auto hex = THexFileStream::FromText(nullptr, "(tag) 01 02 03 04\r\n\t05 06");
  EXPECT_EQ(hex->Mode(), OpenMode::Read);
  EXPECT_EQ(hex->size(), 6);
  EXPECT_EQ(hex->seek(0, foundation::SeekOrigin::End), 6);
  EXPECT_EQ(hex->seek(-4, foundation::SeekOrigin::End), 2);
  EXPECT_EQ(hex->seek(1, foundation::SeekOrigin::Current), 3);
  std::uint8_t buffer[2] = {};
  EXPECT_EQ(hex->read(buffer, 2), 2U);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(buffer[1], 5);
  EXPECT_EQ(hex->position(), 5);
}

TEST(THexFileStream, ReadingPastTheImageEndDeliversWhatIsThere) {
  const auto hex = THexFileStream::FromText(nullptr, "0102");
  hex->seek(1, foundation::SeekOrigin::Begin);
  std::uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  // One byte lies behind offset 1, so the read returns 1 and leaves the rest of the buffer as it
  // was.
  EXPECT_EQ(hex->read(buffer, 4), 1U);
  EXPECT_EQ(buffer[0], 0x02);
  EXPECT_EQ(buffer[1], 0xAA);
  EXPECT_EQ(buffer[3], 0xAA);
  EXPECT_EQ(hex->position(), 5);  // moved by the count asked for
  EXPECT_EQ(hex->read(buffer, 4), 0U);
  hex->seek(100, foundation::SeekOrigin::Begin);
  EXPECT_EQ(hex->read(buffer, 4), 0U);
  EXPECT_EQ(hex->position(), 104);
  // The image has 2 bytes, so this would be place -1: it raises, and the position stays as it was.
  EXPECT_THROW(hex->seek(-3, foundation::SeekOrigin::End), foundation::EStreamError);
  EXPECT_EQ(hex->position(), 104);
}

TEST(THexFileStream, SetSizeKeepsTheFirstBytes) {
  const auto hex = THexFileStream::FromText(nullptr, "01020304");
  hex->setSize(2);
  EXPECT_EQ(hex->GetImage(), (foundation::Bytes{1, 2}));
  // Growing fills with zero: the 3 cut off by the first call does not come back.
  hex->setSize(3);
  EXPECT_EQ(hex->GetImage(), (foundation::Bytes{1, 2, 0}));
}

TEST(THexFileStream, ConversionErrorsRaiseTheirMessages) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"01 (offen", "Schließendes Kommentarzeichen fehlt"_ansi},
      {"01 2", "Zweite Hexziffer fehlt"},
      {"01 x2", "\"x\" ist keine Hexadezimalziffer"},
  };
  for (const Case& c : cases) {
    try {
      THexFileStream::FromText(nullptr, c.text);
      ADD_FAILURE() << c.text;
    } catch (const EHexConvertException& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(THexFileStream, CancelledConversionRaises) {
  std::string text;
  // The converter reports behind every 501st token, so 1000 bytes give a single report, and the
  // cancel takes effect there. With 500 or fewer there would be no report to cancel from.
  for (int i = 0; i < 1000; ++i) {
    text += "00 ";
  }
  test::RecordingProgress progress;
  progress.cancelFromReport = 1;
  try {
    THexFileStream::FromText(&progress, text);
    FAIL() << "cancel must raise";
  } catch (const EHexConvertException& error) {
    EXPECT_EQ(std::string(error.what()), "Abbruch durch Benutzer");
  }
}

// An image exists only in read mode; in write mode the call raises rather than handing out an
// empty one.
TEST(THexFileStream, GetImageInWriteModeRaises) {
  HexWriter writer;
  try {
    writer.hex->GetImage();
    FAIL() << "GetImage in write mode must raise";
  } catch (const foundation::Exception& error) {
    EXPECT_EQ(std::string(error.what()),
              "Der Zugriff auf das Binärimage ist nur bei Dateien möglich, die zum Lesen "
              "geöffnent wurden."_ansi);
  }
}

TEST(THexFileStream, FilesRoundTrip) {
  test::TempDir dir;
  const auto path = dir / "spiel.txt";
  test::RecordingProgress progress;
  {
    THexFileStream hex(&progress, path, OpenMode::Create);
    EXPECT_EQ(hex.ProgressForm(), &progress);
    EXPECT_EQ(ProgressOf(hex), &progress);
    EXPECT_EQ(hex.WriteComment(0, "LS_VER_", 1), StatusOk);
    EXPECT_EQ(hex.WriteDWord(1, 93, 1), StatusOk);
    // Committed inside the block, so that the writer is finished and gone before the file is read
    // back.
    hex.commit();
  }
  EXPECT_EQ(test::readFileText(path), "(LS_VER_) \r\n\t5D000000\r\n");
  THexFileStream reader(nullptr, path, OpenMode::Read);
  EXPECT_EQ(reader.GetImage(), (foundation::Bytes{0x5D, 0, 0, 0}));
  EXPECT_EQ(ProgressOf(reader), nullptr);
  std::int32_t value = 0;
  // Still reads 93 (0x5D) from the start, so GetImage has not moved the position.
  reader.readInt32LE(value);
  EXPECT_EQ(value, 93);
}

TEST(THexFileStream, MissingFileRaisesOpenError) {
  test::TempDir dir;
  EXPECT_THROW(THexFileStream(nullptr, dir / "fehlt.txt", OpenMode::Read), foundation::EFOpenError);
}

TEST(TProgressFileStream, BinaryFileRoundTrip) {
  test::TempDir dir;
  const auto path = dir / "spiel.sav";
  {
    TProgressFileStream stream(nullptr, path, OpenMode::Create);
    stream.writeInt32LE(0x01020304);
    stream.commit();
  }
  TProgressFileStream stream(nullptr, path, OpenMode::Read);
  // Four bytes for one int32: this stream stores the value itself, where the hex stream would
  // write eight digits.
  EXPECT_EQ(stream.size(), 4);
  std::int32_t value = 0;
  stream.readInt32LE(value);
  EXPECT_EQ(value, 0x01020304);
  // A stream of another kind carries no progress, and ProgressOf answers null for it.
  foundation::MemoryStream plain;
  EXPECT_EQ(ProgressOf(plain), nullptr);
}

// Each delimiter is replaced on its own, balanced or not, so the surplus closing one changes too.
// Other bytes, such as 0xFC, pass unchanged.
TEST(CommentSafe, ReplacesTheDelimiters) {
  EXPECT_EQ(CommentSafe("Burg (Nord))"), "Burg [Nord]]");
  EXPECT_EQ(CommentSafe("H\xFCtte"), "H\xFCtte");
}

}  // namespace
}  // namespace kestrion::hexfile
