// The editor's command line: its own options are answered without a window,
// Qt's options stay Qt's, "--" ends the options and an unknown option is a
// usage error. The arguments are read in the test; the answers come from the
// built editor, run as a process without a display.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/version.h"
#include "ui/editor_fixture.h"
#include "ui/qt/command_line.h"
#include "ui/ui_test.h"

using namespace kestrion;
using ui::CommandLine;
using Request = CommandLine::Request;

// QTest stores each column value in a QVariant, so the enum has to be a registered metatype before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(CommandLine::Request)

class CommandLineTests : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this slot after each data row, also when a check in that row has failed.
  void cleanup() { kestrion::test::dropPendingDrivers(); }

  // Each row must stream its values in the order of the addColumn calls. A plain "" literal is
  // stored as a QString, so it fits the string columns.
  void readsTheArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    // The file to open, "<none>" when none is named; the unknown option.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("unknown");
    // A marker is needed because an empty name and no name are different results; "" in the file
    // column means a file was named with an empty string.
    const QString none = QStringLiteral("<none>");
    QTest::newRow("nothing") << QStringList{} << Request::Start << none << "";
    QTest::newRow("the first file opens")
        << QStringList{"a.sav", "b.sav"} << Request::Start << "a.sav"
        << "";
    QTest::newRow("an empty name is a name") << QStringList{"", "b.sav"} << Request::Start << ""
                                             << "";
    QTest::newRow("-- then --help names a file")
        << QStringList{"--", "--help"} << Request::Start << "--help"
        << "";
    // The second "--" comes after the options have ended, so it is the first file name. "-x" is
    // then a further name and not an unknown option.
    QTest::newRow("only the first -- ends the options")
        << QStringList{"--", "--", "-x"} << Request::Start << "--"
        << "";
    QTest::newRow("a file before --")
        << QStringList{"a.sav", "--", "-x"} << Request::Start << "a.sav"
        << "";
    QTest::newRow("--help") << QStringList{"--help"} << Request::Help << none << "";
    QTest::newRow("-h after a file") << QStringList{"a.sav", "-h"} << Request::Help << "a.sav"
                                     << "";
    // The unknown column stays empty: once help is requested, "--bogus" is not reported, although
    // it came first.
    QTest::newRow("help wins over an unknown option")
        << QStringList{"--bogus", "--help"} << Request::Help << none << "";
    QTest::newRow("--version") << QStringList{"--version"} << Request::Version << none << "";
    QTest::newRow("--help-file") << QStringList{"--help-file"} << Request::HelpFile << none << "";
    // Both "-x" and "--version=2" are unknown, and only the first is kept. The file is still
    // recorded beside the usage error.
    QTest::newRow("the first unknown option is told")
        << QStringList{"-x", "--version=2", "a.sav"} << Request::UsageError << "a.sav"
        << "-x";
    QTest::newRow("a lone - is an option")
        << QStringList{"-"} << Request::UsageError << none << "-";
    QTest::newRow("an own option with a value is unknown")
        << QStringList{"--help=x", "--", "--help"} << Request::UsageError << "--help"
        << "--help=x";
  }

  void readsTheArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QFETCH(QString, file);
    QFETCH(QString, unknown);
    const CommandLine line = ui::readCommandLine(arguments);
    QCOMPARE(line.request, request);
    // Turns a missing file into the marker used by the rows, while a file named "" stays "".
    QCOMPARE(line.file.value_or(QStringLiteral("<none>")), file);
    QCOMPARE(line.unknownOption, unknown);
  }

  // Each row runs the editor with no display and no QT_QPA_PLATFORM; where it
  // needs one (to tell Qt's options from unknown ones), Qt's own -platform
  // option gives it. A stored choice of language is written to the settings
  // when the row names one.
  void answersWithoutAWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("exitCode");
    // The first line of standard output, and all of standard error.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString germanUsage = QStringLiteral("Aufruf: kestrion [OPTIONEN] [DATEI]");
    const QString englishUsage = QStringLiteral("Usage: kestrion [OPTIONS] [FILE]");
    const QString version = QStringLiteral("kestrion ") + QString::fromLatin1(VersionText);
    QTest::newRow("--help") << QStringList{"--help"} << "C.UTF-8"
                            << "" << 0 << germanUsage << "";
    QTest::newRow("-h under an English locale") << QStringList{"-h"} << "en_GB.UTF-8"
                                                << "" << 0 << englishUsage << "";
    // The locale alone would ask for German; the English answer shows that the stored choice wins
    // over it.
    QTest::newRow("--help in the stored language") << QStringList{"--help"} << "de_DE.UTF-8"
                                                   << "en" << 0 << englishUsage << "";
    // The xcb platform cannot start without a display, so exit code 0 shows that help is answered
    // before Qt loads a platform.
    QTest::newRow("--help after Qt's options")
        << QStringList{"-platform", "xcb", "-reverse", "a.sav", "--help"} << "C.UTF-8"
        << "" << 0 << germanUsage << "";
    QTest::newRow("--version") << QStringList{"--version"} << "C.UTF-8"
                               << "" << 0 << version << "";
    QTest::newRow("--version under an English locale")
        << QStringList{"a.sav", "--version"} << "en_US.UTF-8"
        << "" << 0 << version << "";
    QTest::newRow("an unknown option")
        << QStringList{"-platform", "offscreen", "--bogus", "a.sav"} << "C.UTF-8"
        << "" << 2 << ""
        << "kestrion: unbekannte Option \"--bogus\"\n" + germanUsage + "\n";
    QTest::newRow("an unknown option in English")
        << QStringList{"-x", "-platform", "offscreen"} << "en_US.UTF-8"
        << "" << 2 << ""
        << "kestrion: unknown option \"-x\"\n" + englishUsage + "\n";
    // Were one of Qt's options left over, the error would name it instead of "-bogus", which
    // stands last.
    QTest::newRow("Qt's options are taken by Qt")
        << QStringList{"-platform",        "offscreen", "-reverse",      "-style", "Fusion",
                       "-qwindowgeometry", "640x480",   "-qwindowtitle", "T",      "-bogus"}
        << "C.UTF-8"
        << "" << 2 << ""
        << "kestrion: unbekannte Option \"-bogus\"\n" + germanUsage + "\n";
    // The --help after "--" is a file name: answered as an option, it would
    // win over the unknown one.
    QTest::newRow("-- ends the options")
        << QStringList{"-platform", "offscreen", "--bogus", "--", "--help"} << "C.UTF-8"
        << "" << 2 << ""
        << "kestrion: unbekannte Option \"--bogus\"\n" + germanUsage + "\n";
  }

  void answersWithoutAWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, locale);
    QFETCH(QString, stored);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Serves as both settings folder and working directory, so neither the user's own settings nor
    // files lying about can change a row's answer.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    // Must be written before the editor starts. With an empty value no settings file exists, and
    // the locale decides the language.
    if (!stored.isEmpty()) {
      QVERIFY(QDir(config.path()).mkpath(QStringLiteral("Orlivex")));
      QVERIFY(test::writeAll(config.filePath(QStringLiteral("Orlivex/Kestrion.reg")),
                             "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1]\n"
                             "\"Language\"=\"" +
                                 stored.toUtf8() + "\"\n"));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited values would make the rows depend on the machine: the first three could supply a
    // display or platform, and LANGUAGE can take precedence over LC_ALL when a language is looked
    // up.
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_MESSAGES", "LANG"}) {
      environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess editor;
    editor.setProcessEnvironment(environment);
    editor.setWorkingDirectory(config.path());
    editor.start(QStringLiteral(KESTRION_PROGRAM_DIR) + QStringLiteral("/kestrion"), arguments);
    QVERIFY(editor.waitForStarted(20000));
    // The process is killed and waited for before QFAIL returns, so that no running child is left
    // when the QProcess is destroyed.
    if (!editor.waitForFinished(60000)) {
      editor.kill();
      editor.waitForFinished();
      QFAIL("the editor did not end");
    }
    // Read before the checks, so that a crash reports what the editor wrote. The exit code means
    // something only after a normal exit, hence the order of the next two checks.
    const QString told = QString::fromUtf8(editor.readAllStandardError());
    QVERIFY2(editor.exitStatus() == QProcess::NormalExit, qPrintable(told));
    QCOMPARE(editor.exitCode(), exitCode);
    // Compares the whole text, so even one stray warning from Qt fails the row.
    QCOMPARE(told, err);
    const QString printed = QString::fromUtf8(editor.readAllStandardOutput());
    // Takes the text before the first line break. Empty output gives an empty string, which
    // matches the usage error rows.
    QCOMPARE(printed.section(QLatin1Char('\n'), 0, 0), out);
    QVERIFY(printed.isEmpty() || printed.endsWith(QLatin1Char('\n')));
  }
};

KESTRION_UI_TEST(CommandLineTests)
#include "command_line_tests.moc"
