// Blocks given back are kept for the next that asks for as many bytes; one
// that does not fit beside them drops the longest kept, and no more than it
// needs.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "LeanBlock.h"
#include "MemoryBudget.h"

namespace exactcount {
namespace {

constexpr std::size_t BLOCK_BYTES = std::size_t{1} << 20;

TEST(MemoryBudget, ABlockThatDoesNotFitDropsTheLongestKeptFirstAndNoMore) {
  MemoryBudget budget(8 * BLOCK_BYTES);
  std::vector<LeanBlock> blocks(6);
  for (LeanBlock& block : blocks) ASSERT_EQ(block.Allocate(budget, BLOCK_BYTES), MemoryRefusal::None);
  // Three given back, one an age: kept, and still held.
  void* givenBackLast = blocks[2].Data();
  for (std::size_t k = 0; k < 3; ++k) {
    budget.Age();
    blocks[k].Free();
  }
  ASSERT_EQ(budget.Held(), 6 * BLOCK_BYTES);
  // A block of 4 fits beside the 3 in use once two of the kept are dropped.
  LeanBlock wide;
  ASSERT_EQ(wide.Allocate(budget, 4 * BLOCK_BYTES), MemoryRefusal::None);
  EXPECT_EQ(budget.Held(), 8 * BLOCK_BYTES);
  void* kept = budget.Reuse(BLOCK_BYTES);
  EXPECT_EQ(kept, givenBackLast) << "the block given back last was dropped, or every kept block";
  EXPECT_EQ(budget.Reuse(BLOCK_BYTES), nullptr) << "more blocks were kept than fit beside the new one";
  if (kept != nullptr) budget.Keep(kept, BLOCK_BYTES);
}

}  // namespace
}  // namespace exactcount
