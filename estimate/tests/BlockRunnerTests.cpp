#include "BlockRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>

#include "FakeWalker.h"

namespace estimate {
namespace {

using fakes::FakeOutcome;
using fakes::FakeWalker;

constexpr std::uint64_t TRIALS = 5 * BLOCK_TRIALS + 1234;  // five whole blocks and a part
constexpr std::uint64_t SEED = 0x9E3779B97F4A7C15;

// Returns the result of a run of the fake walk.
RunResult RunFake(std::uint64_t trials, int jobs, std::uint64_t shardIndex = 0, std::uint64_t shardCount = 1,
              bool traced = false, const FakeWalker& walker = FakeWalker{}) {
  const std::atomic<bool> stop{false};
  RunSetup setup;
  setup.seed = SEED;
  setup.plan = BlockPlan{trials, shardIndex, shardCount};
  setup.jobs = jobs;
  setup.traced = traced;
  return RunBlocks(walker, setup, stop, nullptr);
}

// Returns true when the two sums hold the same trials: a run keeps as many of the largest X as its
// own length asks for, so sums kept for runs of different lengths agree on the fewer of them.
::testing::AssertionResult SameTrials(const RunSums& a, const RunSums& b) {
  const std::size_t kept = std::min(a.largestX.Capacity(), b.largestX.Capacity());
  if (a.KeepingLargest(kept) == b.KeepingLargest(kept)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the sums of " << a.trials << " and of " << b.trials << " trials differ";
}

TEST(BlockRunnerTest, OneJobEightJobsAndFourShardsGiveTheSameBits) {
  const RunResult one = RunFake(TRIALS, 1);
  EXPECT_EQ(one.sums.trials, TRIALS);
  EXPECT_FALSE(one.stoppedEarly);
  EXPECT_GT(one.sums.deadEnds, 0U);
  EXPECT_EQ(RunFake(TRIALS, 8).sums, one.sums);
  RunSums merged;
  for (std::uint64_t k = 0; k < 4; ++k) {
    const RunResult shard = RunFake(TRIALS, 3, k, 4);
    EXPECT_EQ(shard.sums.trials, (BlockPlan{TRIALS, k, 4}.ShardTrials()));
    merged.Merge(shard.sums);
  }
  EXPECT_EQ(merged, one.sums);
  // The sums see every trial: without the last one, X's sum or the dead ends differ.
  const RunSums fewer = RunFake(TRIALS - 1, 1).sums;
  EXPECT_TRUE(fewer.sumX != one.sums.sumX || fewer.deadEnds != one.sums.deadEnds);
}

TEST(BlockRunnerTest, ATrialsNumbersDependOnItsIndexAndTheSeedOnly) {
  // The first trials of a longer run are the trials of a shorter run, whichever jobs ran them.
  RunSums firstBlock = RunFake(BLOCK_TRIALS, 1).sums;
  RunSums shardZero = RunFake(2 * BLOCK_TRIALS, 4, 0, 2).sums;
  EXPECT_TRUE(SameTrials(shardZero, firstBlock));
  EXPECT_EQ(firstBlock.largestX.Capacity(), KeptWeights(BLOCK_TRIALS));
  TrialUniforms a(SEED, 17), b(SEED, 17), otherTrial(SEED, 18), otherSeed(SEED + 1, 17);
  std::set<double> seen;
  for (int k = 0; k < 5; ++k) {
    const double value = a();
    EXPECT_EQ(value, b());
    EXPECT_NE(value, otherTrial());
    EXPECT_NE(value, otherSeed());
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 1);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 5U);
}

TEST(BlockRunnerTest, TheRunsSumsAreThoseOfEachTrialAddedInTurn) {
  // Each trial from its own uniforms, added one by one into the exact sums: the runner, with its
  // uniforms made a batch at a time and its sums gathered in bins, must give the same bits.
  constexpr std::uint64_t trials = 2 * BLOCK_TRIALS + 37;
  RunSums expected = RunSums::ForRun(trials);
  const FakeWalker walker;
  for (std::uint64_t i = 0; i < trials; ++i) {
    TrialUniforms uniforms(SEED, i);
    const FakeOutcome outcome = walker.Run(uniforms);
    expected.Add(outcome.x, outcome.length, outcome.freeNodes, outcome.deadEnd);
  }
  EXPECT_EQ(RunFake(trials, 1).sums, expected);
  EXPECT_EQ(RunFake(trials, 3).sums, expected);
}

TEST(BlockRunnerTest, ASequenceHandsOutEachTrialsOwnUniforms) {
  // Across several batches and from a start that is not a batch's: trial k's numbers, as made alone.
  constexpr std::uint64_t first = 1000003;
  TrialSequence sequence(SEED, first);
  for (std::uint64_t k = 0; k < 3 * TrialSequence::BATCH + 5; ++k) {
    TrialUniforms& handed = sequence.Next();
    TrialUniforms alone(SEED, first + k);
    for (int draw = 0; draw < 3; ++draw) ASSERT_EQ(handed(), alone()) << k;
    EXPECT_EQ(handed.NumberAt(9), alone.NumberAt(9)) << k;
  }
}

TEST(BlockRunnerTest, PeekingAtATrialsNumbersTakesTheSameStream) {
  // Over more numbers than a walk on 11 by 11 draws: a peek shows the number
  // a call would return, again until it is taken, and skipped peeks take nothing.
  TrialUniforms called(SEED, 3), peeked(SEED, 3);
  for (int k = 0; k < 300; ++k) {
    const double value = peeked.Peek();
    peeked.Take(false);
    EXPECT_EQ(peeked.Peek(), value);
    peeked.Take(true);
    EXPECT_EQ(called(), value) << k;
  }
}

TEST(BlockRunnerTest, AStopFinishesTheBlocksUnderWayAndStartsNoMore) {
  // One job: the stop, asked for inside block 2, lets block 2 finish.
  std::atomic<std::uint64_t> trialsRun{0};
  std::atomic<bool> stop{false};
  struct StoppingWalker {
    FakeWalker inner;
    std::atomic<bool>* stop;
    FakeOutcome Run(TrialUniforms& next) const {
      const FakeOutcome outcome = inner.Run(next);
      if (inner.trialsRun->load() == 2 * BLOCK_TRIALS + 100) stop->store(true);
      return outcome;
    }
  };
  const StoppingWalker walker{FakeWalker{&trialsRun}, &stop};
  RunSetup setup;
  setup.seed = SEED;
  setup.plan = BlockPlan{TRIALS, 0, 1};
  setup.jobs = 1;
  const RunResult stopped = RunBlocks(walker, setup, stop, nullptr);
  EXPECT_TRUE(stopped.stoppedEarly);
  EXPECT_EQ(stopped.sums.trials, 3 * BLOCK_TRIALS);
  EXPECT_EQ(trialsRun.load(), 3 * BLOCK_TRIALS);
  EXPECT_TRUE(SameTrials(stopped.sums, RunFake(3 * BLOCK_TRIALS, 1).sums));
  EXPECT_EQ(stopped.sums.largestX.Capacity(), KeptWeights(TRIALS));  // enough for the full run
}

TEST(BlockRunnerTest, TheTraceHoldsTheSumsAtEveryPowerOfTwoAndTheEnd) {
  const RunResult traced = RunFake(TRIALS, 1, 0, 1, true);
  const RunResult tracedByMany = RunFake(TRIALS, 8, 0, 1, true);
  ASSERT_EQ(traced.trace.size(), 20U);  // 2^0 .. 2^18, and the end
  std::uint64_t expected = 1;
  for (std::size_t i = 0; i + 1 < traced.trace.size(); ++i, expected *= 2) {
    EXPECT_EQ(traced.trace[i].trials, expected);
    EXPECT_EQ(traced.trace[i], tracedByMany.trace[i]);
  }
  EXPECT_EQ(traced.trace.back(), traced.sums);
  EXPECT_TRUE(SameTrials(traced.trace[4], RunFake(16, 1).sums));
  EXPECT_TRUE(SameTrials(traced.trace[18], RunFake(1U << 18, 4).sums));
  EXPECT_TRUE(RunFake(TRIALS, 1).trace.empty());
}

TEST(BlockRunnerTest, AnExceptionInAThreadReachesTheCaller) {
  struct FailingWalker {
    FakeOutcome Run(TrialUniforms& next) const {
      if (next() < 0.001) throw std::runtime_error("walk failed");
      return {1, 1, 1, false};
    }
  };
  const std::atomic<bool> stop{false};
  RunSetup setup;
  setup.plan = BlockPlan{TRIALS, 0, 1};
  setup.jobs = 4;
  EXPECT_THROW(RunBlocks(FailingWalker{}, setup, stop, nullptr), std::runtime_error);
}

TEST(BlockPlanTest, ShardsSplitTheBlocksWithoutGapOrOverlap) {
  for (const std::uint64_t trials : {std::uint64_t{1}, BLOCK_TRIALS, BLOCK_TRIALS + 1, TRIALS, 40 * BLOCK_TRIALS}) {
    for (const std::uint64_t count : {1U, 3U, 4U, 7U, 64U}) {
      std::uint64_t total = 0;
      std::set<std::uint64_t> blocks;
      for (std::uint64_t k = 0; k < count; ++k) {
        const BlockPlan plan{trials, k, count};
        total += plan.ShardTrials();
        for (std::uint64_t j = 0; j < plan.ShardBlocks(); ++j) {
          EXPECT_EQ(plan.ShardBlock(j) % count, k);
          EXPECT_TRUE(blocks.insert(plan.ShardBlock(j)).second);
        }
      }
      EXPECT_EQ(total, trials) << trials << " in " << count;
      EXPECT_EQ(blocks.size(), (BlockPlan{trials, 0, 1}.Blocks()));
    }
  }
  const BlockPlan huge{std::uint64_t{1} << 62, 5, 9};
  EXPECT_EQ(huge.Blocks(), std::uint64_t{1} << 46);
  EXPECT_EQ(huge.ShardTrials(), ((std::uint64_t{1} << 46) - 5 - 1) / 9 * BLOCK_TRIALS + BLOCK_TRIALS);
}

}  // namespace
}  // namespace estimate
