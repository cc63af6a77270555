#pragma once
// Helpers for the tests of the document, the fixed chunks and the players:
// a document bound to recording user services, hex export into memory, and
// loading and saving whole files in memory.

#include <functional>
#include <memory>
#include <string>

#include "foundation/byte_stream.h"
#include "hexfile/file_streams.h"
#include "savegame/chunk_table.h"
#include "savegame/document.h"
#include "savegame/saved_game_file.h"
#include "support/test_support.h"

namespace kestrion::test {

/// A document with its recording services.
struct CoreDocument {
  RecordingServices services;
  savegame::TLoM document{services.services()};
};

/// The text that write produces on a hex stream in write mode.
inline std::string hexText(const std::function<void(hexfile::THexFileStream&)>& write) {
  auto sink = std::make_unique<foundation::MemoryStream>();
  foundation::MemoryStream* bytes = sink.get();
  hexfile::THexFileStream hex(nullptr, std::move(sink));
  write(hex);
  return std::string(bytes->bytes().begin(), bytes->bytes().end());
}

/// Runs the program's chunk check and loads the image into the document, as
/// the open does; the check must succeed (it raises a std::runtime_error
/// otherwise). Returns the status of LoadFromStream (raised errors pass
/// through).
inline Status loadImage(savegame::TLoM& document, const foundation::Bytes& image,
                        savegame::LoadTracker* tracker = nullptr) {
  const savegame::ChunkOffsets offsets = savegame::checkSavedGame(image, "image");
  hexfile::TProgressFileStream stream(nullptr, std::make_unique<foundation::MemoryStream>(image));
  return document.LoadFromStream(stream, offsets, tracker);
}

/// The document written as a saved game.
inline foundation::Bytes saveImage(savegame::TLoM& document, Status* status = nullptr) {
  foundation::MemoryStream stream;
  const Status result = document.SaveToStream(stream);
  if (status != nullptr) {
    *status = result;
  }
  return stream.bytes();
}

/// The document written as annotated hex text.
inline std::string saveHex(savegame::TLoM& document, Status* status = nullptr) {
  Status result = StatusOk;
  std::string text =
      hexText([&](hexfile::THexFileStream& hex) { result = document.SaveAsHex(hex); });
  if (status != nullptr) {
    *status = result;
  }
  return text;
}

/// The binary image of a hex text (the text must convert).
inline foundation::Bytes hexImage(const std::string& text) {
  return hexfile::THexFileStream::FromText(nullptr, text)->GetImage();
}

}  // namespace kestrion::test
