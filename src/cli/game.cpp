// kestrion-cli game [--special on|off]: what the editor knows of the game's
// installation in the Wine prefix ($WINEPREFIX, else ~/.wine), and the switch
// of the menu item "Spiel als Balkoth möglich".

#include <exception>
#include <optional>
#include <ostream>

#include "cli/commands.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/language.h"
#include "settings/game_link.h"
#include "settings/registry.h"

namespace kestrion::cli {

using namespace foundation::literals;

namespace {

void printGame(settings::GameLink& game, std::ostream& out) {
  const std::optional<settings::GameLink::GameKey> key = game.OpenGameKey();
  out << "Schlüssel:"_tr8
      << " HKEY_LOCAL_MACHINE\\" << (key ? key->path : std::string()) << "\n";
  const std::optional<std::string> directory = game.GetDirectory();
  out << "Directory: " << (directory ? *directory : "(fehlt)"_tr8) << "\n";
  const std::string saveDir = game.GetSaveGameDir();
  if (saveDir.empty()) {
    out << "Spielstand-Ordner:"_tr8
        << " "
        << "(keiner)"_tr8
        << "\n";
  } else {
    const std::optional<std::filesystem::path> folder = game.GetSaveGameFolder();
    out << "Spielstand-Ordner:"_tr8
        << " "
        << (folder ? folder->string() : foundation::formatText("%1 (ohne Laufwerk)"_tr8, {saveDir}))
        << "\n";
  }
  out << "Special: "
      << (game.GetPlayAsBalkoth() ? "gesetzt (Spiel als Balkoth möglich)"_tr8 : "nicht gesetzt"_tr8)
      << "\n";
}

int runGame(Invocation& invocation) {
  std::optional<bool> special;
  const std::vector<std::string>& args = invocation.args;
  if (!args.empty()) {
    if (args.front() != "--special") {
      return usageError(invocation.err,
                        foundation::formatText("unbekannte Angabe \"%1\""_tr8, {args.front()}));
    }
    if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) {
      return usageError(invocation.err, "--special verlangt on oder off"_tr8);
    }
    special = args[1] == "on";
  }
  settings::GameLink game;
  invocation.out << "Wine-Präfix:"_tr8
                 << " " << game.Prefix().string() << "\n";
  invocation.out << "Registrierung:"_tr8
                 << " " << game.RegistryFile().string() << "\n";
  if (!game.GameInstalled()) {
    invocation.err << "Das Spiel ist in diesem Wine-Präfix nicht installiert."_tr8
                   << "\n";
    return ExitFailure;
  }
  try {
    if (special) {
      game.SetPlayAsBalkoth(*special);
    }
  } catch (const foundation::Exception& error) {
    printGame(game, invocation.out);
    invocation.err << foundation::cp1252ToUtf8(error.Message()) << "\n";
    return ExitFailure;
  } catch (const std::exception& error) {
    printGame(game, invocation.out);
    invocation.err << error.what() << "\n";
    return ExitFailure;
  }
  printGame(game, invocation.out);
  return ExitOk;
}

}  // namespace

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
