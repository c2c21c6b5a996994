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
#include <vector>

#include "GridGeometry.h"
#include "NodeSet.h"
#include "ReachFlood.h"
#include "RingTest.h"
#include "StepTable.h"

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
  // std::invalid_argument unless 2 <= rows, cols, rows * cols <= 1024 and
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
    switch (grid_.words) {
      case 1: return Walk<1, K>(next, trace);
      case 2: return Walk<2, K>(next, trace);
      case 4: return Walk<4, K>(next, trace);
      case 8: return Walk<8, K>(next, trace);
      default: return Walk<16, K>(next, trace);
    }
  }

  // Returns which of the four sides of a node are open, as a step table's index bits.
  template <int W>
  static unsigned OpenSides(const NodeSet<W>& open, const Cells& cells) {
    return static_cast<unsigned>(Holds(open, cells[ABOVE])) | static_cast<unsigned>(Holds(open, cells[LEFT])) << 1 |
           static_cast<unsigned>(Holds(open, cells[RIGHT])) << 2 | static_cast<unsigned>(Holds(open, cells[BELOW])) << 3;
  }

  // Returns the slot that the uniform u picks by the draw of the walk kind K.
  template <WalkKind K>
  static int Pick(double u, const Weighing& w) {
    if constexpr (K == WalkKind::Pruned)
      return (u >= w.firstBound) + (u >= w.secondBound);
    else
      return (u > w.firstBound) + (u > w.secondBound);
  }

  // One walk of kind K with node sets of W words.
  template <int W, WalkKind K, class Source, class Trace>
  TrialOutcome Walk(Source& next, Trace& trace) const {
    const StepEntry* const entries = table_.entries.data();
    const Weighing* const weighings = table_.weighings.data();
    const Cells* const cells = grid_.cells.data();
    const int target = grid_.target;
    // The open nodes: those the walk may still enter. The pruned walk keeps
    // the set closed (RingTest.h): exactly the nodes from which the target
    // can be reached. It is closed at the start, since the grid without a
    // corner is joined, and after entering a node it is closed again by
    // CloseCutOff unless the ring test shows that nothing was cut off.
    NodeSet<W> open = SetFromWords<W>(grid_.allNodes);
    Remove(open, 0);
    int node = 0;
    int length = 0;
    double x = 1;
    unsigned sides = OpenSides(open, cells[0]);
    trace.Enter(node);
    for (;;) {
      const StepEntry& entry = entries[(static_cast<std::size_t>(node) << SIDES) | sides];
      if constexpr (K == WalkKind::DeadEnd) {
        if (entry.moves == StepEntry::DEAD_END) return {0.0, length, grid_.nodes - 1 - length, true};
      }
      assert(entry.moves != StepEntry::DEAD_END);
      int to = entry.choice[0];
      if (entry.moves == StepEntry::DRAWN) {
        const Weighing& weighing = weighings[entry.weighing];
        const int slot = Pick<K>(next(), weighing);
        to = entry.choice[static_cast<std::size_t>(slot)];
        x *= weighing.factor[static_cast<std::size_t>(slot)];
      }
      ++length;
      node = to;
      trace.Enter(node);
      if (node == target) return {x, length, grid_.nodes - 1 - length, false};
      Remove(open, node);
      if constexpr (K == WalkKind::Pruned) {
        const unsigned around = CellBits(open, cells[node]);
        sides = around & ((1u << SIDES) - 1);
        if (!JoinedAround(around)) [[unlikely]] {
          open = CloseCutOff(grid_, open, node, around);
          sides = OpenSides(open, cells[node]);
        }
      } else {
        sides = OpenSides(open, cells[node]);
      }
    }
  }

  WalkKind kind_;
  double bias_;
  GridGeometry grid_;
  StepTable table_;
};

}  // namespace gridwalks
