#include "savegame/saved_game_file.h"

#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "foundation/byte_source.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "foundation/language.h"
#include "foundation/side_threads.h"
#include "foundation/thread_priority.h"
#include "hexfile/file_streams.h"
#include "hexfile/hex_convert.h"
#include "savegame/document.h"
#include "savegame/load_tracker.h"

namespace kestrion::savegame {

namespace {

constexpr char OpenDelimiter = '(';
constexpr char CloseDelimiter = ')';

// The chunk offsets of a saved game are signed 32-bit numbers: no saved game
// is larger than they reach.
constexpr std::int64_t MaxSavedGameSize = std::numeric_limits<std::int32_t>::max();
// How much of a file is looked at first: enough to tell a saved game from hex
// text by its content, and to tell a save of the Special Edition.
constexpr std::size_t HeadSize = std::size_t{64} * 1024;

std::function<void(const std::filesystem::path&)>& afterReadHookSlot() {
  static std::function<void(const std::filesystem::path&)> hook;
  return hook;
}

// Runs work; memory running out on the way becomes the program's own error,
// naming the file.
template <class Work>
auto reportingMemory(const std::filesystem::path& file, Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    throw foundation::EOutOfMemory(foundation::outOfMemoryMessage(file));
  }
}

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

void tellStep(const OpenOptions& options, OpenStep step) {
  if (options.observer != nullptr) {
    options.observer->Step(step);
  }
}

// The first bytes of the source, at most HeadSize.
foundation::Bytes headOf(foundation::ByteSource& source) {
  foundation::Bytes head(HeadSize);
  const std::int64_t got = source.readAt(head.data(), head.size(), 0);
  if (got < 0) {
    throw foundation::EReadError(foundation::cannotReadMessage(source.name()));
  }
  head.resize(static_cast<std::size_t>(got));
  return head;
}

// A source that was read: the hook for tests, then whether it is the same.
bool stillUnchanged(foundation::ByteSource& source) {
  if (const auto& hook = afterReadHookSlot()) {
    hook(source.name());
  }
  return source.unchanged();
}

[[noreturn]] void refuseChanged(const foundation::ByteSource& source) {
  throw foundation::EReadError(foundation::changedWhileReadingMessage(source.name()));
}

// A source read up to its chunk check (steps 1 to 3 of an open): the form,
// the offsets, and the image of a hex text; a saved game is read again for
// its objects.
struct CheckedSource {
  std::unique_ptr<foundation::ByteSource> source;
  bool fromHex = false;
  ChunkOffsets offsets{};
  foundation::Bytes image;
};

// Step 2 for a saved game: its chunks found as its bytes are read.
ChunkOffsets locateChunks(foundation::ByteSource& source, const foundation::Bytes& head) {
  if (source.size() > MaxSavedGameSize) {
    throw foundation::EReadError(foundation::tooLargeForSavedGameMessage(source.name()));
  }
  ChunkOffsets offsets{};
  bool readFailed = false;
  if (LocateChunksInSource(source, offsets, readFailed) != 0) {
    if (readFailed) {
      throw foundation::EReadError(foundation::cannotReadMessage(source.name()));
    }
    throw ENotASavedGame(source.name().native(), SpecialEditionVersion(head));
  }
  return offsets;
}

// Step 2 for a hex text: converted as it is read, or from the whole text
// where the pieces cannot do. A text by content that holds a zero byte is a
// saved game by content, and refused as no saved game.
foundation::Bytes convertText(foundation::ByteSource& source, bool byContent,
                              const OpenOptions& options) {
  // The image: at most half the text.
  foundation::noteReadAllocation(static_cast<std::size_t>(source.size() / 2));
  foundation::Bytes image;
  switch (hexfile::HexFileToBinary(source, OpenDelimiter, CloseDelimiter, byContent, image,
                                   options.progress)) {
    case hexfile::HexFileOutcome::Converted:
      return image;
    case hexfile::HexFileOutcome::Cancelled:
      throw hexfile::EHexConvertException(StatusCancelled, 0, {});
    case hexfile::HexFileOutcome::NeedsWholeText:
      break;
  }
  const foundation::Bytes text = source.readAll();
  if (byContent && looksLikeSavedGame(text)) {
    throw ENotASavedGame(source.name().native(), SpecialEditionVersion(text));
  }
  return hexfile::convertHexText(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), OpenDelimiter,
      CloseDelimiter, options.progress);
}

// Steps 1 to 3: the form, the chunks of a saved game or the image of a hex
// text, and a second read of a source whose bytes changed meanwhile.
CheckedSource checkSource(const std::function<std::unique_ptr<foundation::ByteSource>()>& open,
                          const OpenOptions& options) {
  const bool formNamed = options.form != FileForm::ByContent;
  if (formNamed && options.observer != nullptr) {
    const bool hexText = options.form == FileForm::HexText;
    options.observer->FormKnown(hexText);
    options.observer->Step(hexText ? OpenStep::Converting : OpenStep::Analysing);
  }
  for (int attempt = 1;; ++attempt) {
    CheckedSource checked;
    checked.source = open();
    foundation::ByteSource& source = *checked.source;
    const foundation::Bytes head = headOf(source);
    checked.fromHex = formNamed ? options.form == FileForm::HexText : !looksLikeSavedGame(head);
    if (attempt == 1 && !formNamed && options.observer != nullptr) {
      options.observer->FormKnown(checked.fromHex);
      options.observer->Step(checked.fromHex ? OpenStep::Converting : OpenStep::Analysing);
    }
    if (checked.fromHex) {
      checked.image = convertText(source, !formNamed, options);
    } else {
      checked.offsets = locateChunks(source, head);
    }
    if (stillUnchanged(source)) {
      if (checked.fromHex) {
        tellStep(options, OpenStep::Analysing);
        checked.offsets = checkSavedGame(checked.image, source.name().native());
      }
      return checked;
    }
    if (attempt == 2) {
      refuseChanged(source);
    }
  }
}

// Abandons a load's tracker unless the load succeeded, so that a writer that
// follows the load leaves the document before the document goes.
class TrackerGuard {
 public:
  explicit TrackerGuard(LoadTracker* tracker) : tracker_(tracker) {}
  ~TrackerGuard() { abandon(); }
  TrackerGuard(const TrackerGuard&) = delete;
  TrackerGuard& operator=(const TrackerGuard&) = delete;

  void abandon() {
    if (tracker_ != nullptr) {
      tracker_->Abandon();
      tracker_ = nullptr;
    }
  }
  void done() { tracker_ = nullptr; }

 private:
  LoadTracker* tracker_;
};

// Step 4: the document reads the objects, from the source again (a saved
// game) or from the image (a hex text). A source that changed meanwhile is
// refused, also when its reading failed. The document that refused the bytes
// goes with "Öffnen mißlungen" (a record it refused, or Cancel).
OpenedGame loadObjects(CheckedSource checked, foundation::UserServices services,
                       const OpenOptions& options) {
  foundation::ByteSource& source = *checked.source;
  OpenedGame opened;
  opened.offsets = checked.offsets;
  opened.fromHex = checked.fromHex;
  tellStep(options, OpenStep::CreatingObjects);
  auto document = std::make_unique<TLoM>(services);
  LoadTracker* tracker =
      options.saveBehind != nullptr ? options.saveBehind->Follow(*document) : nullptr;
  TrackerGuard guard(tracker);
  std::unique_ptr<foundation::TStream> bytes;
  if (checked.fromHex) {
    bytes = std::make_unique<foundation::MemoryStream>(std::move(checked.image));
    static_cast<foundation::MemoryStream&>(*bytes).giveBackWhatIsRead();
  } else {
    bytes = source.takeStream();
  }
  if (!checked.fromHex) {
    // The objects take at least the file's size.
    foundation::noteReadAllocation(static_cast<std::size_t>(source.size()));
  }
  Status status = StatusError;
  try {
    hexfile::TProgressFileStream stream(options.progress, std::move(bytes));
    status = document->LoadFromStream(stream, opened.offsets, tracker);
  } catch (const foundation::Exception&) {
    if (!checked.fromHex && !source.unchanged()) {
      refuseChanged(source);
    }
    throw;
  }
  if (!checked.fromHex && !source.unchanged()) {
    refuseChanged(source);
  }
  if (status != StatusOk) {
    tellStep(options, OpenStep::FreeingObjects);
    guard.abandon();
    document.reset();
    using namespace foundation::literals;
    throw foundation::Exception("Öffnen mißlungen"_tr);
  }
  guard.done();
  opened.document = std::move(document);
  return opened;
}

// The whole open of a source.
OpenedGame openSource(const std::function<std::unique_ptr<foundation::ByteSource>()>& open,
                      foundation::UserServices services, const OpenOptions& options) {
  CheckedSource checked = checkSource(open, options);
  foundation::FileStamp stamp;
  if (auto* file = dynamic_cast<foundation::FileSource*>(checked.source.get())) {
    if (options.hashContent) {
      file->contentHash();
    }
    stamp = file->stamp();
  }
  OpenedGame opened = loadObjects(std::move(checked), services, options);
  opened.stamp = stamp;
  return opened;
}

using StreamHolder = std::unique_ptr<hexfile::TProgressFileStream>;

// A backup name that could not be used (too long, or no file under it) cost
// the save nothing but the backups from there on; the user hears of it.
void tellSkippedBackup(const hexfile::TProgressFileStream& stream, const SaveOptions& options) {
  const std::string notice = stream.backupNotice();
  if (!notice.empty() && options.messages != nullptr) {
    options.messages->ShowMessage(notice);
  }
}

// The course of a save: write makes the stream, writes the document into it
// and returns the status; a written stream is committed. On any failure the
// file under the name stays as it was (an uncommitted stream removes its
// temporary file) and the document's Modified is what it was before.
template <class Write>
[[nodiscard]] Status saveThrough(TLoM& document, const std::filesystem::path& file,
                                 const SaveOptions& options, Write&& write) {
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
    StreamHolder stream;
    status = write(stream);
    if (status == StatusOk) {
      try {
        stream->commit();
      } catch (const foundation::EWrittenNotSynced&) {
        // The new file is in place with its backups, but the save failed.
        tellSkippedBackup(*stream, options);
        throw;
      }
      tellSkippedBackup(*stream, options);
    } else if (status != StatusCancelled && stream && stream->keptError()) {
      std::rethrow_exception(stream->keptError());
    }
  } catch (const std::bad_alloc&) {
    restoreModified();
    throw foundation::EOutOfMemory(foundation::outOfMemoryMessage(file));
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

void setAfterReadHook(std::function<void(const std::filesystem::path&)> hook) {
  afterReadHookSlot() = std::move(hook);
}

ChunkOffsets checkSavedGameFile(const std::filesystem::path& file, const OpenOptions& options) {
  return reportingMemory(file, [&] {
    return checkSource([&] { return std::make_unique<foundation::FileSource>(file); }, options)
        .offsets;
  });
}

OpenedGame openSavedGame(const std::filesystem::path& file, foundation::UserServices services,
                         const OpenOptions& options) {
  return reportingMemory(file, [&] {
    return openSource(
        [&] { return std::make_unique<foundation::FileSource>(file, options.hashContent); },
        services, options);
  });
}

OpenedGame openSavedGameBytes(foundation::Bytes bytes, std::string_view name,
                              foundation::UserServices services, const OpenOptions& options) {
  const std::filesystem::path file(name);
  return reportingMemory(file, [&] {
    return openSource(
        [&] { return std::make_unique<foundation::MemorySource>(std::move(bytes), file); },
        services, options);
  });
}

Status saveSavedGame(TLoM& document, const std::filesystem::path& file,
                     const SaveOptions& options) {
  return saveThrough(document, file, options, [&](StreamHolder& stream) {
    if (options.asHex) {
      auto hex = std::make_unique<hexfile::THexFileStream>(
          options.progress, file, hexfile::OpenMode::Create, OpenDelimiter, CloseDelimiter);
      hex->setBackupCount(options.backups);
      const Status status = document.SaveAsHex(*hex);
      stream = std::move(hex);
      return status;
    }
    stream = std::make_unique<hexfile::TProgressFileStream>(options.progress, file,
                                                            hexfile::OpenMode::Create);
    stream->setBackupCount(options.backups);
    return document.SaveToStream(*stream);
  });
}

// SaveBehind

struct SaveBehind::Writer {
  TLoM* document = nullptr;
  LoadTracker tracker;
  std::thread thread;
  // Made, written and left uncommitted by the thread.
  StreamHolder stream;
  Status status = StatusError;
  std::exception_ptr error;
};

SaveBehind::SaveBehind(std::filesystem::path file, SaveOptions options)
    : file_(std::move(file)), options_(options) {}

SaveBehind::~SaveBehind() {
  stopWriter();
}

void SaveBehind::stopWriter() {
  if (!writer_) {
    return;
  }
  writer_->tracker.Abandon();
  if (writer_->thread.joinable()) {
    writer_->thread.join();
  }
  // An uncommitted writer removes its temporary file when it goes.
  writer_.reset();
}

LoadTracker* SaveBehind::Follow(TLoM& document) {
  stopWriter();
  // Progress is the caller's thread's to report, and hex text has no
  // writing behind the reading: Finish saves those the usual way.
  if (options_.asHex || options_.progress != nullptr) {
    return nullptr;
  }
  auto writer = std::make_unique<Writer>();
  writer->document = &document;
  Writer& w = *writer;
  const std::filesystem::path& file = file_;
  const int backups = options_.backups;
  w.thread = foundation::StartSideThread([&w, &file, backups] {
    foundation::LowerThisThreadsPriority();
    try {
      w.stream =
          std::make_unique<hexfile::TProgressFileStream>(nullptr, file, hexfile::OpenMode::Create);
      w.stream->setBackupCount(backups);
      w.status = w.document->SaveBehindLoad(*w.stream, w.tracker);
    } catch (...) {
      w.error = std::current_exception();
    }
    w.tracker.WriterLeft();
  });
  if (!w.thread.joinable()) {
    return nullptr;  // no thread to be had: Finish saves the usual way
  }
  writer_ = std::move(writer);
  return &w.tracker;
}

Status SaveBehind::Finish(TLoM& document) {
  Writer* const w = writer_.get();
  // The writer wrote the document as it was read: an edit since then (a step
  // to undo) is saved the usual way.
  const bool followed = w != nullptr && w->document == &document &&
                        w->tracker.ChunksRead() == ChunkCount && !document.CanUndo();
  if (followed) {
    // The document read everything, so the writer ends by itself.
    w->thread.join();
    if (w->status == StatusOk && !w->error) {
      return saveThrough(document, file_, options_, [&](StreamHolder& stream) {
        stream = std::move(w->stream);
        // What SaveToStream does once every chunk is written.
        document.SetModified(false);
        return StatusOk;
      });
    }
  }
  // Whatever kept the writer from a whole copy (a failed write too) is met
  // again by the usual save, which tells it as ever.
  stopWriter();
  return saveSavedGame(document, file_, options_);
}

}  // namespace kestrion::savegame
