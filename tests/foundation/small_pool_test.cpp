#include "foundation/small_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/large_memory.h"

namespace kestrion::foundation {
namespace {

// Pieces of every size up to the largest pooled one and beyond, each filled
// with its own byte: none may overlap another, and each must be aligned.
TEST(SmallPool, PiecesOfEverySizeAreSeparateAndAligned) {
  struct Piece {
    std::uint8_t* bytes;
    std::size_t size;
  };
  std::vector<Piece> pieces;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t size = 1; size <= PoolLargest + 40; size += 3) {
      auto* bytes = static_cast<std::uint8_t*>(PoolAllocate(size));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % PoolGranule, 0U) << size;
      std::memset(bytes, static_cast<int>(pieces.size() % 251), size);
      pieces.push_back({bytes, size});
    }
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto fill = static_cast<std::uint8_t>(i % 251);
    for (std::size_t b = 0; b < pieces[i].size; ++b) {
      ASSERT_EQ(pieces[i].bytes[b], fill) << "piece " << i << " byte " << b;
    }
  }
  for (const Piece& piece : pieces) {
    PoolFree(piece.bytes, piece.size);
  }
}

TEST(SmallPool, ContainersOnThePoolKeepTheirContents) {
  std::vector<std::uint8_t, PoolAllocator<std::uint8_t>> bytes;
  std::vector<std::int64_t, PoolAllocator<std::int64_t>> numbers;
  for (int i = 0; i < 5000; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(i * 7));
    numbers.push_back(std::int64_t{i} * 1000003);
  }
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(bytes[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(i * 7));
    ASSERT_EQ(numbers[static_cast<std::size_t>(i)], std::int64_t{i} * 1000003);
  }
  bytes.clear();
  bytes.shrink_to_fit();
  numbers.clear();
  numbers.shrink_to_fit();
  EXPECT_TRUE(bytes.empty());
}

// While the heap is faulted ahead of the pool on another thread, the pieces
// cut meanwhile hold what is written into them, and the thread stops with its
// owner.
TEST(SmallPool, PiecesCutWhileTheHeapIsFaultedAheadKeepTheirContents) {
  PrepareHeapForLargeGames(std::size_t{64} << 20);
  constexpr std::size_t Size = 256;
  std::vector<std::uint8_t*> pieces;
  {
    const HeapFaultAhead faultAhead;
    for (std::size_t i = 0; i < (std::size_t{24} << 20) / Size; ++i) {
      auto* bytes = static_cast<std::uint8_t*>(PoolAllocate(Size));
      std::memset(bytes, static_cast<int>(i % 251), Size);
      pieces.push_back(bytes);
    }
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    ASSERT_EQ(pieces[i][0], static_cast<std::uint8_t>(i % 251)) << i;
    ASSERT_EQ(pieces[i][Size - 1], static_cast<std::uint8_t>(i % 251)) << i;
    PoolFree(pieces[i], Size);
  }
}

}  // namespace
}  // namespace kestrion::foundation
