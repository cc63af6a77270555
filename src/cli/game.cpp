// kestrion-cli game [--special on|off]: what the editor knows of the game's
// installation in the Wine prefix ($WINEPREFIX, else ~/.wine), and the switch
// of the menu item "Spiel als Balkoth möglich".

#include <algorithm>
#include <exception>
#include <optional>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/output.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/language.h"
#include "settings/game_link.h"
#include "settings/registry.h"
#include "settings/wine_prefix.h"

namespace kestrion::cli {

using namespace foundation::literals;

namespace {

// The save-game folder line: the folder of this machine, the Windows path
// when it has no drive here, or why it cannot be mapped.
std::string saveFolderText(const settings::GameLink& game, const std::string& saveDir) {
  // printGame passes an empty text when the key has no Directory value or an empty one.
  if (saveDir.empty()) {
    return "(keiner)"_tr8;
  }
  const settings::DosPathMapping mapped = settings::resolveDosPath(game.Prefix(), saveDir);
  // Must come before the test of the folder, so that a path over the limit is named as such and
  // not reported as one without a drive.
  if (mapped.tooLong) {
    return foundation::formatText("(Pfad länger als %1 Bytes)"_tr8,
                                  {std::to_string(settings::MaxPathBytes)});
  }
  return mapped.folder ? mapped.folder->string()
                       : foundation::formatText("%1 (ohne Laufwerk)"_tr8, {saveDir});
}

// Everything from one reading of the key.
void printGame(const settings::GameLink& game, const settings::GameLink::GameKey& key,
               std::ostream& out) {
  out << "Schlüssel:"_tr8
      << " HKEY_LOCAL_MACHINE\\" << key.path << "\n";
  const std::optional<std::string> directory = key.Directory();
  // A missing value shows as "(fehlt)", while a value that exists but is empty prints as nothing
  // after the label.
  out << "Directory: " << printable(directory ? *directory : "(fehlt)"_tr8) << "\n";
  // A Directory of "C:\LOM" gives "C:\LOM\SaveGame". Without a directory the text stays empty,
  // because the suffix alone would look like a path from the root of a drive.
  const std::string saveDir =
      directory && !directory->empty() ? *directory + "\\SaveGame" : std::string();
  out << "Spielstand-Ordner:"_tr8
      << " " << printable(saveFolderText(game, saveDir)) << "\n";
  out << "Special: "
      << (key.Special() ? "gesetzt (Spiel als Balkoth möglich)"_tr8 : "nicht gesetzt"_tr8) << "\n";
}

std::string errorText(const std::exception& error) {
  // The program's own exceptions carry Windows-1252 text, which has to become UTF-8 for the
  // output. For other exceptions the cast gives null and what() is used unconverted.
  if (const auto* own = dynamic_cast<const foundation::Exception*>(&error)) {
    return foundation::cp1252ToUtf8(own->Message());
  }
  return error.what();
}

int runGame(Invocation& invocation) {
  // Has three states: empty only shows the installation, true sets the switch and false clears it.
  std::optional<bool> special;
  // "--" ends the options; the command takes no other arguments.
  const auto end = std::find(invocation.args.begin(), invocation.args.end(), "--");
  // A "--" at the very end is accepted, as in "--special on --". Anything behind it is refused,
  // and this is checked before the options in front of it.
  if (end != invocation.args.end() && end + 1 != invocation.args.end()) {
    return usageError(invocation.err,
                      foundation::formatText("unbekannte Angabe \"%1\""_tr8, {*(end + 1)}));
  }
  const std::vector<std::string> args(invocation.args.begin(), end);
  if (!args.empty()) {
    if (args.front() != "--special") {
      return usageError(invocation.err,
                        foundation::formatText("unbekannte Angabe \"%1\""_tr8, {args.front()}));
    }
    // The size is tested first, so args[1] is not read when "--special" stands alone. An extra
    // argument after on or off ends in the same message.
    if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) {
      return usageError(invocation.err, "--special verlangt on oder off"_tr8);
    }
    special = args[1] == "on";
  }
  settings::GameLink game;
  // Prefix and registry file are printed before the lookup, so the user sees where the game was
  // searched for even when the command then fails.
  invocation.out << "Wine-Präfix:"_tr8
                 << " " << game.Prefix().string() << "\n";
  invocation.out << "Registrierung:"_tr8
                 << " " << game.RegistryFile().string() << "\n";
  settings::GameLink::Lookup found = game.LookUp();
  // Tested ahead of the key so that this outcome gets its own message and is not reported as a
  // game that is not installed.
  if (found.outcome == settings::WineKeyScan::Outcome::TooLarge) {
    invocation.err << foundation::cp1252ToUtf8(
                          settings::gameKeyTooLargeMessage(game.RegistryFile()))
                   << "\n";
    return ExitFailure;
  }
  if (!found.key) {
    invocation.err << "Das Spiel ist in diesem Wine-Präfix nicht installiert."_tr8
                   << "\n";
    return ExitFailure;
  }
  if (special) {
    try {
      // The key returned by the switch replaces the one read earlier, so the report at the end
      // shows the new state.
      found.key = game.SwitchSpecial(*found.key, *special);
    } catch (const std::exception& error) {
      // The report shows what the file holds after the failure.
      found = game.LookUp();
      // The second lookup may find no key, and then only the error is printed. The report goes to
      // standard output and the reason to standard error, with exit status 1 in both cases.
      if (found.key) {
        printGame(game, *found.key, invocation.out);
      }
      invocation.err << errorText(error) << "\n";
      return ExitFailure;
    }
  }
  printGame(game, *found.key, invocation.out);
  return ExitOk;
}

}  // namespace

// The row leaves out the last field, so a failed write ends with ExitFailure, the same status as
// the command's other failures.
Command gameCommand() {
  return {"game", "game [--special on|off]",
          "zeigt die Installation des Spiels und schaltet \"Spiel als Balkoth möglich\""_tr8,
          runGame,
          "Zeigt, was der Editor über die Installation des Spiels im Wine-Präfix\n"
          "weiß ($WINEPREFIX, sonst ~/.wine): Registrierungsschlüssel, Spielordner,\n"
          "Spielstand-Ordner und den Schalter \"Spiel als Balkoth möglich\".\n"
          "\n"
          "Optionen:\n"
          "  --special on|off  setzt oder löscht den Schalter \"Spiel als Balkoth\n"
          "                    möglich\" in der Registrierung des Spiels\n"_tr8 +
              helpOption()};
}

}  // namespace kestrion::cli
