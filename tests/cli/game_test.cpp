// Runs kestrion-cli game against a Wine prefix built in a temporary folder.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace kestrion::cli {
namespace {

// Runs the built kestrion-cli through a shell and checks its exit code, both output streams and
// the bytes of system.reg. Every call goes through runGame, which points WINEPREFIX at a folder
// below the test's temporary one, sends the streams to out.txt and err.txt there and reads them
// back into a GameRun. The first two tests write the registry file by hand, switch "Special" on
// and off and compare the whole file after each step, so a later run depends on what the earlier
// one left.
struct GameRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Between single quotes a POSIX shell takes every character as it is except the quote itself,
// which is closed, escaped and reopened: it's becomes 'it'\''s'. Empty text becomes '', still one
// word.
std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) {
    result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return result + "'";
}

// args is not quoted, so the shell splits it into words: "--special on" arrives as two arguments,
// "" as none. Pass only text without characters special to the shell.
GameRun runGame(const test::TempDir& dir, const std::filesystem::path& prefix,
                const std::string& args) {
  // The assignment in front of the command holds for that command alone, so the test's own
  // environment stays unchanged. With /dev/null as input the tool can never wait for a terminal.
  const std::string command = "WINEPREFIX=" + quoted(prefix.string()) + " " +
                              quoted(KESTRION_CLI_PATH) + " game " + args + " >" +
                              quoted((dir / "out.txt").string()) + " 2>" +
                              quoted((dir / "err.txt").string()) + " </dev/null";
  // std::system returns a wait status, not the exit code: on Linux an exit with 2 comes back as
  // 512, which WEXITSTATUS turns into 2 again. Any other end gives -1, which no test expects.
  const int status = std::system(command.c_str());
  GameRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The command has ended by now, and its redirections emptied both files first, so nothing of an
  // earlier run is read.
  run.out = test::readFileText(dir / "out.txt");
  run.err = test::readFileText(dir / "err.txt");
  return run;
}

// The literal's four backslashes are two in the file, where the registry format escapes each one.
// A second section follows the game's, so that a new value has to go into the middle of the file
// and not to its end.
const std::string Registry =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\Sierra OnLine\\\\Setup\\\\LOM] 1700000002\n"
    "#time=1da1a2b3c4d5e71\n"
    "\"Directory\"=\"C:\\\\Games\\\\LOM\"\n"
    "\n"
    "[System\\\\Select] 1700000003\n"
    "#time=1da1a2b3c4d5e72\n"
    "\"Current\"=dword:00000001\n";

TEST(CliGame, ShowsAndSwitchesTheGameInstallation) {
  test::TempDir dir;
  const auto prefix = dir / "wine";
  std::filesystem::create_directories(prefix / "drive_c/games/lom/savegame");
  std::filesystem::create_directories(prefix / "dosdevices");
  // A relative link target counts from the folder of the link, so this leads from dosdevices to
  // the prefix's own drive_c. The registry names C:\Games\LOM while the folders are games/lom: the
  // tool has to find them regardless of case.
  std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
  test::writeFileText(prefix / "system.reg", Registry);
  // canonical needs an existing path, so it comes after the folders are made. It also resolves
  // links in the temporary folder's own path.
  const std::string saves =
      std::filesystem::canonical(prefix / "drive_c/games/lom/savegame").string();
  const std::string head = "Wine-Präfix: " + prefix.string() +
                           "\nRegistrierung: " + (prefix / "system.reg").string() +
                           "\nSchlüssel: HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Sierra "
                           "OnLine\\Setup\\LOM\nDirectory: C:\\Games\\LOM\nSpielstand-Ordner: " +
                           saves + "\n";

  GameRun run = runGame(dir, prefix, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, head + "Special: nicht gesetzt\n");

  run = runGame(dir, prefix, "--special on");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, head + "Special: gesetzt (Spiel als Balkoth möglich)\n");
  std::string expected = Registry;
  const std::string directory = "\"Directory\"=\"C:\\\\Games\\\\LOM\"\n";
  // The position found plus the length of the line is the start of the next one, so "Special" is
  // expected directly below "Directory". Its number is 0 although the tool reports it as set: it
  // is the presence of the value that counts.
  expected.insert(expected.find(directory) + directory.size(), "\"Special\"=dword:00000000\n");
  EXPECT_EQ(test::readFileText(prefix / "system.reg"), expected);

  run = runGame(dir, prefix, "--special off");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, head + "Special: nicht gesetzt\n");
  // Comparing with the whole original means that "off" has to remove the line, not write another
  // number, and that the #time lines stay as they were.
  EXPECT_EQ(test::readFileText(prefix / "system.reg"), Registry);
}

// A system.reg whose last line, the game's "Directory", has no line break:
// "on" adds the line of "Special" and changes no other, "off" gives back the
// file's bytes.
TEST(CliGame, SwitchingChangesOnlyTheSpecialLineOfAFileWithoutAFinalLineBreak) {
  test::TempDir dir;
  const auto prefix = dir / "wine";
  // Neither drive_c nor dosdevices exists here, so switching has to work from the registry file
  // alone.
  std::filesystem::create_directories(prefix);
  const std::string directory = "\"Directory\"=\"C:\\\\Games\\\\LOM\"";
  const std::string original =
      "WINE REGISTRY Version 2\n"
      ";; All keys relative to \\\\Machine\n"
      "\n"
      "[Software\\\\Sierra OnLine\\\\Setup\\\\LOM] 1700000002\n"
      "#time=1da1a2b3c4d5e71\n" +
      directory;
  test::writeFileText(prefix / "system.reg", original);

  GameRun run = runGame(dir, prefix, "--special on");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string expected = original;
  // The new line goes in front of "Directory" here: behind it, that last line would first need a
  // line break and would no longer be unchanged.
  expected.insert(expected.find(directory), "\"Special\"=dword:00000000\n");
  EXPECT_EQ(test::readFileText(prefix / "system.reg"), expected);

  run = runGame(dir, prefix, "--special off");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(test::readFileText(prefix / "system.reg"), original);
  EXPECT_NE(runGame(dir, prefix, "").out.find("Directory: C:\\Games\\LOM\n"), std::string::npos);
}

TEST(CliGame, ReportsAMissingInstallationAndWrongUsage) {
  test::TempDir dir;
  GameRun run = runGame(dir, dir / "none", "");
  EXPECT_EQ(run.exitCode, 1);
  // Both paths are printed even when the game is missing, so the user sees where the tool looked.
  EXPECT_EQ(run.out, "Wine-Präfix: " + (dir / "none").string() +
                         "\nRegistrierung: " + (dir / "none/system.reg").string() + "\n");
  EXPECT_EQ(run.err, "Das Spiel ist in diesem Wine-Präfix nicht installiert.\n");

  run = runGame(dir, dir / "none", "--special maybe");
  EXPECT_EQ(run.exitCode, 2);
  // Only the first line is compared, as more text may follow it. Without a line break find gives
  // npos and substr keeps everything.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "kestrion-cli: --special verlangt on oder off");
  run = runGame(dir, dir / "none", "--other");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "kestrion-cli: unbekannte Angabe \"--other\"");
  // "--" ends the options, here too; the command takes no other argument.
  run = runGame(dir, dir / "none", "-- --special");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
            "kestrion-cli: unbekannte Angabe \"--special\"");
  run = runGame(dir, dir / "none", "--");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Das Spiel ist in diesem Wine-Präfix nicht installiert.\n");
}

}  // namespace
}  // namespace kestrion::cli
