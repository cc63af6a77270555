#include <iostream>

#include "cli/commands.h"
#include "foundation/language.h"
#include "foundation/large_memory.h"

int main(int argc, char** argv) {
  kestrion::foundation::PrepareHeapForLargeGames();
  // The tool follows the locale alone; the editor's stored choice is the
  // editor's. --lang overrides it (dispatch).
  kestrion::foundation::setInterfaceLanguage(kestrion::foundation::languageFromEnvironment());
  return kestrion::cli::dispatch(argc, argv, std::cout, std::cerr);
}
