#pragma once
// Memory for the largest saved games: a saved game of some tens of megabytes
// becomes about a million small objects and a few buffers of the file's size.
// On a system with transparent huge pages in "madvise" mode, touching that
// memory in 4 KiB pages costs one page fault per page, which on a virtual
// machine outweighs reading and writing the game itself. These helpers ask for
// huge pages where the memory comes in bulk. They are advice only: where the
// system has no huge pages nothing changes, and no result depends on them.

#include <cstddef>

#include "foundation/byte_stream.h"

namespace kestrion::foundation {

/// Prepares the heap of the program (once; later calls do nothing): the heap
/// keeps memory it has been given instead of handing every freed block back,
/// and a first stretch of heapBytes is set up for huge pages, so that the
/// small objects of a large game come out of huge pages. Call it early in
/// main, before the heap is used much.
void PrepareHeapForLargeGames(std::size_t heapBytes = std::size_t{512} << 20);

/// Asks for huge pages for the whole 2 MiB pages inside [data, data + size).
void AdviseHugePages(void* data, std::size_t size);

/// Makes room for size bytes in bytes (its capacity) and advises huge pages
/// for it, before the bytes are written; the contents stay as they are.
void ReserveLarge(Bytes& bytes, std::size_t size);

}  // namespace kestrion::foundation
