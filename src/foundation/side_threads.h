#pragma once
// Threads that work beside the one a command waits for: the writer behind a
// load, the second half of a hex text's conversion, the second maker of a
// hex text's pieces. Each is started here, so that one switch turns them all
// off, and each caller has a way without its thread: where the switch is off
// or no thread is to be had (a build without threads, a process at its
// limit), the calling thread does the work alone, with the same result.
//
// The switch: KESTRION_OFF=threads in the environment (speed_switches.h), or
// SetSideThreads in tests.

#include <functional>
#include <thread>

namespace kestrion::foundation {

/// Whether side threads may be started.
bool SideThreadsOn();
/// Turns side threads on or off from now on; gives the setting before.
bool SetSideThreads(bool on);

/// Starts work on a thread of its own; a thread that is not joinable when
/// side threads are off or no thread is to be had (work is then not run).
std::thread StartSideThread(std::function<void()> work);

}  // namespace kestrion::foundation
