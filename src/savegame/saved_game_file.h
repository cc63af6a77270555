#pragma once
// The one way a saved game comes into the program and goes out of it. The
// editor, kestrion-cli, the fuzz targets and the tests open and save through
// these functions; what the model has to tell or ask the user on the way goes
// through the user services and the progress interface, so the same road
// serves the window and the terminal.
//
// Opening (openSavedGame):
//   1. The file is read once, whole, into memory (foundation::readWholeFile),
//      and stamped: its size and time before the read and the hash of the
//      bytes read, for the editor's guard against overwriting a file that
//      changed on disk.
//   2. It is a saved game or its annotated hex text. The caller names the
//      form (the editor's menu commands), or the content tells
//      (looksLikeSavedGame: kestrion-cli, a file named on the editor's command
//      line). Hex text is converted into the binary image it stands for
//      (comments in "(" and ")").
//   3. The chunk check (LocateChunks) and the check for a save of the Special
//      Edition refuse what the program cannot read (ENotASavedGame).
//   4. A new document reads the image through a TProgressFileStream that
//      carries the progress interface: the document reports progress and
//      notices Cancel; the version question goes to the user services.
// Without the editor's hash, steps 1 and 2 read the file a piece at a time
// instead of whole: a saved game's chunks are found as it is read
// (LocateChunksInOpenFile), a hex text is converted as it is read
// (hexfile::HexFileToBinary). A file that is no saved game by its chunks, a
// hex text with an error, a failed read or a file changed meanwhile then
// takes the whole read, which words the refusal and names the error's place.
// When no one watches the steps or the progress (the tool), a saved game's
// chunks are looked for on a second thread while step 4 reads its objects
// from the file; the document waits for the search before it first uses its
// user services or the offsets, and a file that turns out no saved game
// shows and asks nothing from its objects.
// The caller gets the document with the chunk offsets, the form it came in and
// the stamp, or the error to show. The image is freed before the call returns.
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
  /// Called with every document the open makes, before the document reads
  /// (an open that falls back to reading the whole file makes another one):
  /// SaveBehind::Follow. May be empty.
  std::function<void(TLoM&)> beforeLoad = nullptr;
};

/// A file read and, for hex text, converted: the binary image of a saved game,
/// not yet checked.
struct GameImage {
  foundation::Bytes image;
  bool fromHex = false;
  /// The file as read: size and time before the read, and with hashContent
  /// the hash of the bytes read. exists is false for bytes from memory.
  foundation::FileStamp stamp;
};

/// Steps 1 and 2 of an open: reads file and converts hex text. Raises the
/// stream errors of the read (EFOpenError, EReadError) and
/// hexfile::EHexConvertException for malformed hex text or a cancelled
/// conversion.
///
/// A file that is a saved game (as named, or as its first bytes tell) and
/// larger than the format's 2 GiB is refused from its size before it is read
/// (EReadError "FILE ist zu groß für einen Spielstand."). A file whose size,
/// time or identity differ after the read from before it is read once more;
/// if it changed again, EReadError "Die Datei FILE hat sich beim Lesen
/// verändert.". Memory running out raises foundation::EOutOfMemory ("Nicht
/// genug Arbeitsspeicher für FILE."), as it does for the whole open.
GameImage readGameImage(const std::filesystem::path& file, const OpenOptions& options = {});

/// Seam for tests: called after each whole read of a file by readGameImage,
/// before the file is looked at again for changes (the place where a file
/// changes under the reader). Pass nullptr to remove it.
void setAfterReadHook(std::function<void(const std::filesystem::path&)> hook);
/// Step 2 on bytes already in memory.
GameImage decodeGameImage(foundation::Bytes bytes, const OpenOptions& options = {});

/// Step 4 on an image that passed checkSavedGame: document reads it through a
/// stream that carries progress (may be null) and takes the bytes. The status
/// and the errors of TLoM::LoadFromStream.
Status loadCheckedImage(TLoM& document, foundation::Bytes image, const ChunkOffsets& offsets,
                        foundation::IProgress* progress);

/// What an open yields.
struct OpenedGame {
  std::unique_ptr<TLoM> document;
  ChunkOffsets offsets{};
  bool fromHex = false;
  foundation::FileStamp stamp;
};

/// The whole open of a file, bound to services. Raises the errors of
/// readGameImage (foundation::EOutOfMemory also for memory that runs out
/// while the document is built), ENotASavedGame (NAME the file as given), the document's
/// errors (a misplaced chunk tag, a chunk that cannot be read), and
/// "Öffnen mißlungen" when the document returned a status (a record it refused,
/// or Cancel). Nothing of a failed open remains. A saved game (not hex text)
/// is read twice: for its chunks (whole, or a piece at a time, see above), and
/// record by record from the file while its objects are made, so that its
/// image is not held beside them; a file that is no longer the one first read (size, time or
/// identity) raises EReadError "Die Datei FILE hat sich beim Lesen verändert.".
OpenedGame openSavedGame(const std::filesystem::path& file, foundation::UserServices services,
                         const OpenOptions& options = {});
/// The same for bytes in memory (the fuzz targets); name stands for the file
/// in the messages.
OpenedGame openSavedGameBytes(foundation::Bytes bytes, std::string_view name,
                              foundation::UserServices services, const OpenOptions& options = {});

struct SaveOptions {
  bool asHex = false;
  /// How many backups of a file the save replaces are kept (0: none; see
  /// foundation::AtomicFileWriter::setBackupCount).
  int backups = 0;
  /// Given the document's progress, asked for Cancel (not owned; may be null).
  foundation::IProgress* progress = nullptr;
  /// Told when a backup name cannot exist beside the file ("Sicherungskopie
  /// nicht möglich: ..."; the save goes on without that backup). Not owned;
  /// may be null.
  foundation::IMessageBox* messages = nullptr;
};

/// Writes document to file, atomically. Returns StatusOk, StatusCancelled, or
/// another non-zero status of the document's writing that no error explains.
/// Raises the error that made the save fail when there is one: the writer's
/// stream error (the temporary file cannot be made, a write failed, the commit
/// failed) also when the record classes reported it as a status. On success
/// of a binary save the document is no longer modified and its edit history
/// starts at the saved file; a hex save leaves both as they were. On failure
/// nothing of the save remains and Modified is as it was before the call.
/// Memory that runs out raises foundation::EOutOfMemory naming file.
Status saveSavedGame(TLoM& document, const std::filesystem::path& file, const SaveOptions& options);

/// A binary save that writes a document while it is still being read, on a
/// thread of its own (TLoM::SaveBehindLoad), for a copy of one file into
/// another (kestrion-cli save): the writing then takes little more time than
/// the reading. Given to the open (OpenOptions::beforeLoad, Follow), it
/// follows each document the open makes; once the open has returned the
/// document, Finish completes the save of that document exactly as
/// saveSavedGame would: the same bytes, backups, commit, result and errors.
/// The file under the name is replaced only by that commit; an open that
/// fails leaves it alone, and the temporary file goes. Where the writing does
/// not follow (hex text, a save with progress, no thread to be had, a document
/// other than the one followed, a writing that failed), Finish saves the
/// document the usual way, which tells any failure as ever.
class SaveBehind {
 public:
  SaveBehind(std::filesystem::path file, SaveOptions options);
  /// Waits for the writer and removes what it wrote, unless Finish committed.
  ~SaveBehind();
  SaveBehind(const SaveBehind&) = delete;
  SaveBehind& operator=(const SaveBehind&) = delete;

  /// Starts the writer on a document about to read; a writer that followed
  /// an earlier document gives up first.
  void Follow(TLoM& document);
  /// After the open: saveSavedGame(document, file, options), of which the
  /// writer has done most of the writing.
  Status Finish(TLoM& document);

 private:
  struct Writer;
  void stopWriter();

  std::filesystem::path file_;
  SaveOptions options_;
  std::unique_ptr<Writer> writer_;
};

}  // namespace kestrion::savegame
