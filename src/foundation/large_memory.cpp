#include "foundation/large_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace kestrion::foundation {

namespace {

constexpr std::size_t HugePage = GiveBackUnit;

// Below this size a buffer is not worth the advice.
constexpr std::size_t LargeBuffer = std::size_t{4} << 20;

// Blocks the heap is grown with: below the largest threshold at which the
// allocator still serves a block from the heap instead of mapping it.
[[maybe_unused]] constexpr std::size_t GrowthBlock = std::size_t{16} << 20;

#if !defined(MADV_POPULATE_WRITE)
constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14
#endif

// The stretch PrepareHeapForLargeGames set up for huge pages (empty when it
// did not), the end of the pool's last block in it, and a count of the moves
// of that end, which HeapFaultAhead waits on.
std::atomic<std::uintptr_t> preparedLow{0};
std::atomic<std::uintptr_t> preparedHigh{0};
std::atomic<std::uintptr_t> heapFrontier{0};
std::atomic<std::uint32_t> frontierMoves{0};

std::uintptr_t hugePageAbove(std::uintptr_t address) {
  return (address + HugePage - 1) & ~(HugePage - 1);
}

// Gives advice for the whole 2 MiB pages inside [data, data + size).
void adviseWholeHugePages(void* data, std::size_t size, int advice) {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = hugePageAbove(begin);
  const std::uintptr_t end = (begin + size) & ~(HugePage - 1);
  if (data != nullptr && first < end) {
    ::madvise(reinterpret_cast<void*>(first), end - first, advice);
  }
}

}  // namespace

void NoteHeapFrontier(std::uintptr_t address) noexcept {
  std::uintptr_t seen = heapFrontier.load(std::memory_order_relaxed);
  while (address > seen &&
         !heapFrontier.compare_exchange_weak(seen, address, std::memory_order_relaxed)) {
  }
  if (address > seen) {
    frontierMoves.fetch_add(1, std::memory_order_release);
    frontierMoves.notify_one();
  }
}

HeapFaultAhead::HeapFaultAhead() {
  if (preparedHigh.load(std::memory_order_relaxed) == 0) {
    return;
  }
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread to be had: the memory is touched where it is used.
  }
}

HeapFaultAhead::~HeapFaultAhead() {
  if (thread_.joinable()) {
    stopping_.store(true, std::memory_order_relaxed);
    frontierMoves.fetch_add(1, std::memory_order_release);
    frontierMoves.notify_all();
    thread_.join();
  }
}

void HeapFaultAhead::run() {
  const std::uintptr_t low = preparedLow.load(std::memory_order_relaxed);
  const std::uintptr_t high = preparedHigh.load(std::memory_order_relaxed);
  std::uintptr_t populated = 0;
  for (;;) {
    const std::uint32_t moves = frontierMoves.load(std::memory_order_acquire);
    if (stopping_.load(std::memory_order_relaxed)) {
      return;
    }
    // The huge page the frontier lies in is touched already (the heap wrote
    // its bookkeeping there); the next ones are populated.
    const std::uintptr_t frontier = heapFrontier.load(std::memory_order_relaxed);
    const std::uintptr_t from = std::max(populated, hugePageAbove(frontier));
    const std::uintptr_t to = std::min(hugePageAbove(frontier) + FaultAheadBytes, high);
    if (frontier >= low && from < to) {
      if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0) {
        return;  // not to be had here
      }
      populated = to;
      continue;
    }
    frontierMoves.wait(moves, std::memory_order_acquire);
  }
}

void AdviseHugePages(void* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  // A system without huge pages refuses the advice, which changes nothing.
  adviseWholeHugePages(data, size, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

void GiveBackMemory(void* data, std::size_t size) {
  // A system that refuses keeps the memory, which changes nothing.
  adviseWholeHugePages(data, size, MADV_DONTNEED);
}

void GiveBackUnused(Bytes& bytes) {
  GiveBackMemory(bytes.data() + bytes.size(), bytes.capacity() - bytes.size());
}

void ReserveLarge(Bytes& bytes, std::size_t size) {
  if (size <= bytes.capacity()) {
    return;
  }
  bytes.reserve(size);
  if (size >= LargeBuffer) {
    AdviseHugePages(bytes.data(), bytes.capacity());
  }
}

void PrepareHeapForLargeGames(std::size_t heapBytes) {
#if defined(__GLIBC__) && !defined(KESTRION_OWN_ALLOCATOR)
  static bool prepared = false;
  if (prepared) {
    return;
  }
  prepared = true;
  // Freed memory stays with the heap (it is reused by the next game) and the
  // blocks below stay on the heap rather than being mapped one by one.
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(heapBytes * 2));
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(GrowthBlock * 2));
  // Grow the heap by heapBytes at once, without touching it: the allocator
  // adds its top pad to the one block it takes (one move of the break, where
  // a block at a time cost a system call and a page fault each), and the block
  // freed merges into the free top, from which the small objects are cut.
  // The stretch is advised huge pages.
  ::mallopt(M_TOP_PAD, static_cast<int>(heapBytes));
  void* block = std::malloc(GrowthBlock);
  ::mallopt(M_TOP_PAD, static_cast<int>(GrowthBlock));
  if (block == nullptr) {
    return;
  }
  // The stretch by address: the block goes back to the heap below.
  const auto low = reinterpret_cast<std::uintptr_t>(block);
  const auto high = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  // Where the break could not move, the allocator mapped the memory
  // elsewhere: no stretch to prepare.
  const bool contiguous = high != static_cast<std::uintptr_t>(-1) && low < high &&
                          high - low >= heapBytes && high - low <= heapBytes + GrowthBlock * 2;
  if (contiguous) {
    AdviseHugePages(block, high - low);
    preparedLow.store(low, std::memory_order_relaxed);
    preparedHigh.store(high, std::memory_order_relaxed);
  }
  std::free(block);
  // Taking and freeing the block wrote the heap's bookkeeping behind it. A
  // 2 MiB stretch with one touched 4 KiB page can no longer become a huge
  // page, so the stretch would be filled in 4 KiB page faults later. When the
  // block has merged into the free top of the heap (its size covers the
  // stretch), nothing lives behind the top's own header: those pages are
  // handed back untouched, and the whole stretch faults in as huge pages.
  if (contiguous && ::mallinfo2().keepcost >= high - low) {
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (low + 2 * pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t last = high & ~(pageSize - 1);
    if (first < last) {
      ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
  }
#else
  (void)heapBytes;
#endif
}

}  // namespace kestrion::foundation
