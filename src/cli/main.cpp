#include <unistd.h>

#include <iostream>
#include <ostream>

#include "cli/commands.h"
#include "cli/output.h"
#include "foundation/language.h"
#include "foundation/large_memory.h"
#include "foundation/temporary_files.h"

int main(int argc, char** argv) {
  kestrion::foundation::RestartWithHugePageHeap(argv);
  // A file size limit makes a write fail (a write error, or a failed
  // output) instead of ending the tool without a word.
  kestrion::foundation::ignoreFileSizeSignal();
  // The tool follows the locale alone; the editor's stored choice is the
  // editor's. --lang overrides it (dispatch).
  kestrion::foundation::setInterfaceLanguage(kestrion::foundation::languageFromEnvironment());
  // Standard output through a buffer that keeps the cause of a failed write,
  // for the report of the output's failure (cli/output.h).
  kestrion::cli::DescriptorOutput standardOutput(STDOUT_FILENO);
  std::ostream out(&standardOutput);
  return kestrion::cli::dispatch(argc, argv, out, std::cerr);
}
