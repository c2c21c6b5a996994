// One step of the walk: the step onto a target in slot 0, the single choice,
// the weighted choice and its weights, the ties of Choose, the dead end, and
// the faults of real arithmetic. The choice a step makes is predicted from a
// second generator seeded like the walk's.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "DeadEndWalk.h"
#include "ProgramStop.h"
#include "StopCode.h"
#include "DeadEndWalkSetUp.h"
#include "PlainStepRule.h"

namespace deadwalk {
namespace {

using platform::Real;

using testing_support::StopCode;

class DeadwalkStepTest : public ::testing::Test {
 protected:
  static constexpr int SEEDS = 60;

  // Seeds the walk's generator and its twin alike and sets the bias.
  void Reseed(int seed, double bias) {
    ran2.Seed(seed);
    twin.Seed(seed);
    walk.SetBias(Real::Of(bias));
  }
  // Returns the value of RAN2 that the walk's next draw gets.
  double NextDraw() { return twin.RAN2().Value(); }
  // Starts a walk whose first step, a random one with X = 2, goes to the
  // node (1 or 11): the first seed from 0 on that gives it.
  void StartWithFirstStepTo(int node, double bias) {
    for (int seed = 0;; ++seed) {
      Reseed(seed, bias);
      walk.BuildGrid(11, 11);
      walk.StartWalk();
      walk.Step();
      (void)NextDraw();
      if (walk.CurrentNode() == node) return;
    }
  }
  // Checks that the walk has drawn exactly the values the twin has.
  void ExpectNoOtherDraw() { EXPECT_EQ(ran2.RAN2().Value(), twin.RAN2().Value()); }

  // Steps at the end of the path from every seed and checks that the walk
  // moves to the choice whose cumulative bound first reaches the drawn value,
  // with X divided by its probability; every choice must occur.
  void ExpectChoices(std::initializer_list<int> path, double bias, const std::vector<int>& choices,
                     const std::vector<double>& probabilities) {
    std::vector<int> seen(choices.size(), 0);
    for (int seed = 0; seed < SEEDS; ++seed) {
      Reseed(seed, bias);
      LayPath(walk, path);
      const double r = NextDraw();
      std::size_t expected = choices.size() - 1;
      double bound = 0;
      for (std::size_t c = 0; c + 1 < choices.size(); ++c) {
        bound += probabilities[c];
        if (r <= bound) {
          expected = c;
          break;
        }
      }
      const std::int16_t length = walk.PathLength();
      walk.Step();
      ASSERT_EQ(walk.CurrentNode(), choices[expected]) << "seed " << seed << " r " << r;
      EXPECT_DOUBLE_EQ(walk.X().Value(), 1 / probabilities[expected]) << "seed " << seed;
      EXPECT_EQ(walk.PathLength(), length + 1);
      EXPECT_EQ(walk.Path()[walk.PathLength()], choices[expected]);
      EXPECT_TRUE(walk.Visited(static_cast<std::int16_t>(choices[expected])));
      EXPECT_FALSE(walk.DeadEnd());
      ExpectNoOtherDraw();
      ++seen[expected];
    }
    for (std::size_t c = 0; c < choices.size(); ++c) EXPECT_GT(seen[c], 0) << "never chose " << choices[c];
  }

  gridwalks::Ran2 ran2;
  gridwalks::Ran2 twin;
  DeadEndWalk walk{ran2};
};

// The paths that lead to node 60 with chosen neighbours visited.
const auto TO_60_FROM_THE_LEFT = {11, 22, 33, 44, 55, 56, 57, 58, 59, 60};       // 59 visited
const auto TO_60_FROM_BELOW = {11, 22, 33, 44, 55, 66, 67, 68, 69, 70, 71, 60};  // 71 visited
const auto TO_60_AROUND_59_AND_71 = {11, 22, 33, 44, 55, 56, 57, 58, 59, 70, 71, 60};
const auto TO_60_AROUND_71_AND_61 = {11, 22, 33, 44, 55, 66, 67, 68, 69, 70, 71, 72, 61, 60};

TEST_F(DeadwalkStepTest, FirstStepGoesBelowOrRightAtOneHalfWhateverTheBias) {
  for (double bias : {0.0, 0.5, -0.5, 1.0, -1.0, 3.0}) {
    SCOPED_TRACE(bias);
    ExpectChoices({}, bias, {11, 1}, {0.5, 0.5});
    EXPECT_DOUBLE_EQ(walk.X().Value(), 2.0);
  }
}

TEST_F(DeadwalkStepTest, OneChoiceAwayAndOneTowardsAtBiasOneHalf) {
  // Of 60's neighbours 49 (away from the target) and 61 (towards it) are left.
  ExpectChoices(TO_60_AROUND_59_AND_71, 0.5, {49, 61}, {0.75, 0.25});
}

TEST_F(DeadwalkStepTest, TwoChoicesAwayAndOneTowardsAtBiasOneHalf) {
  ExpectChoices(TO_60_FROM_BELOW, 0.5, {49, 61, 59}, {1.5 / 3.5, 0.5 / 3.5, 1.5 / 3.5});
}

TEST_F(DeadwalkStepTest, OneChoiceAwayAndTwoTowardsAtBiasOneHalf) {
  ExpectChoices(TO_60_FROM_THE_LEFT, 0.5, {71, 49, 61}, {0.2, 0.6, 0.2});
}

TEST_F(DeadwalkStepTest, NegativeBiasFavoursTheMovesTowardsTheTarget) {
  ExpectChoices(TO_60_AROUND_59_AND_71, -0.5, {49, 61}, {0.25, 0.75});
}

TEST_F(DeadwalkStepTest, TwoChoicesOfOneKindGetOneHalfEachWhateverTheBias) {
  for (double bias : {0.5, -0.9, 1.0, -1.0}) {
    SCOPED_TRACE(bias);
    // Node 5: 16 and 6, both towards the target.
    ExpectChoices({1, 2, 3, 4, 5}, bias, {16, 6}, {0.5, 0.5});
    // Node 60 with 71 and 61 visited: 49 and 59, both away from it.
    ExpectChoices(TO_60_AROUND_71_AND_61, bias, {49, 59}, {0.5, 0.5});
  }
}

TEST_F(DeadwalkStepTest, BiasZeroMakesEveryChoiceEquallyLikely) {
  ExpectChoices(TO_60_FROM_BELOW, 0.0, {49, 61, 59}, {1.0 / 3, 1.0 / 3, 1.0 / 3});
  ExpectChoices(TO_60_AROUND_59_AND_71, 0.0, {49, 61}, {0.5, 0.5});
}

TEST_F(DeadwalkStepTest, AtNode119WithNode108FreeTheTargetIsTakenAtOneMinusBiasOverTwo) {
  // Down the first column and along the bottom row: 108 (score 2) in slot 0,
  // the target (score 0) in slot 1.
  ExpectChoices({11, 22, 33, 44, 55, 66, 77, 88, 99, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119}, 0.5,
                {108, 120}, {0.75, 0.25});
}

TEST_F(DeadwalkStepTest, TargetInSlotZeroIsTakenWithoutADrawAndXUnchanged) {
  const std::vector<std::vector<int>> paths = {
      // Node 109 with 108 free: the target stands in slot 0 all the same.
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 21, 32, 43, 54, 65, 76, 87, 98, 109},
      // Node 119 with 108 visited.
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 21, 32, 43, 54, 65, 76, 87, 98, 97, 108, 119},
  };
  for (const auto& nodes : paths) {
    StartWithFirstStepTo(1, 0.5);
    for (std::size_t k = 1; k < nodes.size(); ++k) walk.MoveOnTo(static_cast<std::int16_t>(nodes[k]));
    const Real x = walk.X();
    walk.Step();
    EXPECT_EQ(walk.CurrentNode(), 120);
    EXPECT_TRUE(walk.AtTarget());
    EXPECT_FALSE(walk.DeadEnd());
    EXPECT_EQ(walk.PathLength(), static_cast<int>(nodes.size()) + 1);
    EXPECT_EQ(walk.X(), x);
    EXPECT_EQ(x.Value(), 2.0);
    ExpectNoOtherDraw();
  }
}

// A corner node with a single neighbour, the walk laid there with that
// neighbour free or visited.
struct SingleChoiceCase {
  const char* name;
  std::vector<int> path;
  int neighbour;  // -1 when it is visited
};

TEST_F(DeadwalkStepTest, SingleChoiceMovesOnWithXUnchangedOrEndsAsADeadEnd) {
  const std::vector<SingleChoiceCase> cases = {
      {"node 10, 21 free", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 21},
      {"node 10, 21 visited", {1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21, 10}, -1},
      {"node 110, 111 free", {11, 22, 33, 44, 55, 66, 77, 88, 99, 110}, 111},
      {"node 110, 111 visited", {11, 22, 33, 44, 55, 66, 77, 88, 99, 100, 111, 110}, -1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    StartWithFirstStepTo(test.path.front(), 0.5);
    for (std::size_t k = 1; k < test.path.size(); ++k) walk.MoveOnTo(static_cast<std::int16_t>(test.path[k]));
    const Real x = walk.X();
    const std::array<std::int16_t, DeadEndWalk::PATH_ENTRIES> pathBefore = [&] {
      std::array<std::int16_t, DeadEndWalk::PATH_ENTRIES> copy{};
      for (int k = 0; k < DeadEndWalk::PATH_ENTRIES; ++k) copy[static_cast<std::size_t>(k)] = walk.Path()[k];
      return copy;
    }();
    const std::int16_t length = walk.PathLength();
    const std::int16_t corner = walk.CurrentNode();
    walk.Step();
    EXPECT_EQ(walk.X(), x);
    EXPECT_EQ(x.Value(), 2.0);
    EXPECT_FALSE(walk.AtTarget());
    ExpectNoOtherDraw();
    if (test.neighbour >= 0) {
      EXPECT_FALSE(walk.DeadEnd());
      EXPECT_EQ(walk.CurrentNode(), test.neighbour);
      EXPECT_EQ(walk.PathLength(), length + 1);
    } else {
      EXPECT_TRUE(walk.DeadEnd());
      EXPECT_EQ(walk.CurrentNode(), corner);
      EXPECT_EQ(walk.PathLength(), length);
      for (int k = 0; k < DeadEndWalk::PATH_ENTRIES; ++k)
        ASSERT_EQ(walk.Path()[k], pathBefore[static_cast<std::size_t>(k)]) << "entry " << k;
    }
  }
}

TEST_F(DeadwalkStepTest, WalkFromSeedFourRunsIntoADeadEndAndKeepsItsPathAndWeight) {
  // Worked out apart from this code from the generator's first ten values for
  // seed 4 at bias 0: six choices between two nodes and four among three
  // (2^6 * 3^4 = 5184), ending at 34 with 23, 33, 35 and 45 visited.
  Reseed(4, 0.0);
  walk.BuildGrid(11, 11);
  walk.StartWalk();
  std::vector<int> beforeLast;
  Real xBeforeLast;
  while (!walk.DeadEnd() && !walk.AtTarget()) {
    beforeLast.assign(walk.Path(), walk.Path() + walk.PathLength() + 1);
    xBeforeLast = walk.X();
    walk.Step();
  }
  ASSERT_TRUE(walk.DeadEnd());
  EXPECT_FALSE(walk.AtTarget());
  const std::vector<int> expected = {0, 11, 22, 33, 44, 45, 46, 35, 24, 23, 34};
  EXPECT_EQ(std::vector<int>(walk.Path(), walk.Path() + walk.PathLength() + 1), expected);
  EXPECT_EQ(beforeLast, expected);  // the dead-end step added nothing
  EXPECT_EQ(walk.Path()[walk.PathLength() + 1], -1);
  EXPECT_EQ(walk.X(), xBeforeLast);
  EXPECT_EQ(walk.X().Value(), 5184.0);
}

TEST(DeadwalkChooseTest, AValueEqualToABoundTakesTheLowerChoice) {
  const Real p0 = Real::Of(0.25), p1 = Real::Of(0.5);
  EXPECT_EQ(DeadEndWalk::ChooseFor(Real::Of(0.0), p0, p1), 0);
  EXPECT_EQ(DeadEndWalk::ChooseFor(Real::Of(0.25), p0, p1), 0);
  EXPECT_EQ(DeadEndWalk::ChooseFor(Real::Of(0.2500001), p0, p1), 1);
  EXPECT_EQ(DeadEndWalk::ChooseFor(Real::Of(0.75), p0, p1), 1);
  EXPECT_EQ(DeadEndWalk::ChooseFor(Real::Of(0.7500001), p0, p1), 2);
  // With two choices p0 + p1 is 1, and the largest value of RAN2 stays below it.
  EXPECT_EQ(DeadEndWalk::ChooseFor(Real::Of(0.9999992), Real::Of(0.75), Real::Of(0.25)), 1);
}

TEST(DeadwalkChooseTest, DrawsOneValueOfRan2) {
  gridwalks::Ran2 ran2, twin;
  ran2.Seed(123);
  twin.Seed(123);
  DeadEndWalk walk(ran2);
  for (int k = 0; k < 50; ++k) {
    const Real r = twin.RAN2();
    EXPECT_EQ(walk.Choose(Real::Of(0.3), Real::Of(0.3)), DeadEndWalk::ChooseFor(r, Real::Of(0.3), Real::Of(0.3)));
  }
  EXPECT_EQ(ran2.RAN2(), twin.RAN2());
}

TEST_F(DeadwalkStepTest, AWeightSumOfZeroIsTheDivisionByZeroStop) {
  // At bias 3 the two choices towards the target weigh -2 each, the one away 4.
  Reseed(1, 3.0);
  LayPath(walk, TO_60_FROM_THE_LEFT);
  EXPECT_EQ(StopCode([&] { walk.Step(); }), platform::DIVISION_BY_ZERO);
}

TEST_F(DeadwalkStepTest, AWeightSumBeyondTheRealRangeIsTheOverflowStop) {
  // At bias -1E38 the two choices towards the target weigh 1E38 each.
  Reseed(1, -1e38);
  LayPath(walk, {1, 12});
  EXPECT_EQ(StopCode([&] { walk.Step(); }), platform::REAL_OVERFLOW);
}

}  // namespace
// Through whole walks at many biases, every weighed step divides X by the
// probability that the step's arithmetic gives, in its order of operations,
// to the last bit: scores of the unvisited slots, their mean, weights
// 1 + bias, 1 - bias or 1, their sum, the cell divided by it. A step onto a
// single choice or onto the target in slot 0 leaves X as it was.
TEST(DeadwalkStepArithmeticTest, XToTheLastBitThroughWholeWalks) {
  for (double bias : {0.0, 0.25, 0.5, 0.9, -0.3, -0.8}) {
    gridwalks::Ran2 ran2;
    ran2.Seed(2024);
    DeadEndWalk walk(ran2);
    walk.SetBias(Real::Of(bias));
    for (int trial = 0; trial < 300; ++trial) {
      walk.BuildGrid(11, 11);
      walk.StartWalk();
      while (!walk.AtTarget() && !walk.DeadEnd()) {
        std::vector<int> choices;
        for (int k = 0; k < DeadEndWalk::SLOTS; ++k) {
          const std::int16_t m = walk.Slot(walk.CurrentNode(), k);
          if (m >= 0 && !walk.Visited(m)) choices.push_back(m);
        }
        const std::size_t n = choices.size();
        const std::array<double, 3> p = walk_testing::PlainStepProbabilities(choices, bias);
        const double x = walk.X().Value();
        walk.Step();
        if (walk.DeadEnd()) break;
        const auto taken = std::find(choices.begin(), choices.end(), walk.CurrentNode());
        ASSERT_NE(taken, choices.end());
        if (n == 1 || choices[0] == DeadEndWalk::TARGET)
          ASSERT_EQ(walk.X().Value(), x);
        else
          ASSERT_EQ(walk.X().Value(), x / p[static_cast<std::size_t>(taken - choices.begin())]);
      }
    }
  }
}

}  // namespace deadwalk

namespace deadwalk {
namespace {

// Runs one trial of the walk, whole or by Step; returns the stop code, or -1 when it ended by itself.
int TrialStop(DeadEndWalk& walk, bool whole) {
  try {
    if (whole) {
      walk.WalkOneTrial();
    } else {
      walk.BuildGrid(11, 11);
      walk.StartWalk();
      while (!walk.AtTarget() && !walk.DeadEnd()) walk.Step();
    }
    return -1;
  } catch (const platform::ProgramStop& stop) {
    return stop.exitCode;
  }
}

// Returns the path entries 0 to 121 of the walk.
std::vector<int> PathEntries(const DeadEndWalk& walk) { return {walk.Path(), walk.Path() + DeadEndWalk::TARGET + 2}; }

// Whole trials against BuildGrid, StartWalk and Step, trial by trial from the
// same seed: the same path, X to the last bit, the same flags and visited
// nodes and the same generator state after every trial. Inside the open
// range from -1 to 1 the whole trial checks X once; at the other biases it
// checks every step, and a trial that stops with a run-time error stops in
// both at the same step: the same path entries written and the same values drawn.
TEST(DeadwalkWholeTrialTest, TrialsMatchStepByStep) {
  const struct {
    double bias;
    bool checkedOnce;
    bool stops;  // a stop comes within the trials: a weight sum of 0 or beyond the range
  } BIASES[] = {{0.0, true, false},  {0.25, true, false},  {0.5, true, false},  {0.9, true, false},
                {-0.5, true, false}, {-0.9, true, false},  {0.999999, true, false}, {1.0, false, false},
                {-1.0, false, false}, {2.0, false, false}, {3.0, false, true},   {-3.0, false, false},
                {1e38, false, true}, {-1e38, false, true}};
  for (const auto& b : BIASES) {
    for (std::int32_t seed : {0, 4, 12345, 31999}) {
      SCOPED_TRACE(testing::Message() << "bias " << b.bias << " seed " << seed);
      gridwalks::Ran2 wholeDraws, stepDraws;
      wholeDraws.Seed(seed);
      stepDraws.Seed(seed);
      DeadEndWalk whole(wholeDraws), stepped(stepDraws);
      whole.SetBias(Real::Of(b.bias));
      stepped.SetBias(Real::Of(b.bias));
      ASSERT_EQ(whole.ChecksXOncePerTrial(), b.checkedOnce);
      bool stopped = false;
      for (int trial = 0; trial < 300; ++trial) {
        const int wholeStop = TrialStop(whole, true);
        const int stepStop = TrialStop(stepped, false);
        ASSERT_EQ(wholeStop, stepStop) << "trial " << trial;
        ASSERT_EQ(PathEntries(whole), PathEntries(stepped)) << "trial " << trial;
        ASSERT_EQ(wholeDraws.State(), stepDraws.State()) << "trial " << trial;
        if (wholeStop != -1) {
          stopped = true;
          break;
        }
        ASSERT_EQ(whole.PathLength(), stepped.PathLength());
        ASSERT_EQ(whole.CurrentNode(), stepped.CurrentNode());
        ASSERT_EQ(whole.DeadEnd(), stepped.DeadEnd());
        ASSERT_EQ(whole.AtTarget(), stepped.AtTarget());
        ASSERT_EQ(whole.X().Value(), stepped.X().Value()) << "trial " << trial;
        for (std::int16_t node = -1; node <= DeadEndWalk::TARGET + 1; ++node)
          ASSERT_EQ(whole.Visited(node), stepped.Visited(node)) << "node " << node;
      }
      EXPECT_EQ(stopped, b.stops);
    }
  }
}

}  // namespace
}  // namespace deadwalk
