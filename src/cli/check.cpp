// kestrion-cli check [--] FILE: the pre-open check of the editor. Prints the
// position of each of the eight chunk tags, one line each ("LS_VER_ 0"). FILE
// may be a saved game or its annotated hex text; for hex text the positions
// are those in the converted image.

#include <exception>
#include <ostream>
#include <string_view>

#include "cli/commands.h"
#include "cli/input.h"
#include "foundation/language.h"
#include "savegame/chunk_table.h"
#include "savegame/saved_game_file.h"

namespace kestrion::cli {

using namespace foundation::literals;

namespace {

int runCheck(Invocation& invocation) {
  const ParsedArgs parsed = parseArgs(invocation.args, {});
  if (!parsed.usageProblem.empty()) {
    return usageError(invocation.err, parsed.usageProblem);
  }
  if (parsed.positional.empty()) {
    return usageError(invocation.err, "Datei fehlt"_tr8);
  }
  if (parsed.positional.size() > 1) {
    return usageError(invocation.err, "zu viele Argumente"_tr8);
  }
  const std::string& file = parsed.positional.front();
  savegame::ChunkOffsets offsets{};
  try {
    offsets = savegame::checkSavedGameFile(file);
  } catch (const std::exception& error) {
    printError(invocation.err, error);
    return ExitFailure;
  }
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    invocation.out << std::string_view(savegame::ChunkTable[k].Tag, 7) << ' ' << offsets[k] << '\n';
  }
  return ExitOk;
}

}  // namespace

Command checkCommand() {
  return {"check", "check [--] FILE",
          "prüft, ob FILE ein Spielstand ist, und nennt die Lage der Chunks"_tr8, runCheck,
          "Prüft, ob FILE ein Spielstand von Lords of Magic ist, und gibt die Lage\n"
          "der acht Chunks (Name und Offset) aus. Die Datei wird nicht verändert.\n"
          "\n"
          "Optionen:\n"_tr8 +
              endOfOptionsOption() + helpOption()};
}

}  // namespace kestrion::cli
