// The guard of the record classes: a stream error becomes StatusError, the
// first error stays with the stream, later operations do nothing, and errors
// that are no stream errors pass through.

#include "hexfile/stream_guard.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "hexfile/file_streams.h"
#include "support/test_support.h"

namespace kestrion::hexfile {
namespace {

// Accepts `room` bytes, then raises the error of a full disk, numbered so
// that the first can be told from the later ones.
class FillingStream : public foundation::MemoryStream {
 public:
  explicit FillingStream(std::size_t room) : room_(room) {}
  std::size_t write(const void* buffer, std::size_t count) override {
    if (bytes().size() + count > room_) {
      throw foundation::EWriteError("voll " + std::to_string(++failures_));
    }
    return MemoryStream::write(buffer, count);
  }
  std::size_t read(void* /*buffer*/, std::size_t /*count*/) override { throw std::bad_alloc(); }

 private:
  std::size_t room_;
  int failures_ = 0;
};

std::string keptMessage(const foundation::TStream& stream) {
  try {
    std::rethrow_exception(stream.keptError());
  } catch (const foundation::Exception& error) {
    return error.Message();
  }
}

TEST(GuardedStream, AFailureEndsTheSequenceAndTheFirstErrorIsKept) {
  FillingStream stream(6);
  EXPECT_FALSE(stream.keptError());
  GuardedStream out(stream);
  EXPECT_EQ(out.writeInt32LE(0x04030201), StatusOk);
  EXPECT_EQ(out.writeInt32LE(5), StatusError);   // 8 bytes do not fit into 6
  EXPECT_EQ(out.writeUInt16LE(6), StatusError);  // would fit, but the sequence has ended
  EXPECT_EQ(out.status(), StatusError);
  EXPECT_EQ(stream.bytes(), (foundation::Bytes{1, 2, 3, 4}));
  EXPECT_EQ(keptMessage(stream), "voll 1");

  // A second guard on the same stream fails anew; the first error stays kept.
  EXPECT_EQ(GuardedStream(stream).writeInt32LE(7), StatusError);
  EXPECT_EQ(keptMessage(stream), "voll 1");
}

// A stream that lends its buffer (the file reader) goes on refusing after a
// failure as well, though the bytes lie ready in its buffer.
TEST(GuardedStream, AFailureEndsTheSequenceAlsoWhereTheBufferHoldsTheBytes) {
  test::TempDir dir;
  test::writeFileBytes(dir / "daten.bin", foundation::Bytes{1, 0, 0, 0, 2, 0, 0, 0});
  TProgressFileStream stream(nullptr, dir / "daten.bin", OpenMode::Read);
  GuardedStream in(stream);
  std::int32_t value = 0;
  EXPECT_EQ(in.readInt32LE(value), StatusOk);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(in.writeInt32LE(3), StatusError);  // a reader refuses writing
  EXPECT_EQ(in.readInt32LE(value), StatusError);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(stream.position(), 4);
  EXPECT_EQ(GuardedStream(stream).readInt32LE(value), StatusOk);
  EXPECT_EQ(value, 2);
}

TEST(GuardedStream, ReadsPositionsAndSizes) {
  foundation::MemoryStream stream(foundation::Bytes{1, 0, 0, 0, 2, 0});
  GuardedStream in(stream);
  std::int32_t value = 0;
  std::uint16_t word = 0;
  std::int64_t position = -1;
  std::int64_t size = -1;
  EXPECT_EQ(in.readInt32LE(value), StatusOk);
  EXPECT_EQ(in.position(position), StatusOk);
  EXPECT_EQ(in.readUInt16LE(word), StatusOk);
  EXPECT_EQ(in.size(size), StatusOk);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(word, 2);
  EXPECT_EQ(position, 4);
  EXPECT_EQ(size, 6);
  // A short read is no error: what did not arrive stays as it was.
  word = 0xABCD;
  EXPECT_EQ(in.readUInt16LE(word), StatusOk);
  EXPECT_EQ(word, 0xABCD);
  EXPECT_FALSE(stream.keptError());
}

TEST(GuardedStream, ErrorsThatAreNoStreamErrorsPassThrough) {
  FillingStream stream(100);
  std::uint8_t byte = 0;
  EXPECT_THROW(GuardedStream(stream).read(&byte, 1), std::bad_alloc);
  EXPECT_FALSE(stream.keptError());
}

// The hex writer keeps the error of its file the same way, so that a failed
// export can name its cause too.
TEST(GuardedStream, TheHexWriterKeepsItsError) {
  auto sink = std::make_unique<FillingStream>(3);
  THexFileStream hex(nullptr, std::move(sink));
  EXPECT_EQ(hex.WriteDWord(0, 1, 1), StatusError);
  EXPECT_EQ(keptMessage(hex), "voll 1");
}

}  // namespace
}  // namespace kestrion::hexfile
