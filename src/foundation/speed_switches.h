#pragma once
// The switches that turn a speed technique off, so that whoever maintains it
// can check that it still pays (README "Speed"): the environment variable
// KESTRION_OFF, read once, lists the techniques to leave out, separated by
// commas:
//
//   threads        no thread beside the main one (side_threads.h)
//   avx2           hex text converted by the token steps alone
//   memory-advice  no huge pages asked for, no memory handed back early
//                  (large_memory.h)
//   write-back     the atomic writer leaves the write-back to the sync
//   leave-at-exit  the command-line tool frees its document and tree before
//                  it ends
//
// No result depends on a switch; only the time does.

#include <string_view>

namespace kestrion::foundation {

/// Whether KESTRION_OFF names the technique.
bool TechniqueOff(std::string_view name);

}  // namespace kestrion::foundation
