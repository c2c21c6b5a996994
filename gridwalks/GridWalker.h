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

#include <cassert>
#include <concepts>
#include <vector>

#include "GridGeometry.h"
#include "NodeSet.h"
#include "NodeWindow.h"
#include "PairFlood.h"
#include "ReachFlood.h"
#include "RingTest.h"
#include "StepTable.h"

namespace gridwalks {

// A source of uniforms that, besides next(), can show its next number
// before a step decides whether to take it: Peek() returns it, Take(true)
// moves past it. The small-grid walk reads it early, off its chain of
// dependent loads; the numbers taken are the same as by calls of next().
template <class Source>
concept PeekingSource = requires(Source& source) {
  { source() } -> std::convertible_to<double>;
  { source.Peek() } -> std::convertible_to<double>;
  source.Take(true);
};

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

  int Nodes() const { return grid_.nodes; }
  int Rows() const { return grid_.rows; }
  int Columns() const { return grid_.columns; }
  double Bias() const { return bias_; }
  WalkKind Kind() const { return kind_; }
  const GridGeometry& Geometry() const { return grid_; }

 private:
  struct NoTrace {
    void Enter(int) {}
  };
  struct PathTrace {
    std::vector<int>& path;
    void Enter(int node) { path.push_back(node); }
  };

  // Returns the outcome of one walk, telling trace every node the walk enters.
  template <class Source, class Trace>
  TrialOutcome RunTraced(Source& next, Trace& trace) const {
    return kind_ == WalkKind::Pruned ? RunSized<WalkKind::Pruned>(next, trace) : RunSized<WalkKind::DeadEnd>(next, trace);
  }

  // Runs the walk with node sets of as many words as the grid needs.
  template <WalkKind K, class Source, class Trace>
  TrialOutcome RunSized(Source& next, Trace& trace) const {
    if constexpr (K == WalkKind::Pruned) {
      if (pairs_) return WalkPair(next, trace);
    }
    switch (grid_.words) {
      case 1: return Walk<1, K>(next, trace);
      case 2: return Walk<2, K>(next, trace);
      case 4: return Walk<4, K>(next, trace);
      case 8: return Walk<8, K>(next, trace);
      default: return Walk<16, K>(next, trace);
    }
  }

  // Returns the slot that the uniform u picks by the draw of the walk kind K.
  template <WalkKind K>
  static int Pick(double u, const StepEntry& entry) {
    if constexpr (K == WalkKind::Pruned)
      return (u >= entry.firstBound) + (u >= entry.secondBound);
    else
      return (u > entry.firstBound) + (u > entry.secondBound);
  }

  // One walk of kind K with node sets of W words.
  template <int W, WalkKind K, class Source, class Trace>
  TrialOutcome Walk(Source& next, Trace& trace) const {
    const StepEntry* const entries = table_.entries.data();
    const Weighing* const weighings = table_.weighings.data();
    const int target = grid_.target;
    // The open nodes: those the walk may still enter. The pruned walk keeps
    // the set closed (RingTest.h): exactly the nodes from which the target
    // can be reached. It is closed at the start, since the grid without a
    // corner is joined, and after entering a node it is closed again by
    // CloseCutOff unless the ring test shows that nothing was cut off.
    NodeSet<W> start = SetFromWords<W>(grid_.allNodes);
    Remove(start, 0);
    GuardedSet<W> open(start);
    const std::uint16_t* const masks = windowMasks_.data();
    const int columns = grid_.columns;
    // Returns the open places about a node (PlaceBits), and in bit 8 whether they pass the ring test.
    const auto around = [&open, masks, columns](int at) {
      return static_cast<unsigned>(WINDOW_PLACES[open.Window(at, columns) & masks[at]]);
    };
    constexpr unsigned SIDE_BITS = (1u << SIDES) - 1;
    int node = 0;
    int length = 0;
    double x = 1;
    unsigned sides = around(node) & SIDE_BITS;
    trace.Enter(node);
    for (;;) {
      const StepEntry& entry = entries[(static_cast<std::size_t>(node) << SIDES) | sides];
      const StepEntry::Moves moves = entry.Kind();
      if constexpr (K == WalkKind::DeadEnd) {
        if (moves == StepEntry::DEAD_END) return {0.0, length, grid_.nodes - 1 - length, true};
      }
      assert(moves != StepEntry::DEAD_END);
      int to = entry.Choice(0);
      if (moves == StepEntry::DRAWN) {
        const int slot = Pick<K>(next(), entry);
        to = entry.Choice(slot);
        x *= weighings[entry.WeighingIndex()].factor[static_cast<std::size_t>(slot)];
      }
      ++length;
      node = to;
      trace.Enter(node);
      if (node == target) return {x, length, grid_.nodes - 1 - length, false};
      open.Remove(node);
      const unsigned places = around(node);
      sides = places & SIDE_BITS;
      if constexpr (K == WalkKind::Pruned) {
        if (!(places & WINDOW_JOINED)) [[unlikely]] {
          open.Store(CloseCutOff(grid_, open.Load(), node, places & ((1u << PLACES) - 1)));
          sides = around(node) & SIDE_BITS;
        }
      }
    }
  }

  // A step of the pruned walk on a grid that fits two words (NodeBits): the bounds of
  // its draw, slot (u >= firstBound) + (u >= secondBound); the open slots'
  // nodes in slot order in bytes 0 to 2 of nodes (slots beyond the choices
  // repeat the first); and the index of the factors that X is multiplied by.
  // Weighing 0 is the step without a draw: its bounds lie beyond every
  // uniform and its factors are 1, so that the choice is slot 0 and X stays
  // as it is.
  struct PairStep {
    double firstBound;
    double secondBound;
    std::uint32_t nodes;
    std::uint32_t weighing;
  };
  using Factors = std::array<double, MAX_CHOICES>;

  // Returns the open places about node in the set (PlaceBits), and in bit 8
  // whether they pass the ring test; COLUMNS as for Spread (PairFlood.h).
  template <int COLUMNS>
  unsigned PlacesAbout(NodeBits open, int node) const {
    return WINDOW_PLACES[WindowAbout(open, node, PairColumns<COLUMNS>(pairGrid_)) &
                         windowMasks_[static_cast<std::size_t>(node)]];
  }

  // The pruned walk with its open set in two words (NodeBits): on a grid as
  // wide as the dialogues' (11 columns) with its shifts by a row fixed at
  // compile time, on any other with them read at run time.
  template <class Source, class Trace>
  TrialOutcome WalkPair(Source& next, Trace& trace) const {
    if (pairGrid_.columns == ROW_BITS) return WalkPairOf<ROW_BITS>(next, trace);
    return WalkPairOf<0>(next, trace);
  }

  // The pruned walk with its open set in two words, on a grid of COLUMNS
  // columns (0: the grid's own, at run time). The windows about all three
  // choices are read while the draw decides among them; entering the choice
  // changes no place of the ring about it.
  template <int COLUMNS, class Source, class Trace>
  TrialOutcome WalkPairOf(Source& next, Trace& trace) const {
    const PairStep* const steps = pairSteps_.data();
    const Factors* const factors = pairFactors_.data();
    const int target = grid_.target;
    constexpr unsigned SIDE_BITS = (1u << SIDES) - 1;
    NodeBits open = Without(pairGrid_.all, NodeBit(0));
    int node = 0;
    int length = 0;
    double x = 1;
    unsigned sides = PlacesAbout<COLUMNS>(open, node) & SIDE_BITS;
    trace.Enter(node);
    for (;;) {
      const PairStep& step = steps[(static_cast<std::size_t>(node) << SIDES) | sides];
      double u = 0;
      if constexpr (PeekingSource<Source>) {
        u = next.Peek();
        next.Take(step.weighing != 0);
      } else if (step.weighing != 0) {
        u = next();
      }
      const unsigned slot = static_cast<unsigned>(u >= step.firstBound) + static_cast<unsigned>(u >= step.secondBound);
      x *= factors[step.weighing][slot];
      node = static_cast<int>((step.nodes >> (8 * slot)) & 0xFF);
      const unsigned places = PlacesAbout<COLUMNS>(open, node);
      ++length;
      trace.Enter(node);
      if (node == target) return {x, length, grid_.nodes - 1 - length, false};
      open = Without(open, NodeBit(node));
      sides = places & SIDE_BITS;
      if (!(places & WINDOW_JOINED)) [[unlikely]] {
        open = PairCloseCutOff<COLUMNS>(pairGrid_, open, node, places & ((1u << PLACES) - 1));
        sides = PlacesAbout<COLUMNS>(open, node) & SIDE_BITS;
      }
    }
  }

  WalkKind kind_;
  double bias_;
  GridGeometry grid_;
  StepTable table_;
  std::vector<std::uint16_t> windowMasks_;  // per node, the window bits on the grid
  bool pairs_ = false;                      // the pruned walk keeps its open set in two words (NodeBits)
  PairGrid pairGrid_;
  std::vector<PairStep> pairSteps_;         // index node * 16 + open sides, as the step table's
  std::vector<Factors> pairFactors_;        // 0 the step without a draw, then the step table's weighings

};

}  // namespace gridwalks
