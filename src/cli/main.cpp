#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
  return kestrion::cli::dispatch(argc, argv, std::cout, std::cerr);
}
