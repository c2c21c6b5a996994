// Whole trials: every walk is a self-avoiding path between the corners, and its
// X is the product of the reciprocals of its steps' probabilities.

#include <gtest/gtest.h>

#include <vector>

#include "Console.h"
#include "Graphics.h"
#include "PathSampler.h"
#include "PrunedWalkModel.h"

namespace {

using pathwalk::PathSampler;
using pathwalk::TrialOutcome;
using platform::Real;

// Members are built in the order they are declared, so input and output must stay above console,
// which is constructed from them.
struct Bench {
  platform::ScriptInput input{""};
  platform::StringOutput output;
  platform::Console console{input, output, false};
  platform::RecordingGraphics graphics;
};

// PathLength counts steps, so a path has one node more than that and the loop includes its upper
// end: 20 steps give 21 entries.
std::vector<int> PathOf(const pathwalk::GridWalk& walk) {
  std::vector<int> path;
  for (int k = 0; k <= walk.PathLength(); ++k) path.push_back(walk.PathEntry(k));
  return path;
}

TEST(PathwalkTrial, EveryWalkIsACornerPathWithItsWeight) {
  for (double bias : {0.0, 0.5, -0.5, 0.9}) {
    // Seeds 0 to 31760 in steps of 397 give 81 samplers for each bias.
    for (std::int32_t seed = 0; seed < 32000; seed += 397) {
      Bench bench;
      PathSampler sampler(bench.console, bench.graphics, seed);
      sampler.Walk().SetBias(Real::Of(bias));
      // Three trials share one sampler, so the second and third also check that nothing of the
      // walk before is left over.
      for (int trial = 0; trial < 3; ++trial) {
        sampler.RunTrial();
        const pathwalk::GridWalk& walk = sampler.Walk();
        const std::vector<int> path = PathOf(walk);
        SCOPED_TRACE(testing::Message() << "bias " << bias << " seed " << seed << " trial " << trial);
        ASSERT_TRUE(pathwalk_testing::IsSelfAvoidingCornerPath(path));
        // Each step changes the parity of row plus column, and opposite corners of an 11 by 11
        // grid have the same parity; 20 is 10 steps across plus 10 along, 120 a visit to all 121
        // nodes.
        EXPECT_EQ(walk.PathLength() % 2, 0);
        EXPECT_GE(walk.PathLength(), 20);
        EXPECT_LE(walk.PathLength(), 120);
        // The entry after the last node must read -1 even when an earlier trial's longer path
        // reached that far.
        EXPECT_EQ(walk.PathEntry(walk.PathLength() + 1), -1);
        EXPECT_DOUBLE_EQ(walk.Weight().Value(), pathwalk_testing::ReferenceWeight(path, bias));
      }
    }
  }
}

// The sums of a run, worked out from each trial's own X and path length.
TEST(PathwalkTrial, SumsAndCountsAddUpOverTrials) {
  Bench bench;
  PathSampler sampler(bench.console, bench.graphics, 4242);
  sampler.Walk().SetBias(Real::Of(0.25));
  double sumX = 0, sumXF = 0;
  for (int trial = 1; trial <= 50; ++trial) {
    sampler.RunTrial();
    const double x = sampler.Walk().Weight().Value();
    // The sums are compared for exact equality, so they must be added up in trial order; rounding
    // could differ in another order.
    sumXF = (120 - sampler.Walk().PathLength()) * x + sumXF;
    sumX = sumX + x;
    EXPECT_EQ(sampler.TrialCount(), trial);
  }
  EXPECT_EQ(sampler.SumX().Value(), sumX);
  EXPECT_EQ(sampler.SumXF().Value(), sumXF);
}

TEST(PathwalkTrial, TheFirstTrialIsARecordAndAnEqualXIsNot) {
  Bench bench;
  PathSampler sampler(bench.console, bench.graphics, 777);
  sampler.Walk().SetBias(Real::Of(0.5));
  EXPECT_EQ(sampler.RunTrial(), TrialOutcome::Record);
  sampler.ShowRecordScreen();
  const Real first = sampler.Walk().Weight();
  EXPECT_EQ(sampler.MaxX(), first);
  EXPECT_EQ(sampler.RecordCount(), 1);
  // The same seed again repeats the trial: the same X, which is no record.
  sampler.Walk().Generator().Seed(777);
  EXPECT_EQ(sampler.RunTrial(), TrialOutcome::Continue);
  EXPECT_EQ(sampler.Walk().Weight(), first);
  EXPECT_EQ(sampler.RecordCount(), 1);
  EXPECT_EQ(sampler.TrialCount(), 2);
}

TEST(PathwalkTrial, TheBatchLimitCannotOverflow) {
  EXPECT_EQ(PathSampler::BatchLimit(10, 5), 15);
  EXPECT_EQ(PathSampler::BatchLimit(0, 2147483647), 2147483647);
  // The plain sum would be 2147484600, which is 953 over the 32-bit maximum, so the limit stays at
  // 2147483647.
  EXPECT_EQ(PathSampler::BatchLimit(2147483600, 1000), 2147483647);
  EXPECT_EQ(PathSampler::BatchLimit(2147483647, 2147483647), 2147483647);
}

}  // namespace
