/*
 * Sets the calling thread's nice value on Linux, ignoring a refusal, and does nothing on other
 * systems.
 */
#include "foundation/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace kestrion::foundation {

void LowerThisThreadsPriority() noexcept {
#if defined(__linux__)
  constexpr int Niceness = 5;
  [[maybe_unused]] const int ignored =
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), Niceness);
#endif
}

}  // namespace kestrion::foundation
