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

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "foundation/language.h"
#include "foundation/large_memory.h"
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
// How much of a large file is looked at to tell a saved game from hex text.
constexpr std::size_t FormProbeSize = std::size_t{64} * 1024;

std::function<void(const std::filesystem::path&)>& afterReadHookSlot() {
  static std::function<void(const std::filesystem::path&)> hook;
  return hook;
}

// The first bytes of a file, at most count.
foundation::Bytes readHead(const std::filesystem::path& file, std::size_t count) {
  foundation::FileReader reader(file);
  foundation::Bytes head(count);
  head.resize(reader.read(head.data(), head.size()));
  return head;
}

// A saved game larger than the format allows is refused from its size, before
// anything is read: as named, or when its first bytes say it is one (hex text
// may be larger than the image it stands for).
void refuseOversizedSavedGame(const std::filesystem::path& file, FileForm form) {
  const foundation::FileStamp now = foundation::FileStamp::of(file);
  if (!now.exists || now.size <= MaxSavedGameSize || form == FileForm::HexText) {
    return;
  }
  if (form == FileForm::ByContent && !looksLikeSavedGame(readHead(file, FormProbeSize))) {
    return;
  }
  throw foundation::EReadError(foundation::tooLargeForSavedGameMessage(file));
}

// How an open went that read the file a piece at a time.
enum class PieceRead {
  Done,     // the open is done that way
  Whole,    // the file is to be read whole
  Changed,  // the file changed while it was read: the whole read is its retry
};

// Reads the whole file. One that changed while it was read (another size or
// time afterwards, or another file under its name) is read once more; if it
// changed again, it is refused rather than taken as a mix of two versions.
// After a piecewise read that saw a change, this read is the one more.
foundation::Bytes readUnchangedFile(const std::filesystem::path& file, foundation::FileStamp& stamp,
                                    PieceRead before) {
  for (int attempt = before == PieceRead::Changed ? 2 : 1;; ++attempt) {
    foundation::Bytes bytes = foundation::readWholeFile(file, stamp);
    if (const auto& hook = afterReadHookSlot()) {
      hook(file);
    }
    if (foundation::FileStamp::of(file).sameFileUnchanged(stamp)) {
      return bytes;
    }
    if (attempt == 2) {
      throw foundation::EReadError(foundation::changedWhileReadingMessage(file));
    }
  }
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

// The end of step 4: the document that read itself, or "Öffnen mißlungen"
// for a status (a record it refused, or Cancel), its objects freed first.
OpenedGame withDocument(OpenedGame opened, std::unique_ptr<TLoM> document, Status status,
                        const OpenOptions& options) {
  if (status != StatusOk) {
    tellStep(options, OpenStep::FreeingObjects);
    document.reset();
    using namespace foundation::literals;
    throw foundation::Exception("Öffnen mißlungen"_tr);
  }
  opened.document = std::move(document);
  return opened;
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
  if (options.beforeLoad) {
    options.beforeLoad(*document);
  }
  const Status status =
      loadCheckedImage(*document, std::move(decoded.image), opened.offsets, options.progress);
  return withDocument(std::move(opened), std::move(document), status, options);
}

// Steps 3 and 4 for a saved game read from file: the image gives the chunk
// offsets and goes; the objects are then read from the file itself, record by
// record, so that the whole file is not held in memory beside its objects (the
// second read comes from the system's cache). A file that is no longer the one
// first read (another size, time or file under its name) is refused, also when
// reading it failed.
//
// offsetsLater, given instead of offsetsFound, is still finding the offsets
// while the objects are read: the document asks it before it first uses its
// services or its offsets, and after the objects at the latest
// (TLoM::SetPending).
OpenedGame openFromFile(const std::filesystem::path& file, GameImage decoded,
                        foundation::UserServices services, const OpenOptions& options,
                        const ChunkOffsets* offsetsFound = nullptr,
                        const std::function<ChunkOffsets()>& offsetsLater = {}) {
  OpenedGame opened;
  if (offsetsFound != nullptr) {
    opened.offsets = *offsetsFound;
  } else if (!offsetsLater) {
    opened.offsets = checkSavedGame(decoded.image, file.native());
  }
  opened.fromHex = false;
  opened.stamp = decoded.stamp;
  foundation::Bytes().swap(decoded.image);
  tellStep(options, OpenStep::CreatingObjects);
  auto document = std::make_unique<TLoM>(services);
  if (options.beforeLoad) {
    options.beforeLoad(*document);
  }
  if (offsetsLater) {
    document->SetPending([&offsets = opened.offsets, &doc = *document, &offsetsLater] {
      offsets = offsetsLater();
      doc.SetOffsets(offsets);
    });
  }
  const auto refuseChanged = [&] {
    if (!foundation::FileStamp::of(file).sameFileUnchanged(opened.stamp)) {
      throw foundation::EReadError(foundation::changedWhileReadingMessage(file));
    }
  };
  Status status = StatusError;
  try {
    hexfile::TProgressFileStream stream(options.progress, file, hexfile::OpenMode::Read);
    refuseChanged();
    const foundation::HeapFaultAhead faultAhead;
    status = document->LoadFromStream(stream, opened.offsets);
    document->FinishPending();
  } catch (const foundation::Exception&) {
    refuseChanged();
    throw;
  }
  refuseChanged();
  return withDocument(std::move(opened), std::move(document), status, options);
}

// The file opened for a read in pieces, with its stamp before the read;
// nothing when it cannot be opened (the whole read then names the failure).
std::optional<foundation::FileDescriptor> openForPieces(const std::filesystem::path& file,
                                                        foundation::FileStamp& stamp) {
  try {
    foundation::FileDescriptor fd = foundation::openRegularFile(file);
    stamp = foundation::FileStamp::ofDescriptor(fd.get());
    return fd;
  } catch (const foundation::Exception&) {
    return std::nullopt;
  }
}

// After a read in pieces: Done while the file is the one read, else Changed.
PieceRead unchangedSince(const std::filesystem::path& file, const foundation::FileStamp& stamp) {
  if (const auto& hook = afterReadHookSlot()) {
    hook(file);
  }
  return foundation::FileStamp::of(file).sameFileUnchanged(stamp) ? PieceRead::Done
                                                                  : PieceRead::Changed;
}

// Steps 1 and 2 for a hex text converted while it is read, a piece at a time,
// so that the whole text is never held in memory. Nothing when the file is to
// be read whole: a saved game, the editor's hash of the bytes, and every text
// the piecewise conversion leaves alone (an error, whose place is found in the
// whole text; see HexFileToBinary) or that changed while it was read. The
// whole read then decides as it always has.
std::optional<GameImage> readHexTextInPieces(const std::filesystem::path& file,
                                             const OpenOptions& options, PieceRead& read) {
  read = PieceRead::Whole;
  if (options.hashContent || options.form == FileForm::SavedGame) {
    return std::nullopt;
  }
  GameImage decoded;
  const std::optional<foundation::FileDescriptor> fd = openForPieces(file, decoded.stamp);
  const std::int64_t size = decoded.stamp.size;
  if (!fd || size <= 0 ||
      static_cast<std::uint64_t>(size) > std::numeric_limits<std::size_t>::max()) {
    return std::nullopt;
  }
  const bool byContent = options.form == FileForm::ByContent;
  if (byContent) {
    // A saved game begins with its version tag; a zero byte anywhere else
    // tells one too (refuseZeroBytes below).
    std::uint8_t head[TagSize] = {};
    const std::int64_t got = foundation::readAt(fd->get(), head, sizeof head, 0);
    if (got < 0 ||
        (got == TagSize && std::memcmp(head, ChunkTable[ChunkVersion].Tag, TagSize) == 0)) {
      return std::nullopt;
    }
    tellForm(options, true);
  }
  decoded.fromHex = true;
  // The image: at most half the text.
  foundation::noteReadAllocation(static_cast<std::size_t>(size) / 2);
  const hexfile::HexFileOutcome outcome =
      hexfile::HexFileToBinary(fd->get(), static_cast<std::size_t>(size), OpenDelimiter,
                               CloseDelimiter, byContent, decoded.image, options.progress);
  if (outcome == hexfile::HexFileOutcome::Cancelled) {
    throw hexfile::EHexConvertException(StatusCancelled, 0, {});
  }
  if (outcome != hexfile::HexFileOutcome::Converted) {
    return std::nullopt;
  }
  read = unchangedSince(file, decoded.stamp);
  if (read != PieceRead::Done) {
    return std::nullopt;
  }
  tellStep(options, OpenStep::Analysing);
  return decoded;
}

// Joins a thread on every way out of a scope.
class JoinOnExit {
 public:
  explicit JoinOnExit(std::thread& thread) : thread_(thread) {}
  ~JoinOnExit() {
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  JoinOnExit(const JoinOnExit&) = delete;
  JoinOnExit& operator=(const JoinOnExit&) = delete;

 private:
  std::thread& thread_;
};

// Raised by the search of openWhileChunksAreFound when it found no saved
// game: the objects read so far go.
struct NoChunksFound {};

// The open of openSavedGameInPieces, with the chunks looked for on a second
// thread while the objects are read, for an open that tells no steps and
// shows no progress. The reading checks every tag where it stands and needs
// the offsets only for the size of the game chunk; the document waits for the
// search before it first uses the offsets or its services, so that a file that
// turns out no saved game has asked and shown nothing. Such a file (also one
// without the three tags at their fixed places, looked at first), a search
// whose read failed and a file that changed go to the whole read as below;
// what the objects' reading raised (memory running out too) counts only when
// the search found the chunks in the file as it was.
std::optional<OpenedGame> openWhileChunksAreFound(const std::filesystem::path& file,
                                                  GameImage decoded, foundation::FileDescriptor fd,
                                                  foundation::UserServices services,
                                                  const OpenOptions& options, PieceRead& read) {
  const std::int64_t size = decoded.stamp.size;
  if (!FixedChunksInOpenFile(fd.get(), size)) {
    return std::nullopt;
  }
  const foundation::FileStamp stamp = decoded.stamp;
  ChunkOffsets offsets{};
  bool readFailed = false;
  std::int32_t located = -1;
  const auto search = [&] {
    located = LocateChunksInOpenFile(fd.get(), size, offsets, readFailed);
  };
  std::thread searching;
  try {
    searching = std::thread(search);
  } catch (const std::system_error&) {
    search();  // no thread to be had
  }
  const JoinOnExit joinSearch(searching);
  const auto found = [&] {
    if (searching.joinable()) {
      searching.join();
    }
    return located == 0 && !readFailed;
  };
  std::optional<OpenedGame> opened;
  std::exception_ptr failure;
  try {
    // The objects take at least the file's size.
    foundation::noteReadAllocation(static_cast<std::size_t>(size));
    opened = openFromFile(file, std::move(decoded), services, options, nullptr, [&] {
      if (!found()) {
        throw NoChunksFound{};
      }
      return offsets;
    });
  } catch (const NoChunksFound&) {
    return std::nullopt;
  } catch (const foundation::Exception&) {
    failure = std::current_exception();
  } catch (const std::bad_alloc&) {
    failure = std::current_exception();
  }
  if (!found()) {
    return std::nullopt;
  }
  read = unchangedSince(file, stamp);
  if (read != PieceRead::Done) {
    return std::nullopt;
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  return opened;
}

// An open of a saved game whose chunks are found while the file is read a
// piece at a time (LocateChunksInOpenFile), so that the file is never held in
// memory: its objects are then read from the file as ever. Nothing when the
// file is to be read whole: hex text, the editor's hash of the bytes, a file
// whose chunks are not found (the whole read tells why, naming a save of the
// Special Edition), a read that failed, a file that changed meanwhile.
std::optional<OpenedGame> openSavedGameInPieces(const std::filesystem::path& file,
                                                foundation::UserServices services,
                                                const OpenOptions& options, PieceRead& read) {
  read = PieceRead::Whole;
  if (options.hashContent || options.form == FileForm::HexText) {
    return std::nullopt;
  }
  GameImage decoded;
  std::optional<foundation::FileDescriptor> fd = openForPieces(file, decoded.stamp);
  if (!fd || decoded.stamp.size > MaxSavedGameSize) {
    return std::nullopt;
  }
  if (options.observer == nullptr && options.progress == nullptr) {
    return openWhileChunksAreFound(file, std::move(decoded), std::move(*fd), services, options,
                                   read);
  }
  ChunkOffsets offsets{};
  bool readFailed = false;
  if (LocateChunksInOpenFile(fd->get(), decoded.stamp.size, offsets, readFailed) != 0) {
    return std::nullopt;
  }
  fd.reset();
  read = unchangedSince(file, decoded.stamp);
  if (read != PieceRead::Done) {
    return std::nullopt;
  }
  tellForm(options, false);
  // The objects take at least the file's size.
  foundation::noteReadAllocation(static_cast<std::size_t>(decoded.stamp.size));
  return openFromFile(file, std::move(decoded), services, options, &offsets);
}

// Steps 1 and 2 of an open.
GameImage readImage(const std::filesystem::path& file, const OpenOptions& options,
                    PieceRead before = PieceRead::Whole) {
  const bool formNamed = options.form != FileForm::ByContent;
  if (formNamed) {
    tellForm(options, options.form == FileForm::HexText);
  }
  refuseOversizedSavedGame(file, options.form);
  if (before == PieceRead::Whole) {
    if (std::optional<GameImage> converted = readHexTextInPieces(file, options, before)) {
      return std::move(*converted);
    }
  }
  foundation::FileStamp stamp;
  foundation::Bytes bytes = readUnchangedFile(file, stamp, before);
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

using StreamHolder = std::unique_ptr<hexfile::TProgressFileStream>;

// A backup name that could not exist cost the save nothing but that backup;
// the user hears of it.
void tellSkippedBackup(const hexfile::TProgressFileStream& stream, const SaveOptions& options) {
  const std::filesystem::path skipped = stream.backupSkipped();
  if (!skipped.empty() && options.messages != nullptr) {
    options.messages->ShowMessage(foundation::backupImpossibleMessage(skipped));
  }
}

// The course of a save: write makes the stream, writes the document into it
// and returns the status; a written stream is committed. On any failure the
// file under the name stays as it was (an uncommitted stream removes its
// temporary file) and the document's Modified is what it was before.
template <class Write>
Status saveThrough(TLoM& document, const std::filesystem::path& file, const SaveOptions& options,
                   Write&& write) {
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
      stream->commit();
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

GameImage readGameImage(const std::filesystem::path& file, const OpenOptions& options) {
  return reportingMemory(file, [&] { return readImage(file, options); });
}

GameImage decodeGameImage(foundation::Bytes bytes, const OpenOptions& options) {
  const bool hexText = isHexText(options.form, bytes);
  tellForm(options, hexText);
  return decodeKnown(std::move(bytes), hexText, options);
}

Status loadCheckedImage(TLoM& document, foundation::Bytes image, const ChunkOffsets& offsets,
                        foundation::IProgress* progress) {
  // A hex text is read from its converted image, as the hex file stream does.
  // The image is read once, and the objects reuse its memory as it goes.
  auto bytes = std::make_unique<foundation::MemoryStream>(std::move(image));
  bytes->giveBackWhatIsRead();
  hexfile::TProgressFileStream stream(progress, std::move(bytes));
  const foundation::HeapFaultAhead faultAhead;
  return document.LoadFromStream(stream, offsets);
}

OpenedGame openSavedGame(const std::filesystem::path& file, foundation::UserServices services,
                         const OpenOptions& options) {
  return reportingMemory(file, [&] {
    PieceRead read = PieceRead::Whole;
    if (std::optional<OpenedGame> opened = openSavedGameInPieces(file, services, options, read)) {
      return std::move(*opened);
    }
    GameImage decoded = readImage(file, options, read);
    if (decoded.fromHex) {
      return openImage(std::move(decoded), file.native(), services, options);
    }
    return openFromFile(file, std::move(decoded), services, options);
  });
}

OpenedGame openSavedGameBytes(foundation::Bytes bytes, std::string_view name,
                              foundation::UserServices services, const OpenOptions& options) {
  return reportingMemory(std::filesystem::path(name), [&] {
    return openImage(decodeGameImage(std::move(bytes), options), name, services, options);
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
  std::shared_ptr<LoadTracker> tracker;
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
  writer_->tracker->Abandon();
  if (writer_->thread.joinable()) {
    writer_->thread.join();
  }
  // An uncommitted writer removes its temporary file when it goes.
  writer_.reset();
}

void SaveBehind::Follow(TLoM& document) {
  stopWriter();
  // Progress is the caller's thread's to report, and hex text has no
  // writing behind the reading: Finish saves those the usual way.
  if (options_.asHex || options_.progress != nullptr) {
    return;
  }
  auto writer = std::make_unique<Writer>();
  writer->document = &document;
  writer->tracker = std::make_shared<LoadTracker>();
  Writer& w = *writer;
  const std::filesystem::path& file = file_;
  const int backups = options_.backups;
  try {
    w.thread = std::thread([&w, &file, backups] {
      foundation::LowerThisThreadsPriority();
      try {
        w.stream = std::make_unique<hexfile::TProgressFileStream>(nullptr, file,
                                                                  hexfile::OpenMode::Create);
        w.stream->setBackupCount(backups);
        w.status = w.document->SaveBehindLoad(*w.stream, *w.tracker);
      } catch (...) {
        w.error = std::current_exception();
      }
      w.tracker->WriterLeft();
    });
  } catch (const std::system_error&) {
    return;  // no thread to be had: Finish saves the usual way
  }
  document.SetLoadTracker(w.tracker);
  writer_ = std::move(writer);
}

Status SaveBehind::Finish(TLoM& document) {
  Writer* const w = writer_.get();
  const bool followed = w != nullptr && w->document == &document &&
                        document.Tracker() == w->tracker.get() &&
                        w->tracker->ChunksRead() == ChunkCount;
  document.SetLoadTracker(nullptr);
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
