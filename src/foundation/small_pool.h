#pragma once
// Memory for the many small pieces of a loaded game: a large saved game is
// about a million objects, records and lists of a few dozen bytes each. The
// general heap spends a header and a search on each of them; the pool cuts
// them from large blocks by size, with one free list per size, so that a
// piece costs no more than its own bytes, rounded up to PoolGranule.
//
// Memory the pool has taken stays with it for the life of the process (as the
// heap keeps what it was given, see PrepareHeapForLargeGames): a freed piece
// is reused for the next piece of its size. Each thread cuts from blocks of
// its own; a piece may be freed by any thread. Builds with a sanitizer take
// every piece from the general heap, so that the checker sees each one.
//
// Pieces are aligned to PoolGranule (8) bytes, which is enough for every type
// the model keeps in them (pointers, integers, bytes); PoolAllocator refuses a
// type that needs more at compile time.

#include <cstddef>
#include <new>

namespace kestrion::foundation {

inline constexpr std::size_t PoolGranule = 8;
/// Larger pieces come from the general heap.
inline constexpr std::size_t PoolLargest = 512;

/// size bytes aligned to PoolGranule; raises std::bad_alloc when no memory is
/// left.
void* PoolAllocate(std::size_t size);
/// Gives back a piece of PoolAllocate; size must be the size it was asked for.
void PoolFree(void* piece, std::size_t size) noexcept;

/// A standard allocator on the pool, for the containers of the model.
template <class T>
class PoolAllocator {
 public:
  static_assert(alignof(T) <= PoolGranule, "the pool aligns to 8 bytes only");
  using value_type = T;

  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(PoolAllocate(count * sizeof(T))); }
  void deallocate(T* piece, std::size_t count) noexcept { PoolFree(piece, count * sizeof(T)); }

  template <class U>
  bool operator==(const PoolAllocator<U>& /*other*/) const noexcept {
    return true;
  }
};

}  // namespace kestrion::foundation
