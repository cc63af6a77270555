/*
 * Reads the command line and answers the requests that need no window. endOfOptions and
 * argumentsFrom work on the raw argv, to part it at "--" and decode a piece of it. readCommandLine
 * makes one pass over the decoded arguments and yields a CommandLine, and answerCommandLine prints
 * the reply and returns the exit status. The language is applied before any reply text is made,
 * because tr() looks a text up at the moment of the call.
 */
#include "ui/qt/command_line.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <optional>

#include "foundation/version.h"
#include "settings/reg_file.h"
#include "ui/qt/application_info.h"
#include "ui/qt/help_file.h"

namespace kestrion::ui {

namespace {

// The texts of the command line, translated under one name.
struct CommandLineTexts {
  // Gives the struct a static tr() without QObject, so the free functions here share one
  // translation context.
  Q_DECLARE_TR_FUNCTIONS(CommandLineTexts)
};

// Only the exact spelling counts: "--vers" or "--version=1" gives nothing here and ends as an
// unknown option.
std::optional<CommandLine::Request> ownOption(const QString& argument) {
  if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
    return CommandLine::Request::Help;
  }
  if (argument == QLatin1String("--version")) {
    return CommandLine::Request::Version;
  }
  if (argument == QLatin1String("--help-file")) {
    return CommandLine::Request::HelpFile;
  }
  return std::nullopt;
}

QString usageLine() {
  return CommandLineTexts::tr("Aufruf: kestrion [OPTIONEN] [DATEI]");
}

QString helpText() {
  return usageLine() + QLatin1Char('\n') +
         CommandLineTexts::tr(
             "Zeigt und ändert Spielstände von Lords of Magic (Versionen 92 und 93) in\n"
             "einem Fenster. DATEI, ein Spielstand oder dessen Hex-Text, wird gleich\n"
             "geöffnet; ihr Inhalt sagt, welches von beiden sie ist.\n"
             "\n"
             "Optionen:\n"
             "  -h, --help        zeigt diese Hilfe und endet\n"
             "  --version         zeigt die Version und endet\n"
             "  --help-file       zeigt den Pfad der Hilfeseite, die der Befehl Hilfe\n"
             "                    öffnet, und endet (Exit-Status 1, wenn es keine gibt)\n"
             "  --                beendet die Optionen: jedes weitere Argument ist ein\n"
             "                    Dateiname, auch wenn es mit - beginnt (-- -f öffnet\n"
             "                    die Datei -f)\n"
             "\n"
             "Dazu nimmt das Programm die Optionen von Qt, etwa -platform NAME,\n"
             "-style NAME, -stylesheet DATEI, -reverse, -qwindowgeometry GEOMETRIE,\n"
             "-session NAME, unter X11 auch -display ANZEIGE und -geometry GEOMETRIE.\n"
             "\n"
             "Exit-Status: 0 Erfolg, 2 falscher Aufruf.\n");
}

int printHelpFile() {
  // The page depends on the interface language, which answerCommandLine has set by then.
  const QString help =
      findHelpFile(QCoreApplication::applicationDirPath(), foundation::interfaceLanguage());
  // Nothing is printed in this case; exit status 1 is the only sign.
  if (help.isEmpty()) {
    return 1;
  }
  QTextStream(stdout) << help << "\n";
  return 0;
}

}  // namespace

CommandLine readCommandLine(const QStringList& arguments) {
  CommandLine line;
  bool options = true;
  // With "-x a --help" the -x first makes a usage error and "a" becomes the file, then --help
  // replaces the request and ends the pass. With "-x -y" the error names -x. With "-- -f" the file
  // is "-f".
  for (const QString& argument : arguments) {
    // Only the first "--" is swallowed; a second one is taken as a file name.
    if (options && argument == QLatin1String("--")) {
      options = false;
    } else if (!options || !argument.startsWith(QLatin1Char('-'))) {
      if (!line.file) {
        line.file = argument;
      }
    } else if (const std::optional<CommandLine::Request> own = ownOption(argument)) {
      line.request = *own;
      // Clears what an unknown option before this one left behind, so that unknownOption is filled
      // only for a usage error.
      line.unknownOption.clear();
      return line;
    } else if (line.request != CommandLine::Request::UsageError) {
      // A lone "-" also begins with '-' and is reported here.
      line.request = CommandLine::Request::UsageError;
      line.unknownOption = argument;
    }
  }
  return line;
}

int endOfOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      // For "kestrion -style x -- -f" this is 3. A list taken from there still starts with "--",
      // which readCommandLine needs to see to read "-f" as a file name.
      return i;
    }
  }
  return argc;
}

QStringList argumentsFrom(int argc, char** argv, int from) {
  QStringList arguments;
  for (int i = from; i < argc; ++i) {
    // Starting at argc, when there was no "--", gives an empty list.
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  return arguments;
}

int answerCommandLine(const CommandLine& line) {
  // A failed switch is not reported: the reply then comes in German, the language of the source
  // texts.
  applyLanguage(startLanguage(readStoredLanguage(settings::defaultSettingsPath())));
  switch (line.request) {
    case CommandLine::Request::Help:
      QTextStream(stdout) << helpText();
      return 0;
    case CommandLine::Request::Version:
      QTextStream(stdout) << "kestrion " << VersionText << "\n";
      return 0;
    case CommandLine::Request::HelpFile:
      return printHelpFile();
    case CommandLine::Request::UsageError:
      QTextStream(stderr)
          << "kestrion: "
          << CommandLineTexts::tr("unbekannte Option \"%1\"").arg(line.unknownOption) << "\n"
          << usageLine() << "\n";
      return ExitUsage;
    case CommandLine::Request::Start:
      break;
  }
  return 0;
}

}  // namespace kestrion::ui
