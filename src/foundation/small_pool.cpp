#include "foundation/small_pool.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "foundation/large_memory.h"

namespace kestrion::foundation {

#if defined(KESTRION_OWN_ALLOCATOR)

void* PoolAllocate(std::size_t size) {
  return ::operator new(size);
}

void PoolFree(void* piece, std::size_t /*size*/) noexcept {
  ::operator delete(piece);
}

#else

namespace {

constexpr std::size_t SizeClasses = PoolLargest / PoolGranule;
// Blocks stay below the size from which the heap maps memory of its own, so
// that they come out of the huge pages prepared for large games.
constexpr std::size_t BlockSize = std::size_t{1} << 20;

struct FreePiece {
  FreePiece* next;
};

struct Pool {
  // free[c]: pieces of (c + 1) * PoolGranule bytes
  std::array<FreePiece*, SizeClasses> free{};
  std::uint8_t* next = nullptr;  // the unused rest of the current block
  std::uint8_t* end = nullptr;
};

constinit thread_local Pool pool;

std::size_t classOf(std::size_t size) {
  return size == 0 ? 0 : (size - 1) / PoolGranule;
}

}  // namespace

void* PoolAllocate(std::size_t size) {
  if (size > PoolLargest) {
    return ::operator new(size);
  }
  Pool& own = pool;
  const std::size_t sizeClass = classOf(size);
  if (FreePiece* piece = own.free[sizeClass]) {
    own.free[sizeClass] = piece->next;
    return piece;
  }
  const std::size_t bytes = (sizeClass + 1) * PoolGranule;
  if (static_cast<std::size_t>(own.end - own.next) < bytes) {
    // The rest of the old block (less than one piece of this size) is left.
    auto* block = static_cast<std::uint8_t*>(std::malloc(BlockSize));
    if (block == nullptr) {
      throw std::bad_alloc();
    }
    own.next = block;
    own.end = block + BlockSize;
    NoteHeapFrontier(reinterpret_cast<std::uintptr_t>(block + BlockSize));
  }
  void* piece = own.next;
  own.next += bytes;
  return piece;
}

void PoolFree(void* piece, std::size_t size) noexcept {
  if (piece == nullptr) {
    return;
  }
  if (size > PoolLargest) {
    ::operator delete(piece);
    return;
  }
  Pool& own = pool;
  const std::size_t sizeClass = classOf(size);
  auto* freed = static_cast<FreePiece*>(piece);
  freed->next = own.free[sizeClass];
  own.free[sizeClass] = freed;
}

#endif

}  // namespace kestrion::foundation
