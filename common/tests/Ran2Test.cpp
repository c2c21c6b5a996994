#include "Ran2.h"

#include <gtest/gtest.h>

namespace {

// Expected values worked out from the constants alone: the fold-in, 97 table
// steps, the selector step, then slot 1 + 97 y div 714025 per call.
TEST(CommonRan2, FirstValuesFromTheConstants) {
  struct Case {
    std::int32_t seed;
    std::vector<std::int32_t> tableValues;
  };
  const Case cases[] = {
      {0, {343002, 36252, 61634}},
      {31999, {143954, 488543}},
      {12345, {686380}},
  };
  for (const Case& c : cases) {
    common::Ran2 generator;
    generator.Seed(c.seed);
    for (std::int32_t value : c.tableValues)
      EXPECT_DOUBLE_EQ(generator.RAN2().Value(), value * 1.400512E-6) << "seed " << c.seed;
  }
}

TEST(CommonRan2, TableIsFilledOnTheFirstCallOnly) {
  common::Ran2 generator;
  generator.Seed(777);
  EXPECT_TRUE(generator.Initialising());
  EXPECT_EQ(generator.State(), 777);  // the seed waits in the state until the first call
  generator.RAN2();
  EXPECT_FALSE(generator.Initialising());
  EXPECT_EQ(generator.Steps(), 99);  // 97 slots, the selector, the refill
  const std::int32_t before = generator.State();
  generator.RAN2();
  EXPECT_EQ(generator.Steps(), 100);
  EXPECT_EQ(generator.State(), (1366 * before + 150889) % 714025);
}

TEST(CommonRan2, FoldInAddsTheIncrement) {
  // The first table slot is one step from seed + 150889.
  common::Ran2 generator;
  generator.Seed(5);
  generator.RAN2();
  const std::int32_t folded = 5 + 150889;
  const std::int32_t firstSlot = (1366 * folded + 150889) % 714025;
  // Slot 1 is refilled only when the selector picks it; check whichever slot the first call did not take.
  bool found = false;
  for (int slot = 1; slot <= 97 && !found; ++slot) found = generator.TableEntry(slot) == firstSlot;
  EXPECT_TRUE(found);
}

TEST(CommonRan2, EqualSeedsGiveEqualSequencesInRange) {
  common::Ran2 a, b, other;
  a.Seed(31999);
  b.Seed(31999);
  other.Seed(31998);
  bool differs = false;
  for (int i = 0; i < 100000; ++i) {
    const double x = a.RAN2().Value();
    ASSERT_EQ(x, b.RAN2().Value());
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    differs |= x != other.RAN2().Value();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
