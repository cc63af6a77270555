// A helper thread lowers its own priority and nobody else's.

#include "foundation/thread_priority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace kestrion::foundation {
namespace {

int niceOfThisThread() {
  errno = 0;
  // On Linux the nice value belongs to the thread, so the thread id asks for this thread alone.
  return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

TEST(ThreadPriority, OnlyTheCallingThreadGivesWay) {
  const int before = niceOfThisThread();
  int helper = before;
  std::thread([&helper] {
    LowerThisThreadsPriority();
    helper = niceOfThisThread();
  }).join();
  // 19 is the highest nice value: from 16, adding 5 gives 21, and 19 is expected.
  EXPECT_EQ(helper, before + 5 > 19 ? 19 : before + 5);
  EXPECT_EQ(niceOfThisThread(), before);
}

}  // namespace
}  // namespace kestrion::foundation
