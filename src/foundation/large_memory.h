#pragma once
// Memory for the largest saved games: a saved game of some tens of megabytes
// becomes about a million small objects and a few buffers of the file's size.
// On a system with transparent huge pages in "madvise" mode, touching that
// memory in 4 KiB pages costs one page fault per page, which on a virtual
// machine outweighs reading and writing the game itself. These helpers ask for
// huge pages where the memory comes in bulk. They are advice only: where the
// system has no huge pages nothing changes, and no result depends on them.

#include <cstddef>
#include <memory>

#include "foundation/byte_stream.h"
#include "foundation/speed_switches.h"

// The sanitizers bring a leak checker that must see every object freed.
#if defined(__SANITIZE_ADDRESS__)
#define KESTRION_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KESTRION_OWN_ALLOCATOR 1
#endif
#endif

namespace kestrion::foundation {

/// Called first in main(): starts the program afresh with glibc's heap in huge
/// pages (the tunable glibc.malloc.hugetlb=1), unless GLIBC_TUNABLES is set
/// already (the user's own settings, or this restart), memory advice is off
/// (KESTRION_OFF=memory-advice), the address space is limited below 1 GiB
/// or the heap is not glibc's. A game's million
/// small objects come from that heap; in 4 KiB pages their page faults cost
/// three times the rest of a round trip on a virtual machine. The tunable is
/// read only at a program's start, hence the restart (a millisecond or two).
/// When the restart fails the program goes on as it is.
void RestartWithHugePageHeap(char** argv);

/// Asks for huge pages for the whole 2 MiB pages inside [data, data + size).
void AdviseHugePages(void* data, std::size_t size);

/// Hands the memory of the whole 2 MiB pages inside [data, data + size) back
/// to the system; they read as zeros afterwards. Memory a process touches for
/// the first time is slow to come by on a virtual machine (the host must find
/// it too: about a millisecond per megabyte on ours), while memory handed back
/// comes back at once for whatever the program touches next: a buffer whose
/// bytes are done with is worth handing back before new memory is filled.
void GiveBackMemory(void* data, std::size_t size);

/// The pages GiveBackMemory hands back.
inline constexpr std::size_t GiveBackUnit = std::size_t{2} << 20;

/// Hands the memory behind the bytes' size, up to their capacity, back to the
/// system (GiveBackMemory): what a buffer sized for the most it could hold did
/// not need.
void GiveBackUnused(Bytes& bytes);

/// Makes room for size bytes in bytes (its capacity) and advises huge pages
/// for it, before the bytes are written; the contents stay as they are.
void ReserveLarge(Bytes& bytes, std::size_t size);

/// Hands an object that lives until the end of a short-lived program (the
/// command-line tool's document and tree) to the end of the process instead of
/// freeing it: a large game is about a million small objects, and freeing them
/// one by one costs more than writing the game. The process gives the memory
/// back as a whole when it ends. Builds with a leak checker free it as usual.
/// KESTRION_OFF=leave-at-exit frees it too (speed_switches.h).
template <class T>
void LeaveToProcessExit(std::unique_ptr<T>& object) {
#if defined(KESTRION_OWN_ALLOCATOR)
  object.reset();
#else
  if (TechniqueOff("leave-at-exit")) {
    object.reset();
  } else {
    static_cast<void>(object.release());
  }
#endif
}

}  // namespace kestrion::foundation
