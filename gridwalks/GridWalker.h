#pragma once
// The two walks on an R by C grid, from the top-left corner (node 0) towards
// the bottom-right one (the target), each step chosen among the open
// neighbours with probabilities tilted by the bias: weight 1 + bias for a
// step away from the target, 1 - bias for one towards it. X, the walk's
// weight, is the product of the reciprocals of the probabilities of the
// steps taken, so its mean over many walks estimates the number of paths the
// walk can take.
//
// - WalkKind::Pruned: before every step every free region that can no longer
//   reach the target is closed, so every walk reaches it. Slots in the order
//   above, left, right, below; a uniform u below p0 picks slot 0, one at or
//   above p0 + p1 slot 2, any other slot 1.
// - WalkKind::DeadEnd: no pruning; a walk whose node has no unvisited
//   neighbour is a dead end (X = 0). Slots in the order below, above, right,
//   left, without the moves up along the first and the last column and left
//   along the first and the last row; a node whose slot 0 holds the target
//   steps onto it without a draw, so the node above the target always does.
//   A uniform u up to p0 picks slot 0, one up to p0 + p1 slot 1, any other
//   slot 2.
// In both a single choice takes no draw and leaves X as it is.
//
// Run is const and keeps its state in locals: one walker may serve any
// number of threads at once.

#include <array>
#include <cassert>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "GridGeometry.h"
#include "NodeSet.h"
#include "NodeWindow.h"
#include "PairFlood.h"
#include "ReachFlood.h"
#include "RingTest.h"
#include "StepTable.h"
#include "WalkEngine.h"

namespace gridwalks {

struct TrialOutcome {
  double x;       // the walk's weight; 0 for a dead end
  int length;     // the steps taken
  int freeNodes;  // the nodes not on the path: rows * cols - 1 - length
  bool deadEnd;
};

class GridWalker {
 public:
  // A walker of the given kind on a grid of rows by cols at the bias; throws
  // std::invalid_argument unless 2 <= rows, cols, rows * cols <= MAX_NODES and
  // -1 < bias < 1.
  GridWalker(WalkKind kind, int rows, int cols, double bias);

  // Returns the outcome of one walk whose draws come from next(), a double in [0, 1).
  template <class UniformSource>
  TrialOutcome Run(UniformSource& next) const {
    NoTrace trace;
    return RunTraced(next, trace);
  }
  // The same, and sets path to the walk's nodes from the start node on.
  template <class UniformSource>
  TrialOutcome Run(UniformSource& next, std::vector<int>& path) const {
    path.clear();
    PathTrace trace{path};
    return RunTraced(next, trace);
  }

  // Runs count walks: walk i draws from the uniforms that uniformsOf(i)
  // returns, called for i = 0, 1, 2, ... in turn as the walks begin, and
  // done(i, outcome) is told each walk's outcome when it ends, in the order
  // they end. Each walk is the one Run gives from the same uniforms. The
  // dead-end walk on 11 by 11 runs two at a time with their steps
  // interleaved (RunWalksInterleaved), where it measured faster; any other
  // walk runs one after another (the pruned walk's larger step measured
  // slower interleaved).
  template <class UniformsOf, class Done>
  void RunInterleaved(std::uint64_t count, UniformsOf uniformsOf, Done done) const {
    if (kind_ == WalkKind::DeadEnd && pairs_ && grid_.rows == ROW_BITS && grid_.columns == ROW_BITS) {
      using Source = std::remove_cvref_t<decltype(uniformsOf(std::uint64_t{0}))>;
      using Draw = UniformThresholds<Source>;
      std::array<Source, 2> sources{};
      std::array<Draw, 2> draws = {Draw(sources[0], factors_.data()), Draw(sources[1], factors_.data())};
      const auto start = [&](std::size_t lane, std::uint64_t i) { sources[lane] = uniformsOf(i); };
      const auto tell = [&](std::uint64_t i, const auto& walk) { done(i, Outcome(walk)); };
      RunWalksInterleaved<WalkKind::DeadEnd>(FixedGrid{}, smallSteps_.data(), std::array<Draw*, 2>{&draws[0], &draws[1]}, count,
                                             start, tell);
      return;
    }
    for (std::uint64_t i = 0; i < count; ++i) done(i, Run(uniformsOf(i)));
  }

  int Nodes() const { return grid_.nodes; }
  int Rows() const { return grid_.rows; }
  int Columns() const { return grid_.columns; }
  double Bias() const { return bias_; }
  WalkKind Kind() const { return kind_; }
  const GridGeometry& Geometry() const { return grid_; }

 private:
  // The engine's steps of a grid whose nodes fit a byte (up to 128 nodes) or two bytes.
  using SmallStep = EngineStep<std::uint64_t, 8>;
  using WideStep = EngineStep<std::uint64_t, 16>;

  // Returns the outcome of one walk, telling trace every node the walk enters.
  template <class Source, class Trace>
  TrialOutcome RunTraced(Source& next, Trace& trace) const {
    return kind_ == WalkKind::Pruned ? RunOn<WalkKind::Pruned>(next, trace) : RunOn<WalkKind::DeadEnd>(next, trace);
  }

  // Runs the walk of kind K on the engine with the grid's policy: the
  // dialogues' 11 by 11 grid with its shifts fixed at compile time, another
  // grid of up to 128 nodes in two words (its shifts by a row fixed too when
  // it is 11 columns wide), any other with node sets of as many words as it needs.
  template <WalkKind K, class Source, class Trace>
  TrialOutcome RunOn(Source& next, Trace& trace) const {
    UniformThresholds<Source> draw(next, factors_.data());
    if (pairs_) {
      const SmallStep* const steps = smallSteps_.data();
      if (grid_.rows == ROW_BITS && grid_.columns == ROW_BITS) return Outcome(RunWalk<K>(FixedGrid{}, steps, draw, trace));
      if (grid_.columns == ROW_BITS)
        return Outcome(RunWalk<K>(PairGridAtRunTime<ROW_BITS>{pairGrid_, windowMasks_.data()}, steps, draw, trace));
      return Outcome(RunWalk<K>(PairGridAtRunTime<0>{pairGrid_, windowMasks_.data()}, steps, draw, trace));
    }
    const WideStep* const steps = wideSteps_.data();
    switch (grid_.words) {
      case 1: return Outcome(RunWalk<K>(WideGrid<1>{grid_, windowMasks_.data()}, steps, draw, trace));
      case 2: return Outcome(RunWalk<K>(WideGrid<2>{grid_, windowMasks_.data()}, steps, draw, trace));
      case 4: return Outcome(RunWalk<K>(WideGrid<4>{grid_, windowMasks_.data()}, steps, draw, trace));
      case 8: return Outcome(RunWalk<K>(WideGrid<8>{grid_, windowMasks_.data()}, steps, draw, trace));
      default: return Outcome(RunWalk<K>(WideGrid<16>{grid_, windowMasks_.data()}, steps, draw, trace));
    }
  }

  // Returns the trial's outcome from the engine's: a dead end weighs 0.
  template <class Set>
  TrialOutcome Outcome(const EngineOutcome<Set, double>& walk) const {
    return {walk.stuck ? 0.0 : walk.x, walk.length, grid_.nodes - 1 - walk.length, walk.stuck};
  }

  WalkKind kind_;
  double bias_;
  GridGeometry grid_;
  std::vector<std::uint16_t> windowMasks_;  // per node, the window bits on the grid
  bool pairs_ = false;                      // the walk keeps its open set in two words (NodeBits)
  PairGrid pairGrid_;
  std::vector<SmallStep> smallSteps_;       // the engine's steps on a grid of two words
  std::vector<WideStep> wideSteps_;         // the engine's steps on any other grid
  std::vector<SlotWeights> factors_;        // by the engine's kind: 1 for a move on, then the step table's weighings
};

}  // namespace gridwalks
