// The successors' slabs of a range of partitions go back to the budget once
// the range is merged, and not before.

#include "SuccessorSlabs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace exactcount {
namespace {

using Chain = SuccessorChain<std::uint64_t, std::uint32_t>;

TEST(SuccessorSlabs, ARangeOfPartitionsFreesItsSlabsWithItsLastChain) {
  // Four partitions a range, blocks of 64 successors; as many blocks a
  // partition as a slab holds, filed in turns as a scatter does, fill
  // exactly 4 slabs a range, each with blocks of all its partitions.
  constexpr std::size_t SLAB_BYTES = std::size_t{64} << 10;
  constexpr std::size_t CAPACITY = 64;
  constexpr int PARTITION_BITS = SUCCESSOR_RANGE_BITS + 2;
  constexpr std::size_t PARTITIONS = std::size_t{1} << PARTITION_BITS;
  constexpr std::size_t RANGES = std::size_t{1} << SUCCESSOR_RANGE_BITS;
  const std::size_t blocksASlab = SLAB_BYTES / Chain::BlockBytes(CAPACITY);
  MemoryBudget budget(std::uint64_t{1} << 30);
  std::vector<Chain> chains(PARTITIONS);
  {
    RangedArenas arenas(budget, SLAB_BYTES, PARTITION_BITS);
    for (std::uint32_t k = 0; k < blocksASlab * CAPACITY; ++k)
      for (std::size_t q = 0; q < PARTITIONS; ++q)
        ASSERT_EQ(chains[q].Push(k * PARTITIONS + q, k, arenas.For(q), CAPACITY), MemoryRefusal::None);
  }
  // Returns the bytes the slabs still hold, those freed given back at once.
  const auto held = [&] {
    budget.DropKept();
    return budget.Held();
  };
  const std::uint64_t all = held();
  EXPECT_EQ(all, RANGES * 4 * SLAB_BYTES);
  for (std::size_t q = 0; q < 3; ++q) chains[q].Free();
  EXPECT_EQ(held(), all) << "a slab went back with blocks of partition 3 still in it";
  chains[3].Free();
  EXPECT_EQ(held(), (RANGES - 1) * 4 * SLAB_BYTES) << "the first range's slabs were not given back with its last chain";
  for (std::size_t q = 4; q < PARTITIONS; ++q) chains[q].Free();
  EXPECT_EQ(held(), 0u);
}

TEST(SuccessorSlabs, PartitionsShareAnArenaOnlyWithinTheirRange) {
  // Up to 2^SUCCESSOR_RANGE_BITS partitions each have an arena of their
  // own; more fall into as many ranges of consecutive partitions.
  MemoryBudget budget(std::uint64_t{1} << 30);
  constexpr std::size_t RANGES = std::size_t{1} << SUCCESSOR_RANGE_BITS;
  for (const int bits : {0, 1, SUCCESSOR_RANGE_BITS, SUCCESSOR_RANGE_BITS + 1, SUCCESSOR_RANGE_BITS + 4}) {
    RangedArenas arenas(budget, std::size_t{64} << 10, bits);
    const std::size_t partitions = std::size_t{1} << bits;
    const std::size_t perRange = partitions < RANGES ? 1 : partitions / RANGES;
    for (std::size_t q = 0; q < partitions; ++q)
      for (std::size_t r = 0; r < q; ++r)
        EXPECT_EQ(&arenas.For(q) == &arenas.For(r), q / perRange == r / perRange) << bits << " bits, " << q << " and " << r;
  }
}

}  // namespace
}  // namespace exactcount
