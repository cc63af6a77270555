#pragma once
// A helper thread whose work can wait (the writer that follows a load) gives
// way to the thread a command waits for: on a machine with two cores and more
// busy threads the system would otherwise let them take turns with that
// thread on its core.

namespace kestrion::foundation {

/// Lowers the calling thread's priority by a few steps (nice 5; Linux keeps
/// the value per thread). Does nothing where the system refuses.
void LowerThisThreadsPriority() noexcept;

}  // namespace kestrion::foundation
