#pragma once
// What every benchmark shares: the largest saved game of the fixture builder,
// made once per program in memory, its hex text, a loaded document, and user
// services that answer nothing.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "foundation/byte_stream.h"
#include "foundation/user_services.h"
#include "savegame/document.h"

namespace kestrion::bench {

/// Message box, beeper and version choice that do nothing.
class SilentServices : public foundation::IMessageBox,
                       public foundation::IBeeper,
                       public foundation::IVersionChooser {
 public:
  void ShowMessage(const std::string& /*text*/) override {}
  void Beep() override {}
  std::optional<std::int32_t> ChooseVersion() override { return std::nullopt; }
  foundation::UserServices services() { return {*this, *this, *this}; }
};

SilentServices& silentServices();

/// The bytes of the largest saved game (made on first use).
const foundation::Bytes& largestGame();
/// Its annotated hex text, as "tohex" writes it (made on first use).
const std::string& largestHexText();
/// A folder for the benchmark's files, removed at exit.
const std::filesystem::path& benchFolder();
/// The largest game as a file in benchFolder().
const std::filesystem::path& largestGameFile();
/// The largest game as a hex text file in benchFolder().
const std::filesystem::path& largestHexFile();

/// Reads the largest game into a new document (raises on failure).
std::unique_ptr<savegame::TLoM> loadLargest(foundation::IProgress* progress = nullptr);

/// A stream that takes every byte and keeps none, for timing writers alone.
class NullStream : public foundation::TStream {
 public:
  std::size_t read(void* buffer, std::size_t count) override;
  std::size_t write(const void* buffer, std::size_t count) override;
  std::int64_t seek(std::int64_t offset, foundation::SeekOrigin origin) override;
  void setSize(std::int64_t size) override;

  std::int64_t written() const { return written_; }

 private:
  std::int64_t written_ = 0;
};

}  // namespace kestrion::bench
