// The fast pruning against the layered reference form: the same available
// flags after every call, over more than a million walk states; and the
// engine's trials against the reference form's Prune and Step.
//
// The states come from pruned walks at many biases (at high positive bias
// they wind and close off regions at almost every turn), from random
// self-avoiding walks that are never pruned (so their paths enclose regions
// of every shape), and from random sets of available nodes, the start node
// and the target among them. From every closed state one more node, chosen at
// random, is entered and both forms prune again.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "GridWalk.h"
#include "ProgramStop.h"
#include "PrunedWalkModel.h"

namespace {

using pathwalk::GridWalk;
using pathwalk::PruneForm;
using platform::Real;

// Returns the nodes (from -1, the sentinel, to 120) whose flags differ, as text; empty when none.
std::string FlagDifferences(const GridWalk& fast, const GridWalk& literal) {
  std::string differences;
  for (std::int16_t node = -1; node <= pathwalk::TARGET_NODE; ++node)
    if (fast.Available(node) != literal.Available(node)) differences.append(" ").append(std::to_string(node));
  return differences;
}

// Prunes a copy of the walk in each form and expects the same flags; then
// enters node in both copies and expects the same flags once more. Returns
// the number of states compared (2).
int CompareFrom(const GridWalk& walk, std::int16_t node) {
  GridWalk fast = walk;
  GridWalk literal = walk;
  fast.SetPruneForm(PruneForm::Fast);
  literal.SetPruneForm(PruneForm::Literal);
  fast.Prune();
  literal.Prune();
  EXPECT_EQ(FlagDifferences(fast, literal), "") << "path length " << walk.PathLength();
  fast.Enter(node);
  literal.Enter(node);
  fast.Prune();
  literal.Prune();
  EXPECT_EQ(FlagDifferences(fast, literal), "") << "then entering " << node;
  return 2;
}

// Returns a node to enter from a state: any node at random, or one next to
// a random node of the path, where regions are most often cut off.
std::int16_t NodeToEnter(const GridWalk& walk, std::mt19937& random) {
  if (random() % 2 == 0) return static_cast<std::int16_t>(random() % 121);
  const int onPath = walk.PathEntry(static_cast<int>(random() % static_cast<unsigned>(walk.PathLength() + 1)));
  const std::vector<int> neighbours = pathwalk_testing::GridNeighbours(onPath);
  return static_cast<std::int16_t>(neighbours[random() % neighbours.size()]);
}

// Two walks with the same seed and bias, one pruning in each form, side by
// side through whole trials: after every Prune the flags must agree, and so
// must every step's node and X. Each bias runs trials, from seed to seed,
// until 130000 states have been compared: over a million for the eight.
class PathwalkPruneAgreementAtBias : public ::testing::TestWithParam<double> {};

TEST_P(PathwalkPruneAgreementAtBias, PrunedWalksSideBySide) {
  constexpr std::int64_t STATES = 130'000;
  constexpr int TRIALS_PER_SEED = 100;
  const double bias = GetParam();
  std::int64_t states = 0;
  for (std::int32_t seed = 1; states < STATES; seed += 2659) {
    GridWalk fast, literal;
    literal.SetPruneForm(PruneForm::Literal);
    for (GridWalk* walk : {&fast, &literal}) {
      walk->Generator().Seed(seed);
      walk->SetBias(Real::Of(bias));
    }
    for (int trial = 0; trial < TRIALS_PER_SEED; ++trial) {
      fast.StartTrial();
      literal.StartTrial();
      while (fast.CurrentNode() < pathwalk::TARGET_NODE) {
        fast.Prune();
        literal.Prune();
        ++states;
        ASSERT_EQ(FlagDifferences(fast, literal), "")
            << "seed " << seed << " trial " << trial << " step " << fast.PathLength();
        fast.Step();
        literal.Step();
        ASSERT_EQ(fast.CurrentNode(), literal.CurrentNode());
        ASSERT_EQ(fast.Weight(), literal.Weight());
      }
    }
  }
  RecordProperty("states", std::to_string(states));
}

INSTANTIATE_TEST_SUITE_P(Biases, PathwalkPruneAgreementAtBias,
                         ::testing::Values(0.0, 0.3, 0.5, 0.7, 0.9, 0.97, -0.5, -0.9));

// Random self-avoiding walks, never pruned: their paths close off regions of
// every shape. Both forms prune every state, and again after one more node.
TEST(PathwalkPruneAgreement, UnprunedRandomWalksEnclosingRegions) {
  std::mt19937 random(20240611);
  std::int64_t states = 0;
  for (int walkNumber = 0; walkNumber < 2500; ++walkNumber) {
    GridWalk walk;
    walk.StartTrial();
    pathwalk_testing::NodeFlags taken{};
    taken[0] = true;
    for (int node = 0; node != pathwalk_testing::TARGET;) {
      std::vector<int> free;
      for (int next : pathwalk_testing::GridNeighbours(node))
        if (!taken[static_cast<std::size_t>(next)]) free.push_back(next);
      if (free.empty()) break;
      node = free[random() % free.size()];
      taken[static_cast<std::size_t>(node)] = true;
      walk.Enter(static_cast<std::int16_t>(node));
      states += CompareFrom(walk, NodeToEnter(walk, random));
      if (HasFailure()) return;
    }
  }
  EXPECT_GE(states, 100'000);
  RecordProperty("states", std::to_string(states));
}

// Random sets of available nodes, the start node and the target open or
// closed like any other: the flood alone, and the flood after one more node.
TEST(PathwalkPruneAgreement, RandomSetsOfAvailableNodes) {
  std::mt19937 random(777);
  std::int64_t states = 0;
  for (int set = 0; set < 40000; ++set) {
    const unsigned openInTen = 3 + static_cast<unsigned>(set % 7);  // from 30% to 90% open
    GridWalk walk;
    walk.StartTrial();
    for (std::int16_t node = 0; node <= pathwalk::TARGET_NODE; ++node) walk.SetAvailable(node, random() % 10 < openInTen);
    states += CompareFrom(walk, static_cast<std::int16_t>(random() % 121));
    if (HasFailure()) return;
  }
  EXPECT_GE(states, 80'000);
  RecordProperty("states", std::to_string(states));
}


// Returns the path entries 0 to 121 of the walk.
std::vector<int> PathEntries(const GridWalk& walk) {
  std::vector<int> entries;
  for (int k = 0; k <= pathwalk::TARGET_NODE + 1; ++k) entries.push_back(walk.PathEntry(k));
  return entries;
}

// Runs one trial of the walk; returns the stop code, or -1 when it ran to the target.
int TrialStop(GridWalk& walk) {
  try {
    walk.WalkOneTrial();
    return -1;
  } catch (const platform::ProgramStop& stop) {
    return stop.exitCode;
  }
}

// The lean trial (the fast form) against the reference form's Prune and
// Step, trial by trial from the same seed: the same path, X to the last bit,
// the same flags and the same generator state after every trial. Inside the
// open range from -1 to 1 the lean trial checks X once per trial; at the
// other biases it checks every step, and a trial that stops with a run-time
// error stops in both forms at the same step: the same path entries written
// and the same values drawn.
TEST(PathwalkLeanTrialAgreement, TrialsMatchTheReferenceFormStepForStep) {
  const struct {
    double bias;
    bool checkedOnce;
    bool stops;  // a stop comes within the trials: a weight sum of 0 or beyond the range
  } BIASES[] = {{0.0, true, false},   {0.3, true, false},   {0.5, true, false},   {0.9, true, false},
                {0.97, true, false},  {-0.5, true, false},  {-0.9, true, false},  {0.999999, true, false},
                {1.0, false, false},  {-1.0, false, false}, {2.0, false, false},  {-2.0, false, false},
                {3.0, false, true},   {-3.0, false, false}, {1e38, false, true},  {-1e38, false, true}};
  for (const auto& b : BIASES) {
    for (std::int32_t seed : {1, 4, 2659, 31999}) {
      SCOPED_TRACE(testing::Message() << "bias " << b.bias << " seed " << seed);
      GridWalk lean, literal;
      literal.SetPruneForm(PruneForm::Literal);
      for (GridWalk* walk : {&lean, &literal}) {
        walk->Generator().Seed(seed);
        walk->SetBias(Real::Of(b.bias));
      }
      ASSERT_EQ(lean.ChecksXOncePerTrial(), b.checkedOnce);
      bool stopped = false;
      for (int trial = 0; trial < 150; ++trial) {
        const int leanStop = TrialStop(lean);
        const int literalStop = TrialStop(literal);
        ASSERT_EQ(leanStop, literalStop) << "trial " << trial;
        ASSERT_EQ(PathEntries(lean), PathEntries(literal)) << "trial " << trial;
        ASSERT_EQ(lean.Generator().State(), literal.Generator().State()) << "trial " << trial;
        if (leanStop != -1) {
          stopped = true;
          break;
        }
        ASSERT_EQ(lean.PathLength(), literal.PathLength());
        ASSERT_EQ(lean.CurrentNode(), pathwalk::TARGET_NODE);
        ASSERT_EQ(lean.Weight().Value(), literal.Weight().Value()) << "trial " << trial;
        ASSERT_EQ(FlagDifferences(lean, literal), "") << "trial " << trial;
      }
      EXPECT_EQ(stopped, b.stops);
    }
  }
}

}  // namespace
