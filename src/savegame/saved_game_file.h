#pragma once
// The one way a saved game comes into the program and goes out of it. The
// editor, kestrion-cli, the fuzz targets and the tests open and save through
// these functions; what the model has to tell or ask the user on the way goes
// through the user services and the progress interface, so the same road
// serves the window and the terminal.
//
// Opening (openSavedGame, openSavedGameBytes) takes one road per form, its
// bytes coming from a file or from memory (foundation::ByteSource):
//   1. The form: the caller names it (the editor's hex menu), or the content
//      tells (a saved game begins with its version tag; see
//      looksLikeSavedGame).
//   2. A saved game: its chunks are found while its bytes are read a piece at
//      a time (LocateChunksInSource); the chunk check and the check for a save
//      of the Special Edition refuse what the program cannot read
//      (ENotASavedGame). A hex text: it is converted into the binary image it
//      stands for while it is read a piece at a time (hexfile::HexFileToBinary;
//      comments in "(" and ")"); the whole text is read only where the pieces
//      cannot do (an error, whose place is found in the whole text), and the
//      image gets the chunk check.
//   3. A file that changed while it was read (size, time or identity) is read
//      once more; if it changed again, the open fails.
//   4. A new document reads the objects through a TProgressFileStream that
//      carries the progress interface: from the file a second time (its image
//      is never held in memory beside its objects), or from the image. The
//      document reports progress and notices Cancel; the version question goes
//      to the user services.
// The editor's check for changes on disk gets the hash of the file's bytes,
// computed as they are read (hashContent). The caller gets the document with
// the chunk offsets, the form it came in and the stamp, or the error to show.
//
// Saving (saveSavedGame) writes the document atomically as a saved game or as
// hex text (foundation::AtomicFileWriter: the file under the name is replaced
// only when everything is written and synced), keeps backups of the file it
// replaces when asked to, and commits. On any failure the file under the name
// stays as it was and the document's Modified is what it was before.
//
// A copy of one file into another (kestrion-cli save) need not wait for the
// whole read before it writes: a SaveBehind, given to the open, writes the
// binary form on a thread of its own while the document is still reading
// (each chunk once read, the places one by one), into a temporary file that
// only its Finish commits, once the open has returned the document.
//
// Ownership: an OpenedGame owns its document; everything else is borrowed for
// the duration of a call (the user services must outlive the document, as
// TLoM requires).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "foundation/byte_stream.h"
#include "foundation/file_stamp.h"
#include "foundation/status.h"
#include "foundation/user_services.h"
#include "savegame/chunk_table.h"

namespace kestrion::savegame {

class TLoM;
class LoadTracker;
class SaveBehind;

/// How the bytes of a file are taken.
enum class FileForm {
  SavedGame,  // the game's binary format
  HexText,    // annotated hex text
  ByContent,  // as looksLikeSavedGame tells
};

/// The content rule: bytes that start with "LS_VER_" and a NUL byte, or hold
/// any NUL byte, are a saved game; anything else is taken as hex text (which
/// never holds a NUL byte).
bool looksLikeSavedGame(const foundation::Bytes& bytes);

/// The refusal of a file that is no saved game this program can read: "NAME
/// ist keine LoM-Datei.", or for a save of the Special Edition "NAME ist ein
/// Spielstand der Special Edition (Version N); diese Spielstände kann Kestrion
/// nicht bearbeiten.". Unlike the model's own errors, whose texts are
/// Windows-1252, its text is UTF-8 with NAME exactly as the caller gave it, so
/// that every name shows as it was given.
class ENotASavedGame : public std::runtime_error {
 public:
  ENotASavedGame(std::string_view name, std::optional<std::int32_t> specialEditionVersion);
  /// The version of a save of the Special Edition; nothing for any other file.
  std::optional<std::int32_t> SpecialEditionVersion() const { return specialEdition_; }

 private:
  std::optional<std::int32_t> specialEdition_;
};

/// The chunk check and the check for the Special Edition on a binary image:
/// the positions of its eight chunks, or ENotASavedGame naming name.
ChunkOffsets checkSavedGame(const foundation::Bytes& image, std::string_view name);

/// The steps of an open, for a caller that shows them (the editor's progress
/// captions).
enum class OpenStep {
  Converting,       // hex text is converted next
  Analysing,        // the chunk check is next (a saved game is read as part of it)
  CreatingObjects,  // the document reads the image next
  FreeingObjects,   // the document refused the image and goes
};

/// Told the course of an open.
class IOpenObserver {
 public:
  virtual ~IOpenObserver() = default;
  /// The form is known: called first, before the file is read when the
  /// caller named the form, right after the read when the content tells.
  virtual void FormKnown(bool hexText) = 0;
  virtual void Step(OpenStep step) = 0;
};

struct OpenOptions {
  FileForm form = FileForm::ByContent;
  /// Given the conversion's and the document's progress, asked for Cancel (not
  /// owned; may be null).
  foundation::IProgress* progress = nullptr;
  /// Not owned; may be null.
  IOpenObserver* observer = nullptr;
  /// Also hash the bytes read into the stamp (for the editor's check for
  /// changes on disk; a pass over the bytes that the tool does not need).
  bool hashContent = false;
  /// A save that writes the document while it is still read (not owned; may
  /// be null): the open hands it the document before the document reads.
  SaveBehind* saveBehind = nullptr;
};

/// The chunk offsets of a file, saved game or hex text (the form as
/// options.form tells): steps 1 to 3 of an open, without the objects. Raises
/// the errors of openSavedGame's reading and checking.
ChunkOffsets checkSavedGameFile(const std::filesystem::path& file, const OpenOptions& options = {});

/// Seam for tests: called after a file was read and before it is looked at
/// again for changes (the place where a file changes under the reader). Pass
/// nullptr to remove it.
void setAfterReadHook(std::function<void(const std::filesystem::path&)> hook);

/// What an open yields.
struct OpenedGame {
  std::unique_ptr<TLoM> document;
  ChunkOffsets offsets{};
  bool fromHex = false;
  foundation::FileStamp stamp;
};

/// The whole open of a file, bound to services. Raises the stream errors of
/// the read (EFOpenError, EReadError), hexfile::EHexConvertException for a
/// malformed hex text or a cancelled conversion, ENotASavedGame (NAME the file
/// as given), the document's errors (a misplaced chunk tag, a chunk that
/// cannot be read), and "Öffnen mißlungen" when the document returned a
/// status (a record it refused, or Cancel). Nothing of a failed open remains.
///
/// A file that is a saved game (as named, or as its first bytes tell) and
/// larger than the format's 2 GiB is refused from its size before it is read
/// (EReadError "FILE ist zu groß für einen Spielstand."). A file whose size,
/// time or identity differ after it was read from before is read once more;
/// if it changed again, or changed while its objects were read, EReadError
/// "Die Datei FILE hat sich beim Lesen verändert.". Memory running out raises
/// foundation::EOutOfMemory ("Nicht genug Arbeitsspeicher für FILE.").
OpenedGame openSavedGame(const std::filesystem::path& file, foundation::UserServices services,
                         const OpenOptions& options = {});
/// The same for bytes in memory (the fuzz targets, the tests, the browser
/// edition); name stands for the file in the messages.
OpenedGame openSavedGameBytes(foundation::Bytes bytes, std::string_view name,
                              foundation::UserServices services, const OpenOptions& options = {});

struct SaveOptions {
  bool asHex = false;
  /// How many backups of a file the save replaces are kept (0: none; see
  /// foundation::AtomicFileWriter::setBackupCount).
  int backups = 0;
  /// Given the document's progress, asked for Cancel (not owned; may be null).
  foundation::IProgress* progress = nullptr;
  /// Told when a backup name cannot be used beside the file (too long, or
  /// no file under it: "Sicherungskopie nicht möglich: ..."; the save goes
  /// on without the backups from there on). Not owned; may be null.
  foundation::IMessageBox* messages = nullptr;
};

/// Writes document to file, atomically. Returns StatusOk, StatusCancelled, or
/// another non-zero status of the document's writing that no error explains.
/// Raises the error that made the save fail when there is one: the writer's
/// stream error (the temporary file cannot be made, a write failed, the commit
/// failed) also when the record classes reported it as a status. On success
/// of a binary save the document is no longer modified and its edit history
/// starts at the saved file; a hex save leaves both as they were. On failure
/// nothing of the save remains and Modified is as it was before the call,
/// with one exception: foundation::EWrittenNotSynced (the folder could not be
/// synced after the rename) leaves the new file and its backups in place, and
/// still Modified and the history as they were. Memory that runs out raises
/// foundation::EOutOfMemory naming file.
[[nodiscard]] Status saveSavedGame(TLoM& document, const std::filesystem::path& file,
                                   const SaveOptions& options);

/// A binary save that writes a document while it is still being read, on a
/// thread of its own (TLoM::SaveBehindLoad), for a copy of one file into
/// another (kestrion-cli save): the writing then takes little more time than
/// the reading. Given to the open (OpenOptions::saveBehind, Follow), it
/// follows the document the open makes; once the open has returned the
/// document, Finish completes the save of that document exactly as
/// saveSavedGame would: the same bytes, backups, commit, result and errors.
/// The file under the name is replaced only by that commit; an open that
/// fails leaves it alone, and the temporary file goes. Where the writing does
/// not follow (hex text, a save with progress, no thread to be had, a document
/// other than the one followed, one edited since it was read, a writing that
/// failed), Finish saves the document the usual way, which tells any failure
/// as ever. The document must not go before Finish or the SaveBehind.
class SaveBehind {
 public:
  SaveBehind(std::filesystem::path file, SaveOptions options);
  /// Waits for the writer and removes what it wrote, unless Finish committed.
  ~SaveBehind();
  SaveBehind(const SaveBehind&) = delete;
  SaveBehind& operator=(const SaveBehind&) = delete;

  /// Starts the writer on a document about to read: the tracker that the
  /// document's load is to tell what it has read (TLoM::LoadFromStream), or
  /// null where the writing does not follow (Finish then saves the usual way).
  /// A writer that followed an earlier document gives up first. An open whose
  /// load fails abandons the tracker before the document goes.
  LoadTracker* Follow(TLoM& document);
  /// After the open: saveSavedGame(document, file, options), of which the
  /// writer has done most of the writing.
  [[nodiscard]] Status Finish(TLoM& document);

 private:
  struct Writer;
  void stopWriter();

  std::filesystem::path file_;
  SaveOptions options_;
  std::unique_ptr<Writer> writer_;
};

}  // namespace kestrion::savegame
