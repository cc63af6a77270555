// kestrion-cli with every save held in its middle, for the tests of an
// interrupted save. The atomic writer's fault seam stops at the sync of the
// temporary file (every byte written, nothing renamed), tells the test by
// writing "held\n" to file descriptor 3, and waits there until the test ends
// the process with a signal. Everything else is the tool itself.

#include <unistd.h>

#include <iostream>
#include <ostream>

#include "cli/commands.h"
#include "cli/output.h"
#include "foundation/file_stream.h"

int main(int argc, char** argv) {
  using kestrion::foundation::AtomicFileWriter;
  using kestrion::foundation::WriteStage;
  AtomicFileWriter::setFaultHook([](WriteStage stage) {
    if (stage == WriteStage::Sync) {
      static const char held[] = "held\n";
      [[maybe_unused]] const ssize_t told = ::write(3, held, sizeof held - 1);
      for (;;) {
        ::pause();
      }
    }
    return 0;
  });
  kestrion::cli::DescriptorOutput standardOutput(STDOUT_FILENO);
  std::ostream out(&standardOutput);
  return kestrion::cli::dispatch(argc, argv, out, std::cerr);
}
