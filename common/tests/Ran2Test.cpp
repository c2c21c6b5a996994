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

// Returns the congruential state after the given number of steps from s.
std::int32_t StepsFrom(std::int32_t s, int steps) {
  for (int i = 0; i < steps; ++i) s = (1366 * s + 150889) % 714025;
  return s;
}

TEST(CommonRan2, TableIsFilledOnTheFirstCallOnly) {
  common::Ran2 generator;
  generator.Seed(777);
  EXPECT_TRUE(generator.Initialising());
  EXPECT_EQ(generator.State(), 777);  // the seed waits in the state until the first call
  generator.RAN2();
  EXPECT_FALSE(generator.Initialising());
  // The fold-in adds the increment; then 97 slots, the selector and the refill: 99 steps.
  EXPECT_EQ(generator.State(), StepsFrom(777 + 150889, 99));
  generator.RAN2();
  EXPECT_EQ(generator.State(), StepsFrom(777 + 150889, 100));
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
