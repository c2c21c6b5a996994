// The grid's neighbour table, the compaction, the score and the biased step.

#include "GridWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "ProgramStop.h"
#include "StopCode.h"
#include "PlainStepRule.h"
#include "PrunedWalkModel.h"

namespace {

using pathwalk::GridWalk;
using platform::Real;

// Puts a fresh walk with the given bias on the nodes of prefix (which starts at node 0).
void PlaceWalk(GridWalk& walk, const std::vector<int>& prefix, double bias) {
  walk.StartTrial();
  walk.SetBias(Real::Of(bias));
  for (std::size_t k = 1; k < prefix.size(); ++k) walk.Enter(static_cast<std::int16_t>(prefix[k]));
}

// Returns the nodes 0 to last followed by the given ones.
std::vector<int> RowThen(int last, std::initializer_list<int> more) {
  std::vector<int> nodes;
  for (int node = 0; node <= last; ++node) nodes.push_back(node);
  nodes.insert(nodes.end(), more);
  return nodes;
}

// Returns the filled slots of node.
std::vector<int> Slots(const GridWalk& walk, std::int16_t node) {
  std::vector<int> slots;
  for (int slot = 0; slot < pathwalk::SLOTS; ++slot) slots.push_back(walk.Neighbour(node, slot));
  return slots;
}

TEST(PathwalkGrid, SlotsHoldAboveLeftRightBelowThenEmpty) {
  GridWalk walk;
  walk.BuildGrid(11, 11);
  EXPECT_EQ(Slots(walk, 0), (std::vector<int>{1, 11, -1, -1}));
  EXPECT_EQ(Slots(walk, 5), (std::vector<int>{4, 6, 16, -1}));
  EXPECT_EQ(Slots(walk, 10), (std::vector<int>{9, 21, -1, -1}));
  EXPECT_EQ(Slots(walk, 12), (std::vector<int>{1, 11, 13, 23}));
  EXPECT_EQ(Slots(walk, 109), (std::vector<int>{98, 108, 120, -1}));
  EXPECT_EQ(Slots(walk, 110), (std::vector<int>{99, 111, -1, -1}));
  EXPECT_EQ(Slots(walk, 120), (std::vector<int>{109, 119, -1, -1}));
  for (std::int16_t node = 0; node <= 120; ++node) {
    std::vector<int> expected = pathwalk_testing::GridNeighbours(node);
    expected.resize(4, -1);
    EXPECT_EQ(Slots(walk, node), expected) << "node " << node;
  }
  EXPECT_EQ(Slots(walk, 121), (std::vector<int>{-1, -1, -1, -1}));
}

TEST(PathwalkGrid, AddNeighbourFillsTheFirstEmptySlotOnly) {
  GridWalk walk;
  walk.AddNeighbour(500, 7);
  walk.AddNeighbour(500, 8);
  EXPECT_EQ(Slots(walk, 500), (std::vector<int>{7, 8, -1, -1}));
  walk.AddNeighbour(500, 9);
  walk.AddNeighbour(500, 10);
  walk.AddNeighbour(500, 11);  // no slot left: dropped
  EXPECT_EQ(Slots(walk, 500), (std::vector<int>{7, 8, 9, 10}));
}

TEST(PathwalkGrid, StartTrialRebuildsTheGridAndResetsTheWalk) {
  GridWalk walk;
  PlaceWalk(walk, {0, 1, 12}, 0.0);
  walk.Compact(12);
  walk.StartTrial();
  EXPECT_EQ(Slots(walk, 12), (std::vector<int>{1, 11, 13, 23}));
  EXPECT_FALSE(walk.Available(-1));
  EXPECT_FALSE(walk.Available(0));
  for (std::int16_t node = 1; node <= 120; ++node) EXPECT_TRUE(walk.Available(node)) << node;
  EXPECT_EQ(walk.PathLength(), 0);
  EXPECT_EQ(walk.CurrentNode(), 0);
  EXPECT_EQ(walk.PathEntry(0), 0);
  for (int k = 1; k < pathwalk::PATH_SIZE; ++k) ASSERT_EQ(walk.PathEntry(k), -1) << k;
  EXPECT_EQ(walk.Weight(), Real::FromInt(1));
}

TEST(PathwalkGrid, CompactKeepsAvailableNeighboursInSlotOrder) {
  GridWalk walk;
  PlaceWalk(walk, {0, 1}, 0.0);
  walk.SetAvailable(13, false);
  walk.Compact(12);
  EXPECT_EQ(Slots(walk, 12), (std::vector<int>{11, 23, -1, -1}));
  EXPECT_EQ(walk.ChoiceCount(), 2);
  walk.SetAvailable(11, false);
  walk.SetAvailable(23, false);
  walk.Compact(12);
  EXPECT_EQ(Slots(walk, 12), (std::vector<int>{-1, -1, -1, -1}));
  EXPECT_EQ(walk.ChoiceCount(), 0);
}

TEST(PathwalkGrid, ScoreIsTheDistanceToTheTargetOfAnAvailableNode) {
  GridWalk walk;
  PlaceWalk(walk, {0, 1}, 0.0);
  const std::pair<std::int16_t, int> cases[] = {{0, 0}, {1, 0}, {2, 18}, {11, 19}, {60, 10},
                                                {10, 10}, {119, 1}, {120, 0}, {-1, 0}};
  for (auto [node, score] : cases) EXPECT_EQ(walk.Score(node), score) << "node " << node;
}

// A step's situation: the walk so far, the bias, and the choices with their
// probabilities worked out by hand.
struct StepCase {
  const char* name;
  std::vector<int> prefix;
  double bias;
  std::vector<int> choices;
  std::vector<double> probabilities;
};

const StepCase STEP_CASES[] = {
    {"first step, bias 0", {0}, 0.0, {1, 11}, {0.5, 0.5}},
    {"first step, bias 0.5", {0}, 0.5, {1, 11}, {0.5, 0.5}},
    {"first step, bias -0.8", {0}, -0.8, {1, 11}, {0.5, 0.5}},
    {"one away, one towards, bias 0.5", {0, 1, 2, 13, 12}, 0.5, {11, 23}, {0.75, 0.25}},
    {"one away, one towards, bias -0.5", {0, 1, 2, 13, 12}, -0.5, {11, 23}, {0.25, 0.75}},
    {"two away, one towards, bias 0.5", {0, 11, 22, 23, 24, 13}, 0.5, {2, 12, 14}, {1.5 / 3.5, 1.5 / 3.5, 0.5 / 3.5}},
    {"one away, two towards, bias 0.5", {0, 1, 12}, 0.5, {11, 13, 23}, {1.5 / 2.5, 0.5 / 2.5, 0.5 / 2.5}},
    {"both towards, bias 0.5", {0, 1}, 0.5, {2, 12}, {0.5, 0.5}},
    {"target as one of two, bias 0.5", RowThen(10, {21, 32, 43, 54, 65, 76, 87, 98, 109}), 0.5, {108, 120}, {0.75, 0.25}},
    {"target alone", RowThen(10, {21, 32, 43, 54, 65, 76, 87, 98, 97, 108, 109}), 0.5, {120}, {1.0}},
    {"single choice after the corner is cut off", RowThen(9, {20, 21}), 0.5, {32}, {1.0}},
};

// Pruning and stepping from each situation, over many generator states: the
// choice is the one Choose's rule gives for the next RAN2 value, X is divided by
// its probability, and the walk moves onto it. A single choice draws nothing.
TEST(PathwalkStep, ChoicesProbabilitiesAndWeight) {
  for (const StepCase& c : STEP_CASES) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.choices.size();
    std::vector<int> taken(n, 0);
    for (std::int32_t seed = 0; seed < 60; ++seed) {
      GridWalk walk;
      walk.Generator().Seed(seed);
      walk.Generator().RAN2();
      PlaceWalk(walk, c.prefix, c.bias);
      const std::int32_t stateBefore = walk.Generator().State();
      gridwalks::Ran2 next = walk.Generator();
      const double r = next.RAN2().Value();
      walk.Prune();
      walk.Step();
      ASSERT_EQ(walk.ChoiceCount(), static_cast<std::int16_t>(n));
      std::size_t k = 0;
      double x = 1;
      if (n == 1) {
        EXPECT_EQ(walk.Generator().State(), stateBefore);  // no value drawn
      } else {
        for (std::size_t i = 0; i < 3; ++i)
          EXPECT_DOUBLE_EQ(walk.Probability(static_cast<int>(i)).Value(), i < n ? c.probabilities[i] : 0.0);
        k = r < c.probabilities[0] ? 0 : (n == 3 && c.probabilities[0] + c.probabilities[1] <= r) ? 2 : 1;
        x = 1 / c.probabilities[k];
      }
      ++taken[k];
      EXPECT_EQ(walk.CurrentNode(), c.choices[k]);
      EXPECT_DOUBLE_EQ(walk.Weight().Value(), x);
      EXPECT_EQ(walk.PathLength(), static_cast<std::int16_t>(c.prefix.size()));
      EXPECT_EQ(walk.PathEntry(walk.PathLength()), c.choices[k]);
      EXPECT_FALSE(walk.Available(walk.CurrentNode()));
    }
    for (std::size_t k = 0; k < n; ++k) EXPECT_GT(taken[k], 0) << "choice " << k << " never taken";
  }
}

TEST(PathwalkStep, FirstStepDoublesX) {
  GridWalk walk;
  walk.Generator().Seed(123);
  PlaceWalk(walk, {0}, 0.3);
  walk.Prune();
  walk.Step();
  EXPECT_EQ(walk.Weight(), Real::FromInt(2));
}

using testing_support::StopCode;

TEST(PathwalkStep, BiasOutsideTheOpenUnitRange) {
  // One away, two towards at bias 3: weights 4, -2, -2 sum to 0.
  GridWalk walk;
  walk.Generator().Seed(1);
  PlaceWalk(walk, {0, 1, 12}, 3.0);
  walk.Prune();
  EXPECT_EQ(StopCode([&] { walk.Step(); }), platform::DIVISION_BY_ZERO);
  // Two away at bias 1E38: their weights' sum passes the largest real.
  PlaceWalk(walk, {0, 11, 22, 23, 24, 13}, 1e38);
  walk.Prune();
  EXPECT_EQ(StopCode([&] { walk.Step(); }), platform::REAL_OVERFLOW);
  // Bias 1: the choice towards the target weighs 0 and is never taken.
  for (std::int32_t seed = 0; seed < 20; ++seed) {
    walk.Generator().Seed(seed);
    PlaceWalk(walk, {0, 1, 2, 13, 12}, 1.0);
    walk.Prune();
    walk.Step();
    EXPECT_EQ(walk.CurrentNode(), 11);
    EXPECT_EQ(walk.Weight(), Real::FromInt(1));
  }
}

// Choose follows its rule for every draw; with two choices whose
// probabilities sum to 1 it never returns 2.
TEST(PathwalkChoose, FollowsTheRuleAndGivesTwoOnlyForAThirdChoice) {
  struct Case {
    double p0, p1;
    bool twoPossible;
  };
  const Case cases[] = {{0.5, 0.5, false}, {0.75, 0.25, false}, {0.65, 0.35, false},
                        {1.0 / 3, 1.0 / 3, true}, {1.5 / 3.5, 1.5 / 3.5, true}};
  for (const Case& c : cases) {
    GridWalk walk;
    walk.Generator().Seed(31999);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 20000; ++i) {
      gridwalks::Ran2 next = walk.Generator();
      const double r = next.RAN2().Value();
      const int expected = r < c.p0 ? 0 : (c.p0 + c.p1 <= r ? 2 : 1);
      const int k = walk.Choose(Real::Of(c.p0), Real::Of(c.p1));
      ASSERT_EQ(k, expected) << "r " << r;
      ++counts[k];
    }
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[1], 0);
    EXPECT_EQ(counts[2] > 0, c.twoPossible) << c.p0 << " " << c.p1;
  }
}

}  // namespace

namespace {

// Returns the probabilities of a step from the walk's node among its
// available grid neighbours, by the plain step rule.
std::array<double, 3> StepProbabilities(const GridWalk& walk, double bias) {
  std::vector<int> choices;
  for (int m : pathwalk_testing::GridNeighbours(walk.CurrentNode()))
    if (walk.Available(static_cast<std::int16_t>(m))) choices.push_back(m);
  return walk_testing::PlainStepProbabilities(choices, bias);
}

// Through whole walks at many biases, every weighed step leaves the
// probabilities and X exactly as the step's arithmetic gives them, to the
// last bit; a step onto a single choice or the target leaves X as it was.
TEST(PathwalkStep, ProbabilitiesAndXToTheLastBitThroughWholeWalks) {
  for (double bias : {0.0, 0.25, 0.5, 0.9, 0.99, -0.3, -0.8}) {
    GridWalk walk;
    walk.Generator().Seed(2024);
    walk.SetBias(Real::Of(bias));
    for (int trial = 0; trial < 200; ++trial) {
      walk.StartTrial();
      while (walk.CurrentNode() < 120) {
        walk.Prune();
        std::vector<int> choices;
        for (int m : pathwalk_testing::GridNeighbours(walk.CurrentNode()))
          if (walk.Available(static_cast<std::int16_t>(m))) choices.push_back(m);
        const std::array<double, 3> p = StepProbabilities(walk, bias);
        const double x = walk.Weight().Value();
        walk.Step();
        const auto taken = std::find(choices.begin(), choices.end(), walk.CurrentNode());
        ASSERT_NE(taken, choices.end());
        if (choices.size() == 1 || choices[0] == 120) {
          ASSERT_EQ(walk.Weight().Value(), x);
          continue;
        }
        for (int k = 0; k < 3; ++k) ASSERT_EQ(walk.Probability(k).Value(), p[static_cast<std::size_t>(k)]) << k;
        ASSERT_EQ(walk.Weight().Value(), x / p[static_cast<std::size_t>(taken - choices.begin())]);
      }
    }
  }
}

}  // namespace
