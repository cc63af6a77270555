#pragma once
// kestrion-cli: one file per subcommand, each with its row (word, usage,
// summary, help and the function that runs it), called by dispatch().
//
// Every command prints UTF-8 with lines ending in LF. Exit codes: 0 success,
// 1 the command failed (the reason on standard error), 2 wrong usage. Output
// that cannot be written is a failure too (output.h).

#include <iosfwd>
#include <string>
#include <vector>

namespace kestrion::cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

/// The arguments after the command word, and where output goes.
struct Invocation {
  std::vector<std::string> args;
  std::ostream& out;
  std::ostream& err;
};

/// One subcommand: its word, its usage line (after "kestrion-cli "), a
/// one-line summary, the function that runs it and the text that
/// "kestrion-cli WORD --help" prints below the usage line (description and
/// options, lines ending in LF), and the exit status when writing its output
/// fails (finishOutput, output.h): ExitFailure, or ExitUsage for a command
/// whose 1 is a result. Each subcommand's file holds its own row.
struct Command {
  const char* word;
  const char* usage;
  const char* summary;
  int (*run)(Invocation&);
  std::string help;
  int outputFailureExit = ExitFailure;
};

/// The rows of the subcommands, each defined in the subcommand's own file.
const Command& checkCommand();
const Command& saveCommand();
const Command& toHexCommand();
const Command& gameCommand();
const Command& treeCommand();
const Command& setCommand();
const Command& findCommand();
const Command& diffCommand();

/// All subcommands, in the order the usage text lists them.
const std::vector<Command>& commands();

/// The option lines that several commands' help texts share.
inline constexpr const char* VersionOption =
    "  --version 92|93   Version des Spielstands, wenn der Spielstand sie nicht\n"
    "                    eindeutig nennt (sonst endet das Lesen wie ein\n"
    "                    abgebrochener Versionsdialog)\n";
inline constexpr const char* NoBackupOption =
    "  --no-backup       ersetzt OUT ohne Sicherungskopie (sonst bleibt das alte\n"
    "                    OUT als OUT.bak erhalten, ältere als OUT.bak2 bis\n"
    "                    OUT.bak5)\n";
inline constexpr const char* HelpOption = "  -h, --help        zeigt diese Hilfe und endet\n";

/// Prints the usage text to err and returns ExitUsage.
int usageError(std::ostream& err, const std::string& reason);

/// Prints the help of the whole tool (usage, commands, options, exit codes)
/// to out and returns ExitOk.
int printHelp(std::ostream& out);

/// Prints the help of one command to out and returns ExitOk.
int printCommandHelp(std::ostream& out, const Command& command);

/// Runs the command named by argv[1]. "--help" or "-h" in place of the
/// command prints the tool's help, "--version" its version; "--help" or "-h"
/// among a command's arguments (before a "--") prints that command's help
/// instead of running it. Every way ends through finishOutput (output.h).
int dispatch(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace kestrion::cli
