/*
 * Keeps one process-wide switch and asks it before a thread starts, so a start that is switched
 * off or fails comes back as an empty std::thread.
 */
#include "foundation/side_threads.h"

#include <atomic>
#include <system_error>
#include <utility>

#include "foundation/speed_switches.h"

namespace kestrion::foundation {

namespace {

std::atomic<bool>& sideThreads() {
  // The environment is consulted on first use only.
  static std::atomic<bool> on = !TechniqueOff("threads");
  return on;
}

}  // namespace

bool SideThreadsOn() {
  return sideThreads().load(std::memory_order_relaxed);
}

bool SetSideThreads(bool on) {
  return sideThreads().exchange(on);
}

std::thread StartSideThread(std::function<void()> work) {
  if (!SideThreadsOn()) {
    return {};
  }
  try {
    return std::thread(std::move(work));
  } catch (const std::system_error&) {
    return {};
  }
}

}  // namespace kestrion::foundation
