#pragma once
// Reading a saved game or its annotated hex text for the subcommands, the way
// the editor opens a file: the chunk check first, then the document.
//
// A file that starts with "LS_VER_" and a NUL byte, or holds any NUL byte, is
// taken as a saved game; anything else as annotated hex text, which is
// converted (comments in "(" and ")") into the binary image of a saved game.
//
// What the model shows the user goes to the error stream: every message box as
// one line of its text (UTF-8), the version question answered by --version.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/byte_stream.h"
#include "foundation/user_services.h"
#include "savegame/chunk_table.h"

namespace kestrion::savegame {
class TLoM;
}

namespace kestrion::cli {

/// A failure whose text is already UTF-8 (the file name as the user gave it).
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The user services of the command-line tool: messages go to err as lines
/// (converted to UTF-8), the beep is silent, the version question is answered
/// by the --version option (none: as if the dialog was cancelled).
class CliServices : public foundation::IMessageBox,
                    public foundation::IBeeper,
                    public foundation::IVersionChooser {
 public:
  CliServices(std::ostream& err, std::optional<std::int32_t> version)
      : err_(err), version_(version) {}

  void ShowMessage(const std::string& text) override;
  void Beep() override {}
  std::optional<std::int32_t> ChooseVersion() override { return version_; }

  foundation::UserServices services() { return {*this, *this, *this}; }

 private:
  std::ostream& err_;
  std::optional<std::int32_t> version_;
};

/// The binary image of an input file.
struct InputImage {
  foundation::Bytes image;
  bool fromHex = false;
};

/// True when the bytes are taken as a saved game rather than hex text.
bool looksLikeSavedGame(const foundation::Bytes& bytes);

/// Reads fileName and, for hex text, converts it. Raises the stream errors
/// and, for malformed hex text, the conversion error
/// (hexfile::EHexConvertException).
InputImage readInput(const std::filesystem::path& fileName);

/// The chunk check on the input's image; raises InputError "NAME ist keine
/// LoM-Datei." (NAME as given) when it fails, or for a saved game of the
/// Special Edition "NAME ist ein Spielstand der Special Edition (Version N);
/// diese Spielstände kann Kestrion nicht bearbeiten.".
savegame::ChunkOffsets checkInput(const InputImage& input, const std::string& name);

/// Reads, checks and loads a saved game or its hex text into a new document.
/// Raises the errors of readInput and checkInput, the document's load errors,
/// and "Öffnen mißlungen" when the load returns a non-zero status.
std::unique_ptr<savegame::TLoM> loadDocument(const std::string& name,
                                             foundation::UserServices services);

/// Writes the document to outName as a saved game (asHex false) or as
/// annotated hex text. The text goes to a temporary file that replaces outName
/// only when everything was written; with backup, an outName it replaces is
/// kept as outName.bak (earlier backups rotated up to .bak5, see
/// foundation::AtomicFileWriter). On any failure outName stays as it was, no
/// backup is made,
/// no temporary file remains, the cause (if an error was raised) and
/// "Speichern mißlungen" are printed to err, and the result is ExitFailure.
int writeDocument(savegame::TLoM& document, const std::string& outName, bool asHex, bool backup,
                  std::ostream& err);

/// The common run of save and tohex: parse [--version N] [--no-backup] IN
/// OUT, load IN, write OUT.
int loadAndWrite(const std::vector<std::string>& args, std::ostream& err, bool asHex);

/// Prints an error's text to err as one UTF-8 line (model texts are
/// Windows-1252, InputError texts UTF-8 already). For a hex text's conversion
/// error the line "Stelle: Zeile L, Spalte C" comes first.
void printError(std::ostream& err, const std::exception& error);

/// The arguments of a subcommand with --version N and --no-backup taken out.
struct ParsedArgs {
  std::vector<std::string> positional;
  std::optional<std::int32_t> version;
  bool noBackup = false;
  /// Set when the arguments are malformed (unknown option, bad version).
  std::string usageProblem;
};
ParsedArgs parseArgs(const std::vector<std::string>& args);

}  // namespace kestrion::cli
