/*
 * Turns the command line into the run of one subcommand and supplies the help and usage texts
 * around it. dispatch first takes the language option out of the arguments, because texts are
 * translated at the moment they are made, and then acts on the first argument left. The command
 * rows are built anew on each call of commands(), so their summaries and help follow the language
 * just set. Whatever way is taken, its exit status goes through finishOutput together with the
 * status to use when writing fails.
 */
#include <algorithm>
#include <optional>
#include <ostream>
#include <string_view>

#include "cli/commands.h"
#include "cli/output.h"
#include "foundation/language.h"
#include "foundation/version.h"

namespace kestrion::cli {

using namespace foundation::literals;

namespace {

bool isHelpOption(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

// Takes "--lang de|en" and "--lang=de|en" out of the arguments before a "--"
// and sets the interface language they name (the last one wins). Returns the
// reason when an option is malformed, else the empty text.
std::string takeLanguageOption(std::vector<std::string>& args) {
  std::optional<foundation::Language> chosen;
  // Only arguments before the first "--" are searched, so a "--lang" behind it stays an ordinary
  // name or value.
  const auto end = std::find(args.begin(), args.end(), "--");
  std::vector<std::string> kept;
  std::size_t i = 0;
  const auto count = static_cast<std::size_t>(end - args.begin());
  for (; i < count; ++i) {
    std::string value;
    if (args[i] == "--lang") {
      // The value must also stand before the "--": in "--lang -- en" count is 1, so the option has
      // no value.
      if (i + 1 >= count) {
        return "--lang braucht einen Wert (de oder en)"_tr8;
      }
      // Stepping i here consumes the value as well, so it does not end up among the kept
      // arguments.
      value = args[++i];
    } else if (args[i].starts_with("--lang=")) {
      value = args[i].substr(std::string_view("--lang=").size());
    } else {
      kept.push_back(args[i]);
      continue;
    }
    chosen = foundation::languageFromCode(value);
    // A malformed option returns before args or the language is changed. With "--lang en --lang
    // xx" the message therefore still appears in the language that was set before the call.
    if (!chosen) {
      return foundation::formatText("--lang erlaubt nur de oder en, nicht \"%1\""_tr8, {value});
    }
  }
  // The "--" itself is copied along with all that follows it, since the commands look for it again
  // to find the end of their own options.
  kept.insert(kept.end(), args.begin() + static_cast<long>(count), args.end());
  args = std::move(kept);
  if (chosen) {
    foundation::setInterfaceLanguage(*chosen);
  }
  return {};
}

}  // namespace

// In this and the next three texts the description starts after 20 characters and the last line
// ends in a line break, so commands can join them in any selection and the columns still line up.
std::string versionOption() {
  return "  --version 92|93   Version des Spielstands, wenn der Spielstand sie nicht\n"
         "                    eindeutig nennt (sonst endet das Lesen wie ein\n"
         "                    abgebrochener Versionsdialog)\n"_tr8;
}

std::string noBackupOption() {
  return "  --no-backup       ersetzt OUT ohne Sicherungskopie (sonst bleibt das alte\n"
         "                    OUT als OUT.bak erhalten, ältere als OUT.bak2 bis\n"
         "                    OUT.bak5)\n"_tr8;
}

std::string endOfOptionsOption() {
  return "  --                beendet die Optionen: jedes weitere Argument ist ein\n"
         "                    Name oder Wert, auch wenn es mit - beginnt (-- -f\n"
         "                    nennt die Datei -f)\n"_tr8;
}

std::string helpOption() {
  return "  -h, --help        zeigt diese Hilfe und endet\n"_tr8;
}

// dispatch, usageError and printHelp all walk this list, so a subcommand that is not in it can
// neither be run nor is it shown.
std::vector<Command> commands() {
  return {checkCommand(), saveCommand(), toHexCommand(), gameCommand(),
          treeCommand(),  setCommand(),  findCommand(),  diffCommand()};
}

int usageError(std::ostream& err, const std::string& reason) {
  // An empty reason leaves out the first line and prints only the usage list.
  if (!reason.empty()) {
    err << "kestrion-cli: " << reason << "\n";
  }
  err << "Aufruf:"_tr8
      << "\n";
  for (const Command& command : commands()) {
    err << "  kestrion-cli " << command.usage << "\n";
  }
  return ExitUsage;
}

int printHelp(std::ostream& out) {
  out << "Aufruf: kestrion-cli BEFEHL [OPTIONEN] [ARGUMENTE]\n"
         "       kestrion-cli BEFEHL --help\n"
         "Liest, prüft und ändert Spielstände von Lords of Magic (Versionen 92 und 93).\n"
         "\n"
         "Befehle:\n"_tr8;
  for (const Command& command : commands()) {
    // Pads the word to 8 characters, so "check" gets 3 spaces. A word must not be longer than 8:
    // the subtraction is unsigned and would wrap to a huge count.
    out << "  " << command.word << std::string(8 - std::string_view(command.word).size(), ' ')
        << command.summary << "\n";
  }
  out << "\n"
      << "Optionen:"_tr8
      << "\n"
      << helpOption()
      << "  --version         zeigt die Version und endet\n"
         "\n"
         "Exit-Status: 0 Erfolg, 1 Fehler (Grund auf der Standardfehlerausgabe),\n"
         "2 falscher Aufruf. Anders find und diff, wie grep und diff: 0 gefunden bzw.\n"
         "keine Unterschiede, 1 nichts gefunden bzw. Unterschiede, 2 falscher Aufruf\n"
         "oder eine Datei nicht lesbar.\n"
         "Mehr in der Handbuchseite: man kestrion-cli\n"_tr8;
  return ExitOk;
}

int printCommandHelp(std::ostream& out, const Command& command) {
  out << "Aufruf:"_tr8
      << " kestrion-cli " << command.usage << "\n"
      << command.help;
  return ExitOk;
}

int dispatch(int argc, char** argv, std::ostream& out, std::ostream& err) {
  // Skips the program name. With argc 0 the range is empty instead of starting behind its end.
  std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  if (const std::string problem = takeLanguageOption(args); !problem.empty()) {
    return finishOutput(out, err, usageError(err, problem), ExitFailure);
  }
  if (args.empty()) {
    return finishOutput(out, err, usageError(err, "Befehl fehlt"_tr8), ExitFailure);
  }
  const std::string word = args.front();
  // Looks only at the first argument, but after the language option is gone: "--lang en --help"
  // arrives here as "--help" and prints English help.
  if (isHelpOption(word)) {
    return finishOutput(out, err, printHelp(out), ExitFailure);
  }
  if (word == "--version") {
    out << "kestrion-cli " << kestrion::VersionText << "\n";
    return finishOutput(out, err, ExitOk, ExitFailure);
  }
  for (const Command& command : commands()) {
    if (word == command.word) {
      Invocation invocation{{args.begin() + 1, args.end()}, out, err};
      // Help wins over everything else before the "--", even where a command would take the
      // argument as a value. "find IN -h" prints the help of find, while "find IN -- -h" searches
      // for "-h".
      const auto end = std::find(invocation.args.begin(), invocation.args.end(), "--");
      if (std::any_of(invocation.args.begin(), end,
                      [](const std::string& arg) { return isHelpOption(arg); })) {
        return finishOutput(out, err, printCommandHelp(out, command), command.outputFailureExit);
      }
      // The row's own status is used for a failed write, so that find and diff, whose 1 is a
      // result, report it as 2.
      return finishOutput(out, err, command.run(invocation), command.outputFailureExit);
    }
  }
  return finishOutput(
      out, err, usageError(err, foundation::formatText("unbekannter Befehl \"%1\""_tr8, {word})),
      ExitFailure);
}

}  // namespace kestrion::cli
