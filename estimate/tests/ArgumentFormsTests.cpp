/*
 * Feeds accepted and refused texts to the parsers of trial counts, biases, grids, seeds and
 * shards. Each parser returns an optional, empty on refusal, and takes a string for the problem;
 * for all but seeds the tests also require that message to begin with "must".
 */
#include "ArgumentForms.h"

#include <gtest/gtest.h>

namespace estimate {
namespace {

TEST(ArgumentFormsTest, TrialsAcceptWholeNumbersInEitherStyle) {
  // A fraction passes when its exponent makes the number whole: 1.50e2 is 150, while 2.55e1 below
  // is 25.5 and refused. The largest value is 2^63 - 1, which a double cannot hold, so a detour
  // through double would show.
  const struct {
    const char* text;
    std::uint64_t trials;
  } good[] = {
      {"1", 1},           {"1000000", 1000000},   {"1e8", 100000000},      {"1E8", 100000000},
      {"2.5e6", 2500000}, {"1.0", 1},             {"1.50e2", 150},         {"1e+3", 1000},
      {"007", 7},         {"9223372036854775807", 9223372036854775807ULL}, {"9.223372036854775807e18", 9223372036854775807ULL},
  };
  for (const auto& [text, trials] : good) {
    std::string problem;
    EXPECT_EQ(ParseTrials(text, problem), std::optional<std::uint64_t>(trials)) << text << ": " << problem;
  }
  for (const char* text : {"0", "-3", "-1e3", "0e5", "1.5", "2.55e1", "1e19", "9223372036854775808", "1e", "e5",
                           "abc", "", "1e-2", "12 ", " 12", "1x", "+5", "1e400"}) {
    std::string problem;
    EXPECT_FALSE(ParseTrials(text, problem)) << text;
    EXPECT_EQ(problem.substr(0, 4), "must") << text;
  }
}

TEST(ArgumentFormsTest, BiasMustLieStrictlyBetweenMinusOneAndOne) {
  for (const auto& [text, bias] : {std::pair{"0", 0.0}, {"0.5", 0.5}, {"-0.999", -0.999}, {"9e-1", 0.9}}) {
    std::string problem;
    EXPECT_EQ(ParseBias(text, problem), std::optional<double>(bias)) << text;
  }
  // NaN compares false with both limits, so a check that only looks for values at or beyond them
  // would let it pass.
  for (const char* text : {"1", "-1", "1.0", "2", "nan", "inf", "", "0.5x", " 0.5", "abc"}) {
    std::string problem;
    EXPECT_FALSE(ParseBias(text, problem)) << text;
    EXPECT_EQ(problem.substr(0, 4), "must") << text;
  }
}

TEST(ArgumentFormsTest, GridsHoldTwoToMaxNodesPerSide) {
  for (const auto& [text, rows, cols] : {std::tuple{"11x11", 11, 11}, {"2x2", 2, 2}, {"32x32", 32, 32},
                                         {"2x512", 2, 512}, {"3X5", 3, 5}}) {
    std::string problem;
    const std::optional<GridSize> grid = ParseGrid(text, problem);
    ASSERT_TRUE(grid) << text;
    EXPECT_EQ(grid->rows, rows);
    EXPECT_EQ(grid->cols, cols);
  }
  // The product of the sides is limited too: 32x32 and 2x512 are 1024 nodes and pass, 2x513 is
  // 1026 and fails. 1x5 fails for its short side.
  for (const char* text : {"1x5", "5x1", "40x40", "33x32", "2x513", "11", "x11", "11x", "11x11x2", "-2x5", "ax3", ""}) {
    std::string problem;
    EXPECT_FALSE(ParseGrid(text, problem)) << text;
    EXPECT_EQ(problem.substr(0, 4), "must") << text;
  }
}

TEST(ArgumentFormsTest, SeedsTakeAllOf64BitsAndShardsNeedKBelowN) {
  std::string problem;
  EXPECT_EQ(ParseSeed("18446744073709551615", problem), std::optional<std::uint64_t>(18446744073709551615ULL));
  EXPECT_EQ(ParseSeed("0", problem), std::optional<std::uint64_t>(0));
  for (const char* text : {"18446744073709551616", "-1", "0x10", "1e3", ""}) EXPECT_FALSE(ParseSeed(text, problem)) << text;

  const std::optional<ShardSelection> shard = ParseShard("3/4", problem);
  ASSERT_TRUE(shard);
  EXPECT_EQ(shard->index, 3U);
  EXPECT_EQ(shard->count, 4U);
  // Indices count from 0, so 3/4 is the last of four shards and 4/4 is refused.
  for (const char* text : {"4/4", "0/0", "5/4", "-1/4", "1/", "/4", "1-4", "1/4/5", ""}) {
    EXPECT_FALSE(ParseShard(text, problem)) << text;
    EXPECT_EQ(problem.substr(0, 4), "must") << text;
  }
}

}  // namespace
}  // namespace estimate
