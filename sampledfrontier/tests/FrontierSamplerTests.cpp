// The sampled frontier against the exact count: exact where nothing is
// thinned, unbiased where much is, the same bits with either key width.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "FrontierSampler.h"
#include "PathCount.h"
#include "SanitizedBuild.h"

namespace sampledfrontier {
namespace {

using exactcount::PathSet;

// Returns the exact count of the grid's paths of the set, as a double.
double ExactCount(PathSet set, int rows, int cols) {
  const exactcount::CountRun run = exactcount::CountPaths(rows, cols, set, {});
  EXPECT_EQ(run.outcome, exactcount::CountOutcome::Done);
  return run.count.get_d();
}

// Returns a source of cell uniforms drawn from a generator with the seed.
CellUniform UniformsFrom(std::mt19937_64& generator) {
  return [&generator](int) { return std::uniform_real_distribution<double>(0, 1)(generator); };
}

// Returns the name of the path set, for messages.
const char* SetName(PathSet set) { return set == PathSet::AllPaths ? "all paths" : "deadwalk's paths"; }

TEST(FrontierSampler, KeepingEveryStateGivesTheExactCount) {
  struct Grid {
    PathSet set;
    int rows, cols;
  };
  const std::vector<Grid> grids{{PathSet::AllPaths, 2, 2},        {PathSet::AllPaths, 5, 5},
                                {PathSet::AllPaths, 3, 9},        {PathSet::AllPaths, 8, 4},
                                {PathSet::AllPaths, 9, 9},        {PathSet::DeadwalkReachable, 3, 3},
                                {PathSet::DeadwalkReachable, 6, 6}, {PathSet::DeadwalkReachable, 7, 3},
                                {PathSet::DeadwalkReachable, 2, 8}, {PathSet::DeadwalkReachable, 8, 8}};
  std::mt19937_64 generator(1);
  for (const Grid& grid : grids) {
    const double exact = ExactCount(grid.set, grid.rows, grid.cols);
    const FrontierSampler wide(grid.set, grid.rows, grid.cols, MAX_KEEP);
    const SampledRun all = wide.Run(UniformsFrom(generator));
    EXPECT_EQ(all.thinnedCells, 0) << grid.rows << "x" << grid.cols;
    // Counts in double, added in a fixed order: exact up to rounding.
    EXPECT_NEAR(all.paths / exact, 1.0, 1e-13) << grid.rows << "x" << grid.cols << " " << SetName(grid.set);
    // Keeping just the most states any cell leaves thins nothing either; one fewer does.
    const int widest = static_cast<int>(all.widestStates);
    const SampledRun justEnough = FrontierSampler(grid.set, grid.rows, grid.cols, widest).Run(UniformsFrom(generator));
    EXPECT_EQ(justEnough.thinnedCells, 0);
    EXPECT_EQ(justEnough.paths, all.paths);
    if (widest > 1) {
      const SampledRun tooFew =
          FrontierSampler(grid.set, grid.rows, grid.cols, widest - 1).Run(UniformsFrom(generator));
      EXPECT_GT(tooFew.thinnedCells, 0) << grid.rows << "x" << grid.cols;
    }
  }
}

TEST(FrontierSampler, ManyThinnedRunsAverageToTheExactCount) {
  struct Case {
    PathSet set;
    int rows, cols, keep;
  };
  const std::vector<Case> cases{
      {PathSet::AllPaths, 5, 5, 2},          {PathSet::AllPaths, 5, 5, 10},        {PathSet::AllPaths, 4, 7, 3},
      {PathSet::AllPaths, 7, 7, 5},          {PathSet::AllPaths, 9, 6, 20},        {PathSet::AllPaths, 10, 10, 40},
      {PathSet::DeadwalkReachable, 5, 5, 2}, {PathSet::DeadwalkReachable, 6, 4, 3}, {PathSet::DeadwalkReachable, 3, 8, 2},
      {PathSet::DeadwalkReachable, 7, 7, 8}, {PathSet::DeadwalkReachable, 8, 9, 16}};
  const int runs = platform::SANITIZED_BUILD ? 2000 : 10000;
  std::mt19937_64 generator(20261226);
  for (const Case& c : cases) {
    const double exact = ExactCount(c.set, c.rows, c.cols);
    const FrontierSampler sampler(c.set, c.rows, c.cols, c.keep);
    double sum = 0, sumSquares = 0;
    int thinned = 0;
    for (int r = 0; r < runs; ++r) {
      const SampledRun run = sampler.Run(UniformsFrom(generator));
      const double x = run.paths / exact;
      sum += x;
      sumSquares += x * x;
      thinned += run.thinnedCells > 0;
    }
    const double mean = sum / runs;
    const double standardError = std::sqrt((sumSquares / runs - mean * mean) / (runs - 1));
    EXPECT_EQ(thinned, runs) << "every run is thinned";
    EXPECT_GT(standardError, 0);
    // Five standard errors: a fault in the weights shows as a bias of many.
    EXPECT_NEAR(mean, 1.0, 5 * standardError)
        << c.rows << "x" << c.cols << " " << SetName(c.set) << " keeping " << c.keep << ": " << mean << " +- "
        << standardError;
  }
}

TEST(FrontierSampler, BothKeyWidthsGiveTheSameBits) {
  for (const PathSet set : {PathSet::AllPaths, PathSet::DeadwalkReachable}) {
    const exactcount::CellPlan plan = exactcount::PlanCells(9, 7, set);
    for (const int keep : {1, 3, 50}) {
      std::mt19937_64 narrowDraws(keep), wideDraws(keep);
      for (int r = 0; r < 20; ++r) {
        const SampledRun narrow = SampleOnPlan<std::uint64_t>(plan, keep, UniformsFrom(narrowDraws));
        const SampledRun wide = SampleOnPlan<exactcount::WideKey>(plan, keep, UniformsFrom(wideDraws));
        EXPECT_EQ(narrow.paths, wide.paths) << SetName(set) << " keeping " << keep;
        EXPECT_EQ(narrow.thinnedCells, wide.thinnedCells);
      }
    }
  }
}

TEST(FrontierSampler, TheWidestGridRunsOnWideKeys) {
  // 32 by 32 has a frontier of 33 plugs; runs of a few hundred states are
  // quick, and most find paths (the count is near 10^232).
  const FrontierSampler sampler(PathSet::AllPaths, 32, 32, 200);
  std::mt19937_64 generator(7);
  int positive = 0;
  for (int r = 0; r < 4; ++r) {
    const SampledRun run = sampler.Run(UniformsFrom(generator));
    EXPECT_GE(run.paths, 0);
    EXPECT_TRUE(std::isfinite(run.paths));
    EXPECT_GT(run.thinnedCells, 900);
    positive += run.paths > 0;
  }
  EXPECT_GT(positive, 0);
}

TEST(FrontierSampler, RefusesGridsAndKeepsOutOfRange) {
  EXPECT_THROW(FrontierSampler(PathSet::AllPaths, 1, 5, 10), std::invalid_argument);
  EXPECT_THROW(FrontierSampler(PathSet::AllPaths, 33, 32, 10), std::invalid_argument);
  EXPECT_THROW(FrontierSampler(PathSet::AllPaths, 5, 5, 0), std::invalid_argument);
  EXPECT_THROW(FrontierSampler(PathSet::AllPaths, 5, 5, MAX_KEEP + 1), std::invalid_argument);
  EXPECT_NO_THROW(FrontierSampler(PathSet::AllPaths, 32, 32, MAX_KEEP));
}

// Returns sum min(1, v / tau) over the priorities: the states a threshold keeps on average.
double ExpectedKept(const std::vector<double>& priorities, double tau) {
  double kept = 0;
  for (double v : priorities) kept += std::min(1.0, v / tau);
  return kept;
}

TEST(ThinningThreshold, KeepsTheGivenNumberOnAverage) {
  struct Case {
    std::vector<double> priorities;  // the `keep` largest first, in any order
    std::size_t keep;
  };
  const Case cases[] = {
      {{4, 3, 2, 1}, 2},            // none reaches τ
      {{100, 1, 1, 1, 1}, 2},       // one stays as it is
      {{1, 3, 2, 0.5, 0.25}, 3},    // the largest unsorted
      {{1e10, 1, 1}, 1},            // far apart, but the rest still shows
      {{2, 2, 2, 1, 1, 1, 1}, 3},
  };
  for (const Case& c : cases) {
    const double tau = ThinningThreshold(c.priorities, c.keep);
    ASSERT_TRUE(std::isfinite(tau)) << "keep " << c.keep;
    EXPECT_NEAR(ExpectedKept(c.priorities, tau), static_cast<double>(c.keep), 1e-9 * static_cast<double>(c.keep))
        << "keep " << c.keep << ", tau " << tau;
    for (std::size_t i = c.keep; i < c.priorities.size(); ++i) EXPECT_LT(c.priorities[i], tau);
  }
}

// Where the rest weighs nothing beside the largest (zero, or lost in their
// rounding), every one of the largest stays, and nothing of zero weight:
// an infinite threshold here kept no state at all, so the run counted 0.
TEST(ThinningThreshold, KeepsTheLargestWhenTheRestWeighsNothing) {
  struct Case {
    std::vector<double> priorities;
    std::size_t keep;
  };
  const Case cases[] = {
      {{5, 1, 1e-20}, 2},       // 1 + 1e-20 rounds to 1
      {{1, 1, 1e-300}, 2},      // equal largest, the rest lost in their sum
      {{7, 1e-17}, 1},
      {{3, 2, 0, 0}, 2},        // the rest is zero
      {{0, 4, 0, 0}, 2},        // a zero among the largest
  };
  for (const Case& c : cases) {
    const double tau = ThinningThreshold(c.priorities, c.keep);
    ASSERT_TRUE(std::isfinite(tau)) << "keep " << c.keep << ", first " << c.priorities[0];
    for (std::size_t i = 0; i < c.keep; ++i) {
      if (c.priorities[i] > 0) {
        EXPECT_GE(c.priorities[i], tau) << "priority " << c.priorities[i];
      }
    }
    for (std::size_t i = c.keep; i < c.priorities.size(); ++i) EXPECT_LT(c.priorities[i], tau);
  }
  EXPECT_EQ(ThinningThreshold({0, 0, 0}, 2), INFINITY);
}

}  // namespace
}  // namespace sampledfrontier
