// kestrion-cli game [--special on|off]: what the editor knows of the game's
// installation in the Wine prefix ($WINEPREFIX, else ~/.wine), and the switch
// of the menu item "Spiel als Balkoth möglich".

#include <exception>
#include <optional>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/output.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "settings/game_link.h"
#include "settings/registry.h"
#include "settings/wine_prefix.h"

namespace kestrion::cli {

namespace {

// The save-game folder line: the folder of this machine, the Windows path
// when it has no drive here, or why it cannot be mapped.
std::string saveFolderText(const settings::GameLink& game, const std::string& saveDir) {
  if (saveDir.empty()) {
    return "(keiner)";
  }
  const settings::DosPathMapping mapped = settings::resolveDosPath(game.Prefix(), saveDir);
  if (mapped.tooLong) {
    std::string text = "(Pfad länger als ";
    text += std::to_string(settings::MaxPathBytes);
    text += " Bytes)";
    return text;
  }
  return mapped.folder ? mapped.folder->string() : saveDir + " (ohne Laufwerk)";
}

// Everything from one reading of the key.
void printGame(const settings::GameLink& game, const settings::GameLink::GameKey& key,
               std::ostream& out) {
  out << "Schlüssel: HKEY_LOCAL_MACHINE\\" << key.path << "\n";
  const std::optional<std::string> directory = key.Directory();
  out << "Directory: " << printable(directory ? *directory : std::string("(fehlt)")) << "\n";
  const std::string saveDir =
      directory && !directory->empty() ? *directory + "\\SaveGame" : std::string();
  out << "Spielstand-Ordner: " << printable(saveFolderText(game, saveDir)) << "\n";
  out << "Special: " << (key.Special() ? "gesetzt (Spiel als Balkoth möglich)" : "nicht gesetzt")
      << "\n";
}

std::string errorText(const std::exception& error) {
  if (const auto* own = dynamic_cast<const foundation::Exception*>(&error)) {
    return foundation::cp1252ToUtf8(own->Message());
  }
  return error.what();
}

int runGame(Invocation& invocation) {
  std::optional<bool> special;
  const std::vector<std::string>& args = invocation.args;
  if (!args.empty()) {
    if (args.front() != "--special") {
      return usageError(invocation.err, "unbekannte Angabe \"" + args.front() + "\"");
    }
    if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) {
      return usageError(invocation.err, "--special verlangt on oder off");
    }
    special = args[1] == "on";
  }
  settings::GameLink game;
  invocation.out << "Wine-Präfix: " << game.Prefix().string() << "\n";
  invocation.out << "Registrierung: " << game.RegistryFile().string() << "\n";
  settings::GameLink::Lookup found = game.LookUp();
  if (found.outcome == settings::WineKeyScan::Outcome::TooLarge) {
    invocation.err << foundation::cp1252ToUtf8(
                          settings::gameKeyTooLargeMessage(game.RegistryFile()))
                   << "\n";
    return ExitFailure;
  }
  if (!found.key) {
    invocation.err << "Das Spiel ist in diesem Wine-Präfix nicht installiert.\n";
    return ExitFailure;
  }
  if (special) {
    try {
      found.key = game.SwitchSpecial(*found.key, *special);
    } catch (const std::exception& error) {
      // The report shows what the file holds after the failure.
      found = game.LookUp();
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

const Command& gameCommand() {
  static const Command command{
      "game", "game [--special on|off]",
      "zeigt die Installation des Spiels und schaltet \"Spiel als Balkoth möglich\"", runGame,
      std::string("Zeigt, was der Editor über die Installation des Spiels im Wine-Präfix\n"
                  "weiß ($WINEPREFIX, sonst ~/.wine): Registrierungsschlüssel, Spielordner,\n"
                  "Spielstand-Ordner und den Schalter \"Spiel als Balkoth möglich\".\n"
                  "\n"
                  "Optionen:\n"
                  "  --special on|off  setzt oder löscht den Schalter \"Spiel als Balkoth\n"
                  "                    möglich\" in der Registrierung des Spiels\n") +
          HelpOption};
  return command;
}

}  // namespace kestrion::cli
