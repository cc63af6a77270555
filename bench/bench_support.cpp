/*
 * Builds the shared benchmark input through function-local statics that call one another: the hex
 * file needs the hex text, which needs a loaded document, which needs the game's bytes. The first
 * caller pays for that whole chain, so a benchmark should fetch its input before its timed loop.
 * An initializer that throws leaves its static unset, and the next call tries again. loadLargest
 * instead parses the bytes anew on each call and hands the document to the caller.
 */
#include "bench_support.h"

#include <unistd.h>
#include <cstdlib>
#include <stdexcept>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "hexfile/file_streams.h"
#include "savegame/chunk_table.h"

namespace kestrion::bench {

namespace {

// Removes the folder when the program ends.
struct FolderGuard {
  std::filesystem::path path;
  ~FolderGuard() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

SilentServices& silentServices() {
  static SilentServices services;
  return services;
}

const foundation::Bytes& largestGame() {
  static const foundation::Bytes bytes = fixture::write(fixture::largest()).bytes;
  return bytes;
}

const std::string& largestHexText() {
  static const std::string text = [] {
    auto document = loadLargest();
    auto sink = std::make_unique<foundation::MemoryStream>();
    // Taken before the move empties sink; the bytes are copied out below while hex still exists.
    auto* memory = sink.get();
    hexfile::THexFileStream hex(nullptr, std::move(sink), '(', ')');
    if (document->SaveAsHex(hex) != StatusOk) {
      throw std::runtime_error("SaveAsHex failed");
    }
    const foundation::Bytes& bytes = memory->bytes();
    return std::string(bytes.begin(), bytes.end());
  }();
  return text;
}

const std::filesystem::path& benchFolder() {
  static const FolderGuard guard = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kestrion-bench-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so pattern afterwards holds the real folder name.
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("no temporary folder");
    }
    // Returned as a temporary, this initializes guard directly; a separate copy's destructor would
    // delete the new folder.
    return FolderGuard{pattern};
  }();
  return guard.path;
}

const std::filesystem::path& largestGameFile() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path file = benchFolder() / "largest.sav";
    fixture::writeFile(file, largestGame());
    return file;
  }();
  return path;
}

const std::filesystem::path& largestHexFile() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path file = benchFolder() / "largest.txt";
    const std::string& text = largestHexText();
    fixture::writeFile(file, foundation::Bytes(text.begin(), text.end()));
    return file;
  }();
  return path;
}

std::unique_ptr<savegame::TLoM> loadLargest(foundation::IProgress* progress) {
  const foundation::Bytes& image = largestGame();
  savegame::ChunkOffsets offsets{};
  // Fills offsets, which LoadFromStream needs below; any result but 0 is a failure.
  if (savegame::LocateChunks(image, offsets) != 0) {
    throw std::runtime_error("the largest game is no saved game");
  }
  hexfile::TProgressFileStream stream(progress, std::make_unique<foundation::MemoryStream>(image));
  auto document = std::make_unique<savegame::TLoM>(silentServices().services());
  if (document->LoadFromStream(stream, offsets) != StatusOk) {
    throw std::runtime_error("LoadFromStream failed");
  }
  return document;
}

std::size_t NullStream::read(void* /*buffer*/, std::size_t /*count*/) {
  return 0;
}

std::size_t NullStream::write(const void* /*buffer*/, std::size_t count) {
  written_ += static_cast<std::int64_t>(count);
  return count;
}

std::int64_t NullStream::seek(std::int64_t offset, foundation::SeekOrigin origin) {
  if (origin == foundation::SeekOrigin::Begin) {
    written_ = offset;
  } else {
    // One number serves as position and end, so every origin but Begin counts from it: after 100
    // bytes, seeking by -20 gives 80, and written() then reports 80.
    written_ += offset;
  }
  return written_;
}

void NullStream::setSize(std::int64_t size) {
  written_ = size;
}

}  // namespace kestrion::bench
