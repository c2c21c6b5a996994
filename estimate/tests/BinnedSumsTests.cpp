#include "BinnedSums.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "RunSums.h"

namespace estimate {
namespace {

struct Trial {
  double x;
  int length;
  int freeNodes;
  bool deadEnd;
};

// Returns the sums of the trials added one by one into the exact sums: the reference.
RunSums PlainSums(const std::vector<Trial>& trials, std::uint64_t runTrials) {
  RunSums sums = RunSums::ForRun(runTrials);
  for (const Trial& t : trials) sums.Add(t.x, t.length, t.freeNodes, t.deadEnd);
  return sums;
}

// Returns the sums of the same trials added through the bins.
RunSums BinnedRunSums(const std::vector<Trial>& trials, std::uint64_t runTrials) {
  TrialSumsAdder adder;
  adder.Restart(RunSums::ForRun(runTrials));
  for (const Trial& t : trials) adder.Add(t.x, t.length, t.freeNodes, t.deadEnd);
  return adder.Take();
}

// Returns trials of values spread over the whole range of finite doubles (fixed seed).
std::vector<Trial> SpreadOverTheRange() {
  std::vector<Trial> trials;
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> exponent(-1074, 1023);
  for (int i = 0; i < 3000; ++i) {
    const double x = std::exp2(exponent(random)) * (1 + static_cast<double>(random() % 1000) / 1000);
    trials.push_back({std::isfinite(x) ? x : DBL_MAX, static_cast<int>(random() % 1024), static_cast<int>(random() % 1024),
                      random() % 7 == 0});
  }
  return trials;
}

TEST(BinnedSumsTest, TheBinsGiveTheExactSumsBitForBit) {
  // Each case: values where a slip of the bins' exponents, carries or flush would show.
  const double largestSubnormal = DBL_MIN - DBL_TRUE_MIN;
  const struct {
    std::string name;
    std::vector<Trial> trials;
  } cases[] = {
      {"subnormals and the lowest normals (without bins)",
       {{DBL_TRUE_MIN, 1, 2, false}, {3 * DBL_TRUE_MIN, 5, 1000, false}, {largestSubnormal, 1023, 1, false},
        {DBL_MIN, 7, 7, false}, {std::nextafter(DBL_MIN, 1.0), 2, 3, false}, {0, 4, 4, false}}},
      {"the top of the range",
       {{DBL_MAX, 1023, 1023, false}, {DBL_MAX, 1, 0, false}, {std::nextafter(DBL_MAX, 0.0), 9, 1, false},
        {DBL_MAX / 3, 2, 2, false}, {1e308, 0, 1023, false}}},
      {"the edges of the bins: their lowest and highest exponents and the doubles beside them",
       {{0x1p-12, 3, 3, false}, {std::nextafter(0x1p-12, 0.0), 5, 5, false}, {std::nextafter(0x1p244, 0.0), 7, 1, false},
        {0x1p244, 1, 7, false}, {0x1.8p-12, 2, 9, false}}},
      {"the lowest and the top together, with 1 between",
       {{DBL_TRUE_MIN, 1, 1, false}, {DBL_MAX, 1, 1, false}, {1, 1, 1, false}, {DBL_TRUE_MIN, 3, 3, false}}},
      {"dead ends and weights beyond the range are counted apart",
       {{0, 3, 5, true}, {INFINITY, 3, 5, false}, {2.5, 3, 5, false}, {1e300, 6, 2, true}, {7, 8, 9, false}}},
      {"carries across many equal mantissas",
       std::vector<Trial>(5000, Trial{std::nextafter(2.0, 0.0), 1023, 1023, false})},
      {"values spread over the whole range", SpreadOverTheRange()},
  };
  for (const auto& c : cases) {
    const RunSums plain = PlainSums(c.trials, 100000);
    EXPECT_EQ(BinnedRunSums(c.trials, 100000), plain) << c.name;
    EXPECT_EQ(BinnedRunSums(c.trials, 100000).sumX2.ToHex(), plain.sumX2.ToHex()) << c.name;
  }
}

TEST(BinnedSumsTest, AFullBinIsFlushedBeforeItsSquareCouldWrap) {
  // The largest mantissa's square is just below 2^106: MAX_PENDING of them fill a 128-bit bin
  // to just below 2^128, and a few more would wrap it unless the bins were flushed first.
  const Trial big{std::nextafter(1.0, 0.0), 1000, 1000, false};
  const std::uint64_t count = BinnedSums::MAX_PENDING + 3;
  RunSums expected;
  expected.Add(big.x, big.length, big.freeNodes, big.deadEnd);
  for (int doubling = 0; doubling < 22; ++doubling) expected.Merge(RunSums(expected));  // 2^22 trials, exactly
  for (int k = 0; k < 3; ++k) expected.Add(big.x, big.length, big.freeNodes, big.deadEnd);
  ASSERT_EQ(expected.trials, count);

  TrialSumsAdder adder;
  for (std::uint64_t k = 0; k < count; ++k) adder.Add(big.x, big.length, big.freeNodes, big.deadEnd);
  EXPECT_EQ(adder.Sums(), expected);
}

TEST(BinnedSumsTest, SumsAskedForMidwayHoldThePrefixAndARestartDropsWhatWasPending) {
  const std::vector<Trial> trials = SpreadOverTheRange();
  TrialSumsAdder adder;
  adder.Restart(RunSums::ForRun(100000));
  for (std::size_t k = 0; k < trials.size(); ++k) {
    adder.Add(trials[k].x, trials[k].length, trials[k].freeNodes, trials[k].deadEnd);
    if (k % 997 == 0) {
      ASSERT_EQ(adder.Sums(), PlainSums({trials.begin(), trials.begin() + static_cast<std::ptrdiff_t>(k + 1)}, 100000)) << k;
    }
  }
  EXPECT_EQ(adder.Sums(), PlainSums(trials, 100000));

  // Trials added after the last Sums are pending: a restart must not carry them into the new sums.
  adder.Add(12345, 3, 4, false);
  adder.Restart(RunSums::ForRun(100000));
  adder.Add(2, 3, 4, false);
  EXPECT_EQ(adder.Take(), PlainSums({{2, 3, 4, false}}, 100000));
}

}  // namespace
}  // namespace estimate
