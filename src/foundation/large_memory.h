#pragma once
// Memory for the largest saved games: a saved game of some tens of megabytes
// becomes about a million small objects and a few buffers of the file's size.
// On a system with transparent huge pages in "madvise" mode, touching that
// memory in 4 KiB pages costs one page fault per page, which on a virtual
// machine outweighs reading and writing the game itself. These helpers ask for
// huge pages where the memory comes in bulk. They are advice only: where the
// system has no huge pages nothing changes, and no result depends on them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "foundation/byte_stream.h"

// The sanitizers bring their own allocator, which the heap set-up would only
// disturb, and a leak checker that must see every object freed.
#if defined(__SANITIZE_ADDRESS__)
#define KESTRION_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KESTRION_OWN_ALLOCATOR 1
#endif
#endif

namespace kestrion::foundation {

/// Prepares the heap of the program (once; later calls do nothing): the heap
/// keeps memory it has been given instead of handing every freed block back,
/// and a first stretch of heapBytes is set up for huge pages, so that the
/// small objects of a large game come out of huge pages. Call it early in
/// main, before the heap is used much.
void PrepareHeapForLargeGames(std::size_t heapBytes = std::size_t{512} << 20);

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

/// Where the heap is being cut for the small pieces of a game: the pool tells
/// the end of each block it takes (HeapFaultAhead follows it).
void NoteHeapFrontier(std::uintptr_t end) noexcept;

/// While one lives, a thread of its own touches the heap a few MiB ahead of
/// the blocks the pool takes (NoteHeapFrontier), so that the first touch of
/// that memory, slow on a virtual machine, is paid on the other core while
/// this one makes objects. It works only inside the stretch
/// PrepareHeapForLargeGames set up and only where the system populates memory
/// on request (MADV_POPULATE_WRITE); elsewhere it does nothing. At most
/// FaultAheadBytes are touched that the program would not have touched.
class HeapFaultAhead {
 public:
  HeapFaultAhead();
  ~HeapFaultAhead();
  HeapFaultAhead(const HeapFaultAhead&) = delete;
  HeapFaultAhead& operator=(const HeapFaultAhead&) = delete;

 private:
  void run();

  std::atomic<bool> stopping_{false};
  std::thread thread_;
};
inline constexpr std::size_t FaultAheadBytes = std::size_t{2} << 20;

/// Hands an object that lives until the end of a short-lived program (the
/// command-line tool's document and tree) to the end of the process instead of
/// freeing it: a large game is about a million small objects, and freeing them
/// one by one costs more than writing the game. The process gives the memory
/// back as a whole when it ends. Builds with a leak checker free it as usual.
template <class T>
void LeaveToProcessExit(std::unique_ptr<T>& object) {
#if defined(KESTRION_OWN_ALLOCATOR)
  object.reset();
#else
  static_cast<void>(object.release());
#endif
}

}  // namespace kestrion::foundation
