#pragma once
// Helpers for the tests of actors, parties, places and the object list: a
// document with recording user services, the version it reads parties with,
// streams over composed bytes and hex exports into memory.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "fixture/saved_game.h"
#include "fixture/writer.h"
#include "foundation/byte_stream.h"
#include "hexfile/file_streams.h"
#include "savegame/document.h"
#include "savegame/fixed_chunks.h"
#include "support/test_support.h"

namespace kestrion::test {

/// A document whose effective version is set as if its version chunk had been
/// read, and whose messages and beeps are recorded.
struct TestDocument {
  explicit TestDocument(std::int32_t version = 93) : document(recorder.services()) {
    if (version != 0) {
      setVersion(version);
    }
  }

  void setVersion(std::int32_t version) {
    foundation::MemoryStream record(fixture::Bytes{});
    record.writeInt32LE(version);
    record.setPosition(0);
    recorder.versionChoice = version;
    document.Ver().ReadFromStream(record);
  }

  RecordingServices recorder;
  savegame::TLoM document;
};

/// A memory stream over a copy of the bytes, positioned at the start.
inline foundation::MemoryStream streamOf(const fixture::Bytes& bytes) {
  return foundation::MemoryStream(foundation::Bytes(bytes.begin(), bytes.end()));
}

/// Hex export into memory.
class HexSink {
 public:
  HexSink() {
    auto sink = std::make_unique<foundation::MemoryStream>();
    sink_ = sink.get();
    hex_ = std::make_unique<hexfile::THexFileStream>(nullptr, std::move(sink));
  }
  hexfile::THexFileStream& hex() { return *hex_; }
  /// The text written so far (Windows-1252).
  std::string text() const {
    const foundation::Bytes& bytes = sink_->bytes();
    return std::string(bytes.begin(), bytes.end());
  }
  /// The bytes that the hex digits of the text stand for.
  foundation::Bytes image() const {
    return hexfile::THexFileStream::FromText(nullptr, text())->GetImage();
  }

 private:
  foundation::MemoryStream* sink_ = nullptr;
  std::unique_ptr<hexfile::THexFileStream> hex_;
};

/// A sink that takes only its first `capacity` bytes, like a full disk.
class FullSink : public foundation::MemoryStream {
 public:
  explicit FullSink(std::size_t capacity) : capacity_(capacity) {}
  std::size_t write(const void* buffer, std::size_t count) override {
    const std::size_t taken = std::min(count, capacity_ - std::min(capacity_, bytes().size()));
    return MemoryStream::write(buffer, taken);
  }

 private:
  std::size_t capacity_;
};

}  // namespace kestrion::test
