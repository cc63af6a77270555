#include <iostream>

#include "cli/commands.h"
#include "foundation/large_memory.h"

int main(int argc, char** argv) {
  kestrion::foundation::PrepareHeapForLargeGames();
  return kestrion::cli::dispatch(argc, argv, std::cout, std::cerr);
}
