#pragma once
// kestrion-cli: one file per subcommand, each with its row (word, usage,
// summary, help and the function that runs it), called by dispatch().
//
// Every command prints UTF-8 with lines ending in LF. Exit codes: 0 success,
// 1 the command failed (the reason on standard error), 2 wrong usage. Output
// that cannot be written is a failure too (output.h).
//
// The tool speaks the interface language (foundation/language.h) that the
// environment's locale asks for, or that "--lang de|en" among the arguments
// names; its texts are German in the code and English through the catalogue,
// so every text is made with "..."_tr8 when it is printed.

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
/// whose 1 is a result. Each subcommand's file holds its own row, made in the
/// interface language of the moment.
struct Command {
  const char* word;
  const char* usage;
  std::string summary;
  int (*run)(Invocation&);
  std::string help;
  int outputFailureExit = ExitFailure;
};

/// The rows of the subcommands, each defined in the subcommand's own file.
Command checkCommand();
Command saveCommand();
Command toHexCommand();
Command gameCommand();
Command treeCommand();
Command setCommand();
Command findCommand();
Command diffCommand();

/// All subcommands, in the order the usage text lists them.
std::vector<Command> commands();

/// The option lines that several commands' help texts share.
std::string versionOption();
std::string noBackupOption();
std::string endOfOptionsOption();
std::string helpOption();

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
/// instead of running it. "--lang de|en" (or "--lang=de|en") among the
/// arguments before a "--" sets the interface language first and is taken out
/// of them; without it the language is the one the caller set (main: the
/// environment's). Every way ends through finishOutput (output.h).
int dispatch(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace kestrion::cli
