// kestrion-cli check FILE: the pre-open check of the editor. Prints the
// position of each of the eight chunk tags, one line each ("LS_VER_ 0").

#include <exception>
#include <ostream>
#include <string_view>

#include "cli/commands.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "savegame/chunk_table.h"

namespace kestrion::cli {

int runCheck(Invocation& invocation) {
  if (invocation.args.empty()) {
    return usageError(invocation.err, "Datei fehlt");
  }
  if (invocation.args.size() > 1) {
    return usageError(invocation.err, "zu viele Argumente");
  }
  const std::string& file = invocation.args.front();
  savegame::ChunkOffsets offsets{};
  try {
    if (savegame::LocateChunksInFile(file, offsets) != 0) {
      invocation.err << file << " ist keine LoM-Datei.\n";
      return ExitFailure;
    }
  } catch (const foundation::Exception& error) {
    invocation.err << foundation::cp1252ToUtf8(error.Message()) << "\n";
    return ExitFailure;
  } catch (const std::exception& error) {
    invocation.err << error.what() << "\n";
    return ExitFailure;
  }
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    invocation.out << std::string_view(savegame::ChunkTable[k].Tag, 7) << ' ' << offsets[k] << '\n';
  }
  return ExitOk;
}

}  // namespace kestrion::cli
