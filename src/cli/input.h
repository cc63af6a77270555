#pragma once
// Reading and writing saved games for the subcommands, through the one open
// and save of the model (savegame/saved_game_file.h): the content tells
// whether a file is a saved game or its annotated hex text.
//
// What the model shows the user goes to the error stream: every message box as
// one line of its text (UTF-8), the version question answered by --version.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/user_services.h"

namespace kestrion::savegame {
class TLoM;
}

namespace kestrion::cli {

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

/// Reads, checks and loads a saved game or its hex text into a new document
/// (savegame::openSavedGame, the form told by the content). Raises its errors.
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

/// The common run of save and tohex: parse [--version N] [--no-backup] [--]
/// IN OUT, load IN, write OUT (as writeDocument; a saved game is written while IN
/// is still read, savegame::SaveBehind).
int loadAndWrite(const std::vector<std::string>& args, std::ostream& err, bool asHex);

/// Prints an error's text to err as one UTF-8 line (model texts are
/// Windows-1252, savegame::ENotASavedGame texts UTF-8 already). For a hex
/// text's conversion error the line "Stelle: Zeile L, Spalte C" comes first.
/// Memory that ran out (std::bad_alloc) is told as "Nicht genug
/// Arbeitsspeicher für FILE.".
void printError(std::ostream& err, const std::exception& error, const std::string& file = {});

/// The options a subcommand takes, and the places of its arguments that may
/// begin with "-".
struct ArgRules {
  bool version = false;   // --version 92|93 (or --version=92|93)
  bool noBackup = false;  // --no-backup
  /// True for the place (0 for the first argument that is no option) of a
  /// text that may begin with "-", such as a negative number: set's VALUE,
  /// find's TEXT. Nothing: no such place.
  bool (*freePlace)(std::size_t place) = nullptr;
};

/// The arguments of a subcommand with its options taken out.
struct ParsedArgs {
  std::vector<std::string> positional;
  std::optional<std::int32_t> version;
  bool noBackup = false;
  /// Set when the arguments are malformed (unknown option, bad version).
  std::string usageProblem;
};

/// Takes the options of rules out of args; they may stand anywhere before a
/// "--". Every other argument that begins with "-" there is an unknown
/// option, a usage problem, unless it stands in a free place (rules), so
/// that a file named "-f" is never taken for an option nor an option for a
/// file; after "--" every argument is taken as it is ("-- -f" names the file
/// "-f").
ParsedArgs parseArgs(const std::vector<std::string>& args, const ArgRules& rules);

}  // namespace kestrion::cli
