#include "savegame/saved_game_file.h"

#include <cstring>
#include <string>
#include <utility>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "foundation/language.h"
#include "hexfile/file_streams.h"
#include "hexfile/hex_convert.h"
#include "savegame/document.h"

namespace kestrion::savegame {

namespace {

constexpr char OpenDelimiter = '(';
constexpr char CloseDelimiter = ')';

// UTF-8 like the name it carries (see ENotASavedGame).
std::string refusalText(std::string_view name, std::optional<std::int32_t> specialEdition) {
  using namespace foundation::literals;
  if (specialEdition) {
    return foundation::formatText(
        "%1 ist ein Spielstand der Special Edition (Version %2); diese Spielstände kann Kestrion "
        "nicht bearbeiten."_tr8,
        {name, std::to_string(*specialEdition)});
  }
  return foundation::formatText("%1 ist keine LoM-Datei."_tr8, {name});
}

// The form of bytes: the one the caller named, or the one their content tells.
bool isHexText(FileForm form, const foundation::Bytes& bytes) {
  return form == FileForm::ByContent ? !looksLikeSavedGame(bytes) : form == FileForm::HexText;
}

void tellForm(const OpenOptions& options, bool hexText) {
  if (options.observer != nullptr) {
    options.observer->FormKnown(hexText);
    options.observer->Step(hexText ? OpenStep::Converting : OpenStep::Analysing);
  }
}

void tellStep(const OpenOptions& options, OpenStep step) {
  if (options.observer != nullptr) {
    options.observer->Step(step);
  }
}

// Step 2 once the form is known and told.
GameImage decodeKnown(foundation::Bytes bytes, bool hexText, const OpenOptions& options) {
  GameImage decoded;
  decoded.fromHex = hexText;
  if (!hexText) {
    decoded.image = std::move(bytes);
    return decoded;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  decoded.image = hexfile::convertHexText(text, OpenDelimiter, CloseDelimiter, options.progress);
  tellStep(options, OpenStep::Analysing);
  return decoded;
}

// Steps 3 and 4.
OpenedGame openImage(GameImage decoded, std::string_view name, foundation::UserServices services,
                     const OpenOptions& options) {
  OpenedGame opened;
  opened.offsets = checkSavedGame(decoded.image, name);
  opened.fromHex = decoded.fromHex;
  opened.stamp = decoded.stamp;
  tellStep(options, OpenStep::CreatingObjects);
  auto document = std::make_unique<TLoM>(services);
  if (loadCheckedImage(*document, std::move(decoded.image), opened.offsets, options.progress) !=
      StatusOk) {
    tellStep(options, OpenStep::FreeingObjects);
    document.reset();
    using namespace foundation::literals;
    throw foundation::Exception("Öffnen mißlungen"_tr);
  }
  opened.document = std::move(document);
  return opened;
}

}  // namespace

bool looksLikeSavedGame(const foundation::Bytes& bytes) {
  const char* const versionTag = ChunkTable[ChunkVersion].Tag;
  if (bytes.size() >= TagSize && std::memcmp(bytes.data(), versionTag, TagSize) == 0) {
    return true;
  }
  // memchr: a byte loop took a tenth of converting a large hex text.
  return !bytes.empty() && std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
}

ENotASavedGame::ENotASavedGame(std::string_view name,
                               std::optional<std::int32_t> specialEditionVersion)
    : std::runtime_error(refusalText(name, specialEditionVersion)),
      specialEdition_(specialEditionVersion) {}

ChunkOffsets checkSavedGame(const foundation::Bytes& image, std::string_view name) {
  ChunkOffsets offsets{};
  if (LocateChunks(image, offsets) != 0) {
    throw ENotASavedGame(name, SpecialEditionVersion(image));
  }
  return offsets;
}

GameImage readGameImage(const std::filesystem::path& file, const OpenOptions& options) {
  const bool formNamed = options.form != FileForm::ByContent;
  if (formNamed) {
    tellForm(options, options.form == FileForm::HexText);
  }
  foundation::FileStamp stamp;
  foundation::Bytes bytes = foundation::readWholeFile(file, stamp);
  if (options.hashContent) {
    stamp.hash = foundation::ContentHash::of(bytes.data(), bytes.size());
  }
  const bool hexText = isHexText(options.form, bytes);
  if (!formNamed) {
    tellForm(options, hexText);
  }
  GameImage decoded = decodeKnown(std::move(bytes), hexText, options);
  decoded.stamp = stamp;
  return decoded;
}

GameImage decodeGameImage(foundation::Bytes bytes, const OpenOptions& options) {
  const bool hexText = isHexText(options.form, bytes);
  tellForm(options, hexText);
  return decodeKnown(std::move(bytes), hexText, options);
}

Status loadCheckedImage(TLoM& document, foundation::Bytes image, const ChunkOffsets& offsets,
                        foundation::IProgress* progress) {
  // A hex text is read from its converted image, as the hex file stream does.
  hexfile::TProgressFileStream stream(progress,
                                      std::make_unique<foundation::MemoryStream>(std::move(image)));
  return document.LoadFromStream(stream, offsets);
}

OpenedGame openSavedGame(const std::filesystem::path& file, foundation::UserServices services,
                         const OpenOptions& options) {
  return openImage(readGameImage(file, options), file.native(), services, options);
}

OpenedGame openSavedGameBytes(foundation::Bytes bytes, std::string_view name,
                              foundation::UserServices services, const OpenOptions& options) {
  return openImage(decodeGameImage(std::move(bytes), options), name, services, options);
}

Status saveSavedGame(TLoM& document, const std::filesystem::path& file,
                     const SaveOptions& options) {
  // The document clears its Modified once every chunk is written, before the
  // file is in place; a failure after that must not lose the mark.
  const bool wasModified = document.Modified();
  const auto restoreModified = [&] {
    if (wasModified && !document.Modified()) {
      document.SetModified(true);
    }
  };
  Status status = StatusError;
  try {
    // An uncommitted writer removes its temporary file when it goes.
    std::unique_ptr<hexfile::TProgressFileStream> stream;
    if (options.asHex) {
      auto hex = std::make_unique<hexfile::THexFileStream>(
          options.progress, file, hexfile::OpenMode::Create, OpenDelimiter, CloseDelimiter);
      hex->setBackupCount(options.backups);
      status = document.SaveAsHex(*hex);
      stream = std::move(hex);
    } else {
      stream = std::make_unique<hexfile::TProgressFileStream>(options.progress, file,
                                                              hexfile::OpenMode::Create);
      stream->setBackupCount(options.backups);
      status = document.SaveToStream(*stream);
    }
    if (status == StatusOk) {
      stream->commit();
    } else if (status != StatusCancelled && stream->keptError()) {
      std::rethrow_exception(stream->keptError());
    }
  } catch (...) {
    restoreModified();
    throw;
  }
  if (status != StatusOk) {
    restoreModified();
    return status;
  }
  if (!options.asHex) {
    // Undo goes back as far as the last open or save.
    document.ClearHistory();
  }
  return StatusOk;
}

}  // namespace kestrion::savegame
