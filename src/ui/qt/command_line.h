#pragma once
// The editor's command line: kestrion [OPTIONS] [FILE].
//
// The editor's own options are -h/--help, --version and --help-file; each is
// answered on standard output without a window (and without a display), as
// kestrion-cli answers its --help and --version. Qt takes its own options
// (-platform, -style, -display, -geometry, -reverse, ...) out of the arguments
// when the application object is made; whatever else begins with '-' is an
// unknown option and gets a usage error on standard error with exit status 2.
// "--" ends the options: every argument after it is a file name, and Qt sees
// none of them. The first file name is opened at start; further ones are
// ignored.

#include <QString>
#include <QStringList>
#include <optional>

namespace kestrion::ui {

/// What the arguments ask the editor for.
struct CommandLine {
  enum class Request {
    Start,       ///< open the window (on file, if one is named)
    Help,        ///< -h or --help: print the help text
    Version,     ///< --version: print "kestrion VERSION"
    HelpFile,    ///< --help-file: print the path of the help page
    UsageError,  ///< an unknown option (unknownOption says which)
  };
  Request request = Request::Start;
  std::optional<QString> file;  ///< Start: the file to open, if one is named
  QString unknownOption;
};

/// Reads the arguments after the program's name. Before "--" an argument that
/// begins with '-' is an option; the first of -h, --help, --version and
/// --help-file wins, even over an unknown option before it (the request for
/// help is answered first). Otherwise the first unknown option is the usage
/// error, and else the first file name is the file to open.
CommandLine readCommandLine(const QStringList& arguments);

/// The place of the first "--" after the program's name in argv, or argc when
/// there is none: Qt is given argv up to there only, so that a file name after
/// "--" is never taken for one of Qt's options.
int endOfOptions(int argc, char** argv);

/// argv[from] to argv[argc - 1] as text, decoded as Qt decodes its arguments.
QStringList argumentsFrom(int argc, char** argv, int from);

/// Answers a request other than Start in the language the editor would start
/// in: prints the help text, the version or the help page's path on standard
/// output, or the usage error on standard error. Returns the exit status: 0,
/// 2 for a usage error, 1 when --help-file finds no help page. Needs a
/// QCoreApplication (no display).
int answerCommandLine(const CommandLine& line);

/// The exit status of a usage error, as kestrion-cli's.
inline constexpr int ExitUsage = 2;

}  // namespace kestrion::ui
