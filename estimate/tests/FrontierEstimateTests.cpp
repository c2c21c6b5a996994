// The frontier method through the block runner: the same bits for any jobs
// and shards, runs named by their index alone, and exact runs where no cell
// is thinned.

#include <gtest/gtest.h>

#include <vector>

#include "BlockRunner.h"
#include "EstimateSummary.h"
#include "FrontierTrials.h"
#include "PathCount.h"

namespace estimate {
namespace {

// Returns the sums of a run of the frontier method.
RunSums RunFrontier(exactcount::PathSet set, int rows, int cols, int keep, std::uint64_t trials, std::uint64_t seed, int jobs,
                    std::uint64_t shardIndex = 0, std::uint64_t shardCount = 1) {
  const std::atomic<bool> stop{false};
  RunSetup setup;
  setup.seed = seed;
  setup.plan = BlockPlan{trials, shardIndex, shardCount, FrontierBlockTrials(keep)};
  setup.jobs = jobs;
  return RunBlocks(FrontierTrials(set, rows, cols, keep), setup, stop, nullptr).sums;
}

TEST(FrontierEstimate, AnyJobsAndShardsGiveTheSameSums) {
  // Keeping 4096 states, a block is 16 runs: 300 runs make 19 blocks.
  constexpr int KEEP = 4096;
  ASSERT_EQ(FrontierBlockTrials(KEEP), 16U);
  for (const exactcount::PathSet set : {exactcount::PathSet::AllPaths, exactcount::PathSet::DeadwalkReachable}) {
    const RunSums one = RunFrontier(set, 7, 9, 40, 300, 5, 1);
    EXPECT_EQ(RunFrontier(set, 7, 9, 40, 300, 5, 4), one);
    RunSums shards;
    for (std::uint64_t k = 0; k < 3; ++k) shards.Merge(RunFrontier(set, 7, 9, 40, 300, 5, 2, k, 3));
    EXPECT_EQ(shards, one);
    // Another seed gives other runs.
    EXPECT_NE(RunFrontier(set, 7, 9, 40, 300, 6, 1).sumX, one.sumX);
  }
  // Blocks of 16 runs split among shards as blocks of any size do.
  const RunSums sixteen = RunFrontier(exactcount::PathSet::AllPaths, 8, 8, KEEP, 100, 9, 3);
  RunSums parts;
  for (std::uint64_t k = 0; k < 4; ++k) parts.Merge(RunFrontier(exactcount::PathSet::AllPaths, 8, 8, KEEP, 100, 9, 1, k, 4));
  EXPECT_EQ(parts, sixteen);
}

TEST(FrontierEstimate, ARunDependsOnItsIndexAlone) {
  // Run 7 of a run, the eighth of its first block, draws the same numbers however many runs there are.
  const FrontierTrials trials(exactcount::PathSet::AllPaths, 9, 9, 30);
  const TrialUniforms seventh(11, 7);
  const double alone = trials.Run(seventh).x;
  const RunSums eight = RunFrontier(exactcount::PathSet::AllPaths, 9, 9, 30, 8, 11, 1);
  const RunSums seven = RunFrontier(exactcount::PathSet::AllPaths, 9, 9, 30, 7, 11, 1);
  RunSums withSeventh = seven;
  withSeventh.Add(alone, 0, 0, false);
  EXPECT_EQ(withSeventh, eight);
}

TEST(FrontierEstimate, KeepingEveryStateGivesTheCountInEveryRun) {
  for (const exactcount::PathSet set : {exactcount::PathSet::AllPaths, exactcount::PathSet::DeadwalkReachable}) {
    const exactcount::CountRun count = exactcount::CountPaths(6, 7, set, {});
    const RunSums sums = RunFrontier(set, 6, 7, 100000, 20, 3, 2);
    EXPECT_EQ(sums.trials, 20U);
    // Every run the same number: no spread at all, and that number the count.
    EXPECT_EQ(sums.maxX * 20, sums.sumX.ToDouble());
    EXPECT_NEAR(sums.maxX / count.count.get_d(), 1.0, 1e-13);
    const auto [estimate, standardError] = EstimateOf(sums);
    ASSERT_TRUE(estimate && standardError);
    EXPECT_LT(*standardError, 1e-6 * *estimate);
  }
}

}  // namespace
}  // namespace estimate
