// The walker against the plain walks of WalkReference.h on the same draws,
// its limits, and what its outcomes must satisfy on any grid.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GridWalker.h"
#include "WalkReference.h"

namespace {

using gridwalks::GridWalker;
using gridwalks::WalkKind;

TEST(GridWalkerLimits, RejectsGridsAndBiasesOutsideTheLimits) {
  struct Case {
    int rows, cols;
    double bias;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{1, 5, 0}, Case{5, 1, 0}, Case{0, 0, 0}, Case{-2, -3, 0}, Case{40, 40, 0}, Case{2, 513, 0},
                        Case{33, 32, 0}, Case{65536, 65536, 0}, Case{3, 3, 1}, Case{3, 3, -1}, Case{3, 3, 1.5}, Case{3, 3, nan}}) {
    for (const WalkKind kind : {WalkKind::Pruned, WalkKind::DeadEnd})
      EXPECT_THROW(GridWalker(kind, c.rows, c.cols, c.bias), std::invalid_argument) << c.rows << "x" << c.cols << " " << c.bias;
  }
}

TEST(GridWalkerLimits, AcceptsTheExtremeGrids) {
  struct Case {
    int rows, cols;
  };
  for (const Case& c : {Case{2, 2}, Case{2, 512}, Case{512, 2}, Case{32, 32}, Case{1024 / 3, 3}}) {
    const GridWalker walker(WalkKind::Pruned, c.rows, c.cols, 0.99);
    EXPECT_EQ(walker.Nodes(), c.rows * c.cols);
  }
}

struct AgreementCase {
  int rows, cols, trials;
};

// The reference numbers offered as the estimate's streams offer them: the
// next one shown by Peek, and moved past only by Take(true).
class PeekingUniform {
 public:
  PeekingUniform() : PeekingUniform(0) {}
  explicit PeekingUniform(std::uint64_t seed) : source_(seed) {}
  double operator()() {
    const double u = Peek();
    Take(true);
    return u;
  }
  double Peek() {
    if (!held_) next_ = source_();
    held_ = true;
    return next_;
  }
  void Take(bool taken) { held_ = held_ && !taken; }

 private:
  reference::Uniform source_;
  double next_ = 0;
  bool held_ = false;
};
static_assert(gridwalks::PeekingSource<PeekingUniform>);
static_assert(!gridwalks::PeekingSource<reference::Uniform>);

class GridWalkerAgreement : public testing::TestWithParam<AgreementCase> {};

// Walks of both kinds at several biases: the walker, whether it calls for
// its numbers or peeks at them, and the plain reference, fed the same draws,
// take the same path to the same X.
TEST_P(GridWalkerAgreement, FollowsThePlainWalkOnTheSameDraws) {
  const AgreementCase c = GetParam();
  const reference::Grid grid(c.rows, c.cols);
  for (const WalkKind kind : {WalkKind::Pruned, WalkKind::DeadEnd}) {
    for (const double bias : {-0.9, 0.0, 0.5, 0.9}) {
      const GridWalker walker(kind, c.rows, c.cols, bias);
      reference::Uniform fast(1234), plain(1234);
      PeekingUniform peeking(1234);
      std::vector<int> path, peekedPath;
      for (int trial = 0; trial < c.trials; ++trial) {
        const gridwalks::TrialOutcome outcome = walker.Run(fast, path);
        const gridwalks::TrialOutcome peeked = walker.Run(peeking, peekedPath);
        const reference::Walk walk = reference::RunWalk(kind, grid, bias, plain);
        SCOPED_TRACE(testing::Message() << (kind == WalkKind::Pruned ? "pruned" : "dead-end") << " bias " << bias << " trial "
                                        << trial);
        ASSERT_EQ(path, walk.path);
        ASSERT_EQ(peekedPath, walk.path);
        ASSERT_EQ(peeked.x, walk.x);
        ASSERT_EQ(outcome.x, walk.x);
        ASSERT_EQ(outcome.deadEnd, walk.deadEnd);
        ASSERT_EQ(outcome.length + 1, static_cast<int>(walk.path.size()));
        ASSERT_EQ(outcome.freeNodes, c.rows * c.cols - 1 - outcome.length);
        if (kind == WalkKind::Pruned) {
          ASSERT_FALSE(outcome.deadEnd);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, GridWalkerAgreement,
                         testing::Values(AgreementCase{2, 2, 20}, AgreementCase{2, 7, 100}, AgreementCase{7, 2, 100},
                                         AgreementCase{3, 3, 100}, AgreementCase{5, 5, 100}, AgreementCase{4, 9, 100},
                                         AgreementCase{11, 11, 40}, AgreementCase{6, 11, 60}, AgreementCase{11, 6, 60}, AgreementCase{8, 8, 40}, AgreementCase{9, 15, 20},
                                         AgreementCase{7, 31, 8}, AgreementCase{31, 7, 8}, AgreementCase{16, 64, 2},
                                         AgreementCase{2, 512, 2}, AgreementCase{512, 2, 2}, AgreementCase{32, 32, 2},
                                         AgreementCase{33, 31, 2}, AgreementCase{3, 341, 2}),
                         [](const testing::TestParamInfo<AgreementCase>& param) {
                           return std::to_string(param.param.rows) + "x" + std::to_string(param.param.cols);
                         });

// The first step leaves the corner by one of its two neighbours, both one
// step further from the target, with probability 1/2 whatever the bias; a
// draw of exactly 1/2 takes slot 1 in the pruned walk (u >= p0) and slot 0 in
// the dead-end walk (u <= p0), and so do the doubles beside it on their
// sides. On a grid of each of the walker's kinds of node set: the dialogues'
// 11 by 11, two words 11 columns wide and not, and more than two words.
TEST(GridWalkerSteps, FirstStepHalvesTheChanceOnEveryGrid) {
  const double below = std::nextafter(0.5, 0.0), above = std::nextafter(0.5, 1.0);
  const struct {
    int rows, cols;
  } GRIDS[] = {{6, 4}, {11, 11}, {6, 11}, {11, 6}, {40, 20}};
  for (const auto& grid : GRIDS) {
    for (const WalkKind kind : {WalkKind::Pruned, WalkKind::DeadEnd}) {
      for (const double bias : {-0.9, 0.7}) {
        const GridWalker walker(kind, grid.rows, grid.cols, bias);
        for (const double u : {0.0, 0.49, below, 0.5, above, 0.51, 0.99}) {
          SCOPED_TRACE(testing::Message() << grid.rows << "x" << grid.cols << " bias " << bias << " u " << u);
          // The walk's later steps go where a draw of u sends them; only the first matters here.
          int draws = 0;
          auto source = [&draws, u]() {
            ++draws;
            return u;
          };
          std::vector<int> path;
          const auto outcome = walker.Run(source, path);
          ASSERT_GE(path.size(), 2u);
          // Slot 0 is the node to the right for the pruned walk, the one below for the dead-end walk.
          if (kind == WalkKind::Pruned)
            EXPECT_EQ(path[1], u < 0.5 ? 1 : grid.cols);
          else
            EXPECT_EQ(path[1], u <= 0.5 ? grid.cols : 1);
          EXPECT_GE(draws, 1);
          if (!outcome.deadEnd) {
            EXPECT_GE(outcome.x, 2.0);
          }
        }
      }
    }
  }
}

// One walker serves several threads at once: each thread's walks are those
// the walker gives the same draws alone.
// The keys the estimate compares its uniforms and thresholds by decide as the
// doubles do: at ties, beside them, at 0 and -0, below 0 and beyond 1.
TEST(GridWalkerSteps, ThresholdKeysCompareAsTheDoubles) {
  const double inf = std::numeric_limits<double>::infinity();
  const double uniforms[] = {0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(), 0.25,
                             std::nextafter(0.5, 0.0), 0.5, std::nextafter(0.5, 1.0), 1 - 0x1.0p-53};
  std::vector<double> thresholds = {-inf, -1.0, -0.0, 1.0, std::nextafter(1.0, 2.0), inf};
  thresholds.insert(thresholds.end(), std::begin(uniforms), std::end(uniforms));
  for (const double u : uniforms)
    for (const double t : thresholds)
      EXPECT_EQ(gridwalks::OrderKey(u) >= gridwalks::OrderKey(t), u >= t) << u << " against " << t;
}

TEST(GridWalkerThreads, WalksAtOnceAreTheWalksOneByOne) {
  for (const WalkKind kind : {WalkKind::Pruned, WalkKind::DeadEnd}) {
    const GridWalker walker(kind, 9, 13, 0.4);
    constexpr int THREADS = 4, TRIALS = 200;
    const auto walks = [&walker](std::uint64_t seed) {
      reference::Uniform uniform(seed);
      std::vector<std::pair<double, int>> outcomes;
      for (int trial = 0; trial < TRIALS; ++trial) {
        const gridwalks::TrialOutcome outcome = walker.Run(uniform);
        outcomes.emplace_back(outcome.x, outcome.length);
      }
      return outcomes;
    };
    std::vector<std::vector<std::pair<double, int>>> together(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
      threads.emplace_back([&together, &walks, t] { together[static_cast<std::size_t>(t)] = walks(static_cast<std::uint64_t>(t)); });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < THREADS; ++t) EXPECT_EQ(together[static_cast<std::size_t>(t)], walks(static_cast<std::uint64_t>(t)));
  }
}

// Walks run together, each on its own numbers, are the walks run alone on
// them: every walk told once, with the same outcome. The dead-end walk on
// 11 by 11 runs two at a time, so there some walks end out of their order
// (a short dead end overtaking a long walk); the others run one by one.
TEST(GridWalkerInterleaved, EachWalkIsTheWalkRunAloneOnItsNumbers) {
  struct Case {
    int rows, cols;
  };
  for (const WalkKind kind : {WalkKind::Pruned, WalkKind::DeadEnd}) {
    for (const Case grid : {Case{11, 11}, Case{9, 7}, Case{6, 11}, Case{20, 20}}) {
      const GridWalker walker(kind, grid.rows, grid.cols, 0.3);
      for (const std::uint64_t count : {0U, 1U, 2U, 3U, 257U}) {
        SCOPED_TRACE(testing::Message() << (kind == WalkKind::Pruned ? "pruned " : "dead-end ") << grid.rows << "x"
                                        << grid.cols << ", " << count << " walks");
        std::vector<gridwalks::TrialOutcome> alone;
        for (std::uint64_t i = 0; i < count; ++i) {
          PeekingUniform numbers(1000 + i);
          alone.push_back(walker.Run(numbers));
        }
        std::vector<int> told(count, 0);
        std::uint64_t begun = 0;
        bool outOfOrder = false;
        std::uint64_t lastTold = 0;
        PeekingUniform handed;
        walker.RunInterleaved(
            count,
            [&](std::uint64_t i) -> PeekingUniform& {
              EXPECT_EQ(i, begun++);
              handed = PeekingUniform(1000 + i);
              return handed;
            },
            [&](std::uint64_t i, const gridwalks::TrialOutcome& outcome) {
              ASSERT_LT(i, count);
              ++told[i];
              if (i < lastTold) outOfOrder = true;
              lastTold = i;
              EXPECT_EQ(outcome.x, alone[i].x) << i;
              EXPECT_EQ(outcome.length, alone[i].length) << i;
              EXPECT_EQ(outcome.freeNodes, alone[i].freeNodes) << i;
              EXPECT_EQ(outcome.deadEnd, alone[i].deadEnd) << i;
            });
        EXPECT_EQ(begun, count);
        EXPECT_EQ(told, std::vector<int>(count, 1));
        const bool interleaved = kind == WalkKind::DeadEnd && grid.rows == 11 && grid.cols == 11;
        if (!interleaved) {
          EXPECT_FALSE(outOfOrder);
        } else if (count == 257) {
          EXPECT_TRUE(outOfOrder);
        }
      }
    }
  }
}

}  // namespace
