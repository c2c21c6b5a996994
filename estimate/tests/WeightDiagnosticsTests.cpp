#include "WeightDiagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "LargestWeights.h"

namespace estimate {
namespace {

// Returns a uniform number in [0, 1) with 53 random bits, the same on every platform.
double Uniform(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1p-53; }

// Returns n draws of the generalized Pareto distribution of shape xi and scale 1, ascending.
std::vector<double> ParetoSample(double xi, std::size_t n, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<double> x(n);
  for (double& value : x) {
    const double u = Uniform(random);
    value = xi == 0 ? -std::log1p(-u) : (std::pow(1 - u, -xi) - 1) / xi;
  }
  std::sort(x.begin(), x.end());
  return x;
}

// Returns the weights in descending order.
std::vector<double> Descending(std::vector<double> x) {
  std::sort(x.begin(), x.end(), std::greater<>());
  return x;
}

// Returns the sum of the weights.
long double SumOf(const std::vector<double>& x) {
  long double sum = 0;
  for (const double value : x) sum += value;
  return sum;
}

TEST(TailSizeTest, IsTheSmallestOfAFifthThreeRootsAndTheCapRoundedUp) {
  const struct {
    std::uint64_t trials;
    std::uint64_t tail;
  } cases[] = {{0, 0}, {1, 1}, {4, 1}, {6, 2}, {20, 4}, {21, 5}, {100, 20}, {225, 45}, {226, 46},
               {10000, 300}, {100000, 949}, {1000000, 3000}, {20000, 425},
               {11111111, 10000}, {11000000, 9950}, {std::uint64_t{1} << 62, 10000}};
  for (const auto& c : cases) {
    EXPECT_EQ(TailSize(c.trials), c.tail) << c.trials;
    EXPECT_EQ(KeptWeights(c.trials), c.tail + 1) << c.trials;
  }
}

TEST(GeneralizedParetoKTest, RecoversTheShapeOfKnownTails) {
  // The fit's standard error is about (1 + xi) / sqrt(n); the prior pulls by 10 / (n + 10) of the
  // way to 0.5. Each shape on two seeds.
  constexpr std::size_t N = 4000;
  for (const double xi : {0.0, 0.25, 0.5, 0.9, 1.5}) {
    for (const std::uint64_t seed : {11U, 12U}) {
      const std::optional<double> k = GeneralizedParetoK(ParetoSample(xi, N, seed));
      ASSERT_TRUE(k) << xi;
      const double bound = 4 * (1 + xi) / std::sqrt(static_cast<double>(N)) + std::abs(0.5 - xi) * 10 / (N + 10);
      EXPECT_NEAR(*k, xi, bound) << "xi " << xi << " seed " << seed;
    }
  }
  // A light tail with an upper end (uniform excesses: k = -1) is told from an exponential one.
  std::mt19937_64 random(5);
  std::vector<double> uniform(N);
  for (double& value : uniform) value = Uniform(random);
  std::sort(uniform.begin(), uniform.end());
  EXPECT_LT(*GeneralizedParetoK(uniform), -0.8);
}

TEST(GeneralizedParetoKTest, DoesNotDependOnTheUnitAndNeedsAScale) {
  const std::vector<double> x = ParetoSample(0.6, 1000, 3);
  std::vector<double> scaled = x;
  for (double& value : scaled) value *= 1e200;
  EXPECT_NEAR(*GeneralizedParetoK(scaled), *GeneralizedParetoK(x), 1e-9);
  EXPECT_FALSE(GeneralizedParetoK({1, 2, 3, 4}));  // fewer than MIN_TAIL_WEIGHTS
  EXPECT_FALSE(GeneralizedParetoK({0, 0, 0, 0, 0, 0, 0, 5}));  // the lower quarter is 0: no scale
}

TEST(DiagnoseTest, TellsCalmWeightsFromHeavyOnesAndSaysWhy) {
  constexpr std::uint64_t N = 100000;
  // Returns n weights: offset plus generalized Pareto draws of shape xi.
  const auto weights = [](double offset, double xi, std::uint64_t seed) {
    std::vector<double> x = ParetoSample(xi, N, seed);
    for (double& value : x) value += offset;
    return Descending(x);
  };
  const std::vector<double> calm = weights(1, 0, 1);
  const std::vector<double> heavy = weights(100, 0.9, 2);  // no finite variance, yet no weight rules
  std::vector<double> oneRules(N, 1.0);
  oneRules[0] = 1e4;
  const struct {
    const char* what;
    std::uint64_t trials;
    std::vector<double> largest;
    Doubt doubt;
  } cases[] = {
      {"calm", N, calm, Doubt::NONE},
      {"heavy tail", N, heavy, Doubt::HEAVY_TAIL},
      {"one weight rules", N, oneRules, Doubt::ONE_WEIGHT_RULES},
      {"a handful reach the target", N, {5, 4, 3, 2, 1, 1}, Doubt::ONE_WEIGHT_RULES},
      {"flat", 1000, std::vector<double>(1000, 7.0), Doubt::NONE},
      {"too few trials", 20, std::vector<double>(20, 7.0), Doubt::FEW_TRIALS},
      {"all zero", 500, {}, Doubt::NO_WEIGHT},
  };
  for (const auto& c : cases) {
    const WeightDiagnostics d = Diagnose(c.trials, SumOf(c.largest), c.largest);
    EXPECT_EQ(d.doubt, c.doubt) << c.what;
    EXPECT_EQ(d.Reliable(), c.doubt == Doubt::NONE) << c.what;
  }
  const WeightDiagnostics calmFigures = Diagnose(N, SumOf(calm), calm);
  EXPECT_NEAR(*calmFigures.paretoK, 0, 4.0 / std::sqrt(949.0));
  EXPECT_DOUBLE_EQ(*calmFigures.maxXShare, static_cast<double>(calm.front() / SumOf(calm)));
  EXPECT_GT(*Diagnose(N, SumOf(heavy), heavy).paretoK, PARETO_K_LIMIT);
  EXPECT_FALSE(Diagnose(1000, 7000, std::vector<double>(1000, 7.0)).paretoK);  // nothing above the threshold
  EXPECT_EQ(Diagnose(0, 0, {}).doubt, Doubt::NO_ESTIMATE);
}

TEST(DiagnoseTest, NeedsOnlyTheKeptLargestWeights) {
  constexpr std::uint64_t N = 50000;
  std::vector<double> all = Descending(ParetoSample(0.4, N, 9));
  const long double sum = SumOf(all);
  const std::vector<double> kept(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(KeptWeights(N)));
  const WeightDiagnostics fromAll = Diagnose(N, sum, all);
  const WeightDiagnostics fromKept = Diagnose(N, sum, kept);
  EXPECT_EQ(fromKept.paretoK, fromAll.paretoK);  // to the last bit
  EXPECT_EQ(fromKept.maxXShare, fromAll.maxXShare);
  EXPECT_EQ(fromKept.doubt, fromAll.doubt);
  // One weight fewer and the threshold is taken as 0: another fit.
  const std::vector<double> short1(kept.begin(), kept.end() - 1);
  EXPECT_NE(Diagnose(N, sum, short1).paretoK, fromAll.paretoK);
}

TEST(LargestWeightsTest, KeepsTheLargestOfAnySplitInAnyOrder) {
  std::mt19937_64 random(4);
  std::vector<double> x(5000);
  for (double& value : x) value = std::floor(Uniform(random) * 300);  // many ties
  LargestWeights whole(101);
  for (const double value : x) whole.Add(value);
  std::vector<double> expected = Descending(x);
  expected.resize(101);
  EXPECT_EQ(whole.Descending(), expected);

  // Three parts merged in two orders, into sums that kept nothing yet.
  LargestWeights parts[3] = {LargestWeights(101), LargestWeights(101), LargestWeights(101)};
  for (std::size_t i = 0; i < x.size(); ++i) parts[i % 3].Add(x[i]);
  LargestWeights forward;
  LargestWeights backward;
  for (int p = 0; p < 3; ++p) forward.Merge(parts[p]);
  for (int p = 2; p >= 0; --p) backward.Merge(parts[p]);
  EXPECT_EQ(forward, whole);
  EXPECT_EQ(backward, whole);

  const LargestWeights ten = whole.Largest(10);
  EXPECT_EQ(ten.Capacity(), 10U);
  EXPECT_EQ(ten.Descending(), std::vector<double>(expected.begin(), expected.begin() + 10));
  LargestWeights none;
  none.Add(5);
  EXPECT_TRUE(none.Descending().empty());
}

// A set that has already cut its surplus, merged with one of a larger capacity, keeps the
// largest of both at the larger capacity: what it cut below its old floor is no bound any more.
TEST(LargestWeightsTest, AMergeIntoALargerCapacityKeepsTheLargestOfBoth) {
  LargestWeights small(2);
  for (const double x : {10.0, 9.0, 1.0, 1.0}) small.Add(x);  // cut to 10 and 9
  LargestWeights large(5);
  for (const double x : {6.0, 7.0, 8.0, 5.0, 8.5}) large.Add(x);
  LargestWeights merged = small;
  merged.Merge(large);
  EXPECT_EQ(merged.Capacity(), 5U);
  EXPECT_EQ(merged.Descending(), (std::vector<double>{10, 9, 8.5, 8, 7}));
  // And in the other order.
  large.Merge(small);
  EXPECT_EQ(large.Descending(), (std::vector<double>{10, 9, 8.5, 8, 7}));
}

}  // namespace
}  // namespace estimate
