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
    gridwalks::Ran2 generator;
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
  gridwalks::Ran2 generator;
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
  gridwalks::Ran2 a, b, other;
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

namespace {

// RAN2 as its rule states it, the selector picking the slot at every call:
// the reference for the generator, which works each slot out in advance.
struct PlainRan2 {
  std::int32_t s;
  std::int32_t y = 0;
  std::int32_t table[98] = {};
  bool initialise = true;

  std::int32_t Step() { return s = (1366 * s + 150889) % 714025; }
  // Returns the value behind the next number (the number is the value times 1.400512E-6).
  std::int32_t NextValue() {
    if (initialise) {
      initialise = false;
      s = (s + 150889) % 714025;
      for (int j = 1; j <= 97; ++j) table[j] = Step();
      y = Step();
    }
    const std::int32_t j = 1 + (97 * y) / 714025;
    y = table[j];
    table[j] = Step();
    return y;
  }
};

// Long runs against the plain rule: every number, and the state after it;
// the cursor's draws, with and without drawing, keep to the same sequence.
TEST(CommonRan2, FollowsThePlainRuleThroughLongRuns) {
  for (std::int32_t seed : {0, 1, 4, 12345, 31999}) {
    gridwalks::Ran2 generator, cursorGenerator;
    generator.Seed(seed);
    cursorGenerator.Seed(seed);
    PlainRan2 reference{seed}, cursorReference{seed};
    for (int i = 0; i < 200000; ++i) {
      ASSERT_EQ(generator.RAN2().Value(), reference.NextValue() * 1.400512E-6) << "seed " << seed << " call " << i;
      ASSERT_EQ(generator.State(), reference.s);
    }
    // In runs of cursor draws, some skipped: a skipped draw changes nothing.
    for (int run = 0; run < 2000; ++run) {
      gridwalks::Ran2::Cursor cursor = cursorGenerator.Hold();
      for (int k = 0; k < 100; ++k) {
        const bool draw = (run * 7 + k * 3) % 5 != 0;
        const std::int32_t value = cursorGenerator.DrawValueIf(cursor, draw);
        if (draw) {
          ASSERT_EQ(value, cursorReference.NextValue()) << "seed " << seed << " run " << run;
        }
      }
      if (run % 2 == 0) {
        ASSERT_EQ(cursorGenerator.Draw(cursor), cursorReference.NextValue() * 1.400512E-6);
      }
      cursorGenerator.Release(cursor);
      ASSERT_EQ(cursorGenerator.State(), cursorReference.s);
    }
  }
}

// The least values at or above a bound: each splits the values exactly
// where the numbers pass the bound, and a bound above every number has none.
TEST(CommonRan2, FirstValueSplitsTheNumbersAtTheBound) {
  const auto number = [](std::int32_t y) { return static_cast<double>(y) * gridwalks::Ran2::SCALE; };
  for (double bound : {0.0, 1e-9, 0.25, 1.0 / 3, 0.5, 0.75, 3.0 / 7, 0.9999992, 1.0, 2.0}) {
    const std::int32_t atLeast = gridwalks::Ran2::FirstValueAtLeast(bound);
    const std::int32_t above = gridwalks::Ran2::FirstValueAbove(bound);
    SCOPED_TRACE(bound);
    if (atLeast < gridwalks::Ran2::MODULUS) {
      EXPECT_GE(number(atLeast), bound);
    }
    if (atLeast > 0) {
      EXPECT_LT(number(atLeast - 1), bound);
    }
    if (above < gridwalks::Ran2::MODULUS) {
      EXPECT_GT(number(above), bound);
    }
    if (above > 0) {
      EXPECT_LE(number(above - 1), bound);
    }
  }
  EXPECT_EQ(gridwalks::Ran2::FirstValueAtLeast(0.0), 0);
  EXPECT_EQ(gridwalks::Ran2::FirstValueAbove(0.0), 1);
  EXPECT_EQ(gridwalks::Ran2::FirstValueAtLeast(1.0), gridwalks::Ran2::MODULUS);
  EXPECT_EQ(gridwalks::Ran2::FirstValueAbove(number(gridwalks::Ran2::MODULUS - 1)), gridwalks::Ran2::MODULUS);
}

}  // namespace
