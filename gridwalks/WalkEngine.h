#pragma once
// The one stepping loop of both walks, for the dialogues and the estimate
// mode alike. A walk starts on node 0 with X = 1 and every other node open;
// each step looks up what the step from its node does for the open sides
// about it (a table of EngineSteps, built once per grid and bias), lets a
// draw pick a slot and weigh X, enters the slot's node and takes it out of
// the open set. The pruned walk then closes every region the step cut off
// from the target (RingTest.h); the dead-end walk stops where no side is
// open. Three policies make the loop fit each use:
//
// - the grid: the dialogues' 11 by 11 grid with every shift fixed at compile
//   time (FixedGrid), a grid of up to 128 nodes fixed at run time
//   (PairGridAtRunTime), or any grid of up to MAX_NODES nodes (WideGrid);
// - the draw and the number: RAN2's values against integer thresholds with X
//   divided by the probabilities in double (Ran2Thresholds, bit for bit the
//   dialogues' Choose and Step), RAN2's reals through the walk's own Choose
//   with X in the checked real (CheckedRan2, for a bias at which X's range
//   must be checked after every step), or uniforms from any source against
//   double thresholds with X multiplied by the reciprocals (UniformThresholds,
//   the estimate mode's);
// - the trace: what is told of each node entered (the dialogue's path
//   entries, the estimate's path, or nothing).
//
// The named operations of the walks (BuildGrid, AddNeighbour, Compact,
// Score, Choose, Step, Prune in GridWalk and DeadEndWalk) are the plain
// reference form that this loop is tested against step for step.

#include <array>
#include <bit>
#include <cassert>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <limits>
#include <vector>

#include "FastPrune.h"
#include "GridBits.h"
#include "NodeWindow.h"
#include "PairFlood.h"
#include "ProgramStop.h"
#include "Ran2.h"
#include "ReachFlood.h"
#include "Real.h"
#include "StepTable.h"
#include "WindowRingTest.h"

namespace gridwalks {

// What a step from one node with one set of open sides does: a draw's value
// v picks slot (v >= first) + (v >= second); one word holds the slots' nodes,
// NODE_BITS each from bit 0 (slots beyond the step's choices repeat the
// first, so that each names a grid node), and above them the step's kind:
// MOVE_ON (no draw, slot 0, X unchanged), the index of its weights from 1 (a
// drawn step), STUCK (no open side) or CROWDED (four open sides, which no
// walk meets: every node but the start is entered from a neighbour). A
// chosen node comes out of the word by a shift, not a load, which keeps it
// short on the walk's chain of dependent steps.
template <class Threshold, int NODE_BITS = 8>
struct EngineStep {
  using Word = std::conditional_t<NODE_BITS == 8, std::uint32_t, std::uint64_t>;
  static constexpr int KIND_SHIFT = MAX_CHOICES * NODE_BITS;

  Threshold first;
  Threshold second;
  Word packed;

  // Returns the node in slot k (0 to 2).
  int Node(unsigned k) const { return static_cast<int>((packed >> (NODE_BITS * k)) & ((Word{1} << NODE_BITS) - 1)); }
  unsigned Kind() const { return static_cast<unsigned>(packed >> KIND_SHIFT); }
};

inline constexpr std::uint8_t MOVE_ON = 0;
inline constexpr std::uint8_t STUCK = 0xFE;
inline constexpr std::uint8_t CROWDED = 0xFF;

// Returns the index of a step in a table: node * 16 + open sides (bit k for side k of the Place order).
constexpr std::size_t StepIndex(int node, unsigned sides) { return (static_cast<std::size_t>(node) << SIDES) | sides; }

// Returns a step of the given kind whose choices are the first count of
// nodes, with thresholds beyond every value when it draws nothing.
template <class Threshold, int NODE_BITS = 8>
constexpr EngineStep<Threshold, NODE_BITS> MakeStep(const std::array<int, MAX_CHOICES>& nodes, int count, std::uint8_t kind,
                                                    Threshold first, Threshold second) {
  using Step = EngineStep<Threshold, NODE_BITS>;
  Step step{};
  for (std::size_t k = 0; k < MAX_CHOICES; ++k) {
    const int node = static_cast<int>(k) < count ? nodes[k] : nodes[0];
    step.packed |= static_cast<typename Step::Word>(node & ((1 << NODE_BITS) - 1)) << (NODE_BITS * k);
  }
  step.packed |= static_cast<typename Step::Word>(kind) << Step::KIND_SHIFT;
  const bool drawn = kind != MOVE_ON && kind < STUCK;
  const Threshold beyond = std::numeric_limits<Threshold>::has_infinity ? std::numeric_limits<Threshold>::infinity()
                                                                        : std::numeric_limits<Threshold>::max();
  step.first = drawn ? first : beyond;
  step.second = drawn ? second : beyond;
  return step;
}

// The three weights of a kind: what X is divided or multiplied by for each slot.
using SlotWeights = std::array<double, MAX_CHOICES>;

// ---- Grids --------------------------------------------------------------

// The dialogues' 11 by 11 grid, its open set in two words, the windows cut
// from it with constant shifts (WindowAround) and a cut closed by growing the
// seeds' regions a few steps, then by the flood from the target (FastPrune.h).
struct FixedGrid {
  using Set = NodeBits;
  using Window = std::uint32_t;  // WindowAround's 25 bits

  // Returns every node but the start.
  static Set Start() { return Without(GRID_BITS, 0); }
  static int Target() { return GRID_BIT_COUNT - 1; }
  static Window WindowAt(const Set& open, int node) { return WindowAround(open, node); }
  static unsigned Sides(Window window) { return SidesInWindow(window); }
  static void Remove(Set& open, int node) { open = Without(open, node); }
  // Closes open again after the walk entered node, whose window (taken
  // before) is given, and updates sides when it closed anything.
  static void Reclose(Set& open, int node, Window window, unsigned& sides) {
    if (const unsigned seeds = pathwalk::RunSeedsInWindow(window, node); seeds & (seeds - 1)) {
      open = pathwalk::CloseAfterSplit(open, node, seeds);
      sides = OpenSides(open, node);
    }
  }
};

// A grid of up to 128 nodes and 30 columns known at run time, its open set in
// two words; COLUMNS above 0 fixes its width at compile time (PairColumns).
template <int COLUMNS>
struct PairGridAtRunTime {
  using Set = NodeBits;
  using Window = unsigned;  // PlaceBits, and WINDOW_JOINED

  const PairGrid& grid;
  const std::uint16_t* masks;  // per node, the window bits on the grid

  Set Start() const { return Without(grid.all, NodeBit(0)); }
  int Target() const { return grid.target; }
  Window WindowAt(const Set& open, int node) const {
    return WINDOW_PLACES[WindowAbout(open, node, PairColumns<COLUMNS>(grid)) & masks[static_cast<std::size_t>(node)]];
  }
  static unsigned Sides(Window window) { return window & ((1u << SIDES) - 1); }
  static void Remove(Set& open, int node) { open = Without(open, NodeBit(node)); }
  void Reclose(Set& open, int node, Window window, unsigned& sides) const {
    if (!(window & WINDOW_JOINED)) [[unlikely]] {
      open = PairCloseCutOff<COLUMNS>(grid, open, node, window & ((1u << PLACES) - 1));
      sides = Sides(WindowAt(open, node));
    }
  }
};

// Any grid of up to MAX_NODES nodes, its open set in W words between guard
// words (GuardedSet), a cut closed by ReachFlood.h.
template <int W>
struct WideGrid {
  using Set = GuardedSet<W>;
  using Window = unsigned;  // PlaceBits, and WINDOW_JOINED

  const GridGeometry& grid;
  const std::uint16_t* masks;

  Set Start() const {
    NodeSet<W> start = SetFromWords<W>(grid.allNodes);
    gridwalks::Remove(start, 0);
    return Set(start);
  }
  int Target() const { return grid.target; }
  Window WindowAt(const Set& open, int node) const {
    return WINDOW_PLACES[open.Window(node, grid.columns) & masks[static_cast<std::size_t>(node)]];
  }
  static unsigned Sides(Window window) { return window & ((1u << SIDES) - 1); }
  static void Remove(Set& open, int node) { open.Remove(node); }
  void Reclose(Set& open, int node, Window window, unsigned& sides) const {
    if (!(window & WINDOW_JOINED)) [[unlikely]] {
      open.Store(CloseCutOff(grid, open.Load(), node, window & ((1u << PLACES) - 1)));
      sides = Sides(WindowAt(open, node));
    }
  }
};

// ---- Draws --------------------------------------------------------------

// RAN2's values y against integer thresholds (the least y that picks slot 1
// or 2, the least that picks slot 2), X divided by the slot's probability in
// double: the dialogues' trials at a bias whose X is checked once, at the
// end. The generator's state stays in a cursor while the walk runs.
class Ran2Thresholds {
 public:
  using Threshold = std::int32_t;
  using Number = double;
  // The draw's value comes late (a load from the shuffle table), so the
  // pruned walk reads the windows about all three choices meanwhile.
  static constexpr bool READS_AHEAD = true;

  // Draws from ran2; divisors[kind] are the probabilities of a kind's slots (row 0 all 1).
  Ran2Thresholds(Ran2& ran2, const SlotWeights* divisors) : ran2_(ran2), cursor_(ran2.Hold()), divisors_(divisors) {}

  static Number One() { return 1.0; }
  // Returns the slot the next value picks for the step (slot 0 without a draw
  // for a step that moves on) and divides x by its probability.
  template <class Step>
  unsigned Pick(const Step& step, Number& x) {
    const std::int32_t y = ran2_.DrawValueIf(cursor_, step.Kind() != MOVE_ON);
    const unsigned k = static_cast<unsigned>(y >= step.first) + static_cast<unsigned>(y >= step.second);
    x = x / divisors_[step.Kind()][k];
    return k;
  }
  // Ends the program with the stop that the reference step meets where no choice is left to weigh.
  [[noreturn]] void Fail() {
    Finish();
    platform::RuntimeError(platform::DIVISION_BY_ZERO);
  }
  // Puts the generator's state back.
  void Finish() { ran2_.Release(cursor_); }

 private:
  Ran2& ran2_;
  Ran2::Cursor cursor_;
  const SlotWeights* divisors_;
};

// RAN2's reals through the walk's own Choose, X in the checked real: the
// dialogues' trials at a bias outside the open range from -1 to 1, which
// keep every check of the reference step at every step. weigh(pattern)
// returns the probabilities of a weight pattern (kind - 1), worked out on
// its first use as the reference step does; choose(p0, p1) is the walk's Choose.
template <class Weigh, class Choose>
class CheckedRan2 {
 public:
  using Threshold = std::int32_t;  // unused: the walk's Choose decides
  using Number = platform::Real;
  static constexpr bool READS_AHEAD = true;

  CheckedRan2(Weigh weigh, Choose choose) : weigh_(weigh), choose_(choose) {}

  static Number One() { return platform::Real::FromInt(1); }
  template <class Step>
  unsigned Pick(const Step& step, Number& x) {
    if (step.Kind() == MOVE_ON) return 0;
    const std::array<platform::Real, MAX_CHOICES>& p = weigh_(static_cast<std::size_t>(step.Kind() - 1));
    const auto k = static_cast<unsigned>(choose_(p[0], p[1]));
    // X is divided before the node is used: with two choices p2 is 0, so a
    // choice of the empty slot 2 ends in the division-by-zero stop.
    x = x / p[k];
    return k;
  }
  [[noreturn]] void Fail() { platform::RuntimeError(platform::DIVISION_BY_ZERO); }
  void Finish() {}

 private:
  Weigh weigh_;
  Choose choose_;
};

// A source of uniforms that, besides next(), can show its next number
// before a step decides whether to take it: Peek() returns it, Take(true)
// moves past it. The walk reads it early, off its chain of dependent loads;
// the numbers taken are the same as by calls of next().
template <class Source>
concept PeekingSource = requires(Source& source) {
  { source() } -> std::convertible_to<double>;
  { source.Peek() } -> std::convertible_to<double>;
  source.Take(true);
};

// Returns the integer key of a double: its bits when it lies above 0 (bits
// that order as integers as their doubles do), else 0. For u at or above 0
// and any t but NaN, OrderKey(u) >= OrderKey(t) exactly when u >= t. The
// estimate compares its uniforms with its thresholds as these keys, an
// integer comparison, shorter on the walk's chain of dependent steps than a
// comparison of doubles.
inline std::uint64_t OrderKey(double value) { return value > 0 ? std::bit_cast<std::uint64_t>(value) : 0; }

// Uniforms in [0, 1) from source against thresholds (the OrderKey of the
// double bounds), X multiplied by the reciprocals of the probabilities: the
// estimate mode's trials.
template <class Source>
class UniformThresholds {
 public:
  using Threshold = std::uint64_t;  // OrderKey of the bound
  using Number = double;
  // A peeking source has the value before the step is looked up, so the
  // choice is known at once and only its window is read.
  static constexpr bool READS_AHEAD = false;

  // factors[kind] are the reciprocals of a kind's probabilities (row 0 all 1).
  UniformThresholds(Source& source, const SlotWeights* factors) : source_(source), factors_(factors) {}

  static Number One() { return 1.0; }
  template <class Step>
  unsigned Pick(const Step& step, Number& x) {
    double u = 0;
    if constexpr (PeekingSource<Source>) {
      u = source_.Peek();
      source_.Take(step.Kind() != MOVE_ON);
    } else if (step.Kind() != MOVE_ON) {
      u = source_();
    }
    const std::uint64_t key = OrderKey(u);
    const unsigned k = static_cast<unsigned>(key >= step.first) + static_cast<unsigned>(key >= step.second);
    x *= factors_[step.Kind()][k];
    return k;
  }
  // No walk of these tables meets a step without a choice to weigh (the
  // pruned walk always has one, the dead-end walk stops): reaching it is a
  // fault of the tables.
  [[noreturn]] void Fail() {
    assert(!"a walk met a step with no choice to weigh");
    std::abort();
  }
  void Finish() {}

 private:
  Source& source_;
  const SlotWeights* factors_;
};

// ---- Traces -------------------------------------------------------------

// Tells nothing.
struct NoTrace {
  void Enter(int) {}
};

// Collects the nodes entered, from the start node on.
struct PathTrace {
  std::vector<int>& path;
  void Enter(int node) { path.push_back(node); }
};

// Writes the nodes entered to the dialogue's path entries, from entry 0.
struct PathEntries {
  std::int16_t* entries;
  int last = -1;  // the entry written last
  void Enter(int node) { entries[++last] = static_cast<std::int16_t>(node); }
};

// ---- The loop -----------------------------------------------------------

template <class Set, class Number>
struct EngineOutcome {
  Number x;    // the walk's weight (as it stood at the dead end for a walk that met one)
  int length;  // the steps taken
  int node;    // the node the walk stands on
  Set open;    // the open nodes at the end
  bool stuck;  // the dead-end walk met a node with no open side
};

// A walk of kind K between its steps: the node it stands on, the steps
// taken, X, the open nodes and the open sides about the node. It starts at
// node 0 with X = 1 and every other node open; Advance takes one step (see
// RunWalk). Running walks a step at a time lets a caller interleave several
// independent walks in one thread (RunWalksInterleaved).
template <WalkKind K, class Grid, class Number>
struct WalkLane {
  typename Grid::Set open;
  int node = 0;
  int length = 0;
  Number x;
  unsigned sides = 0;  // the pruned walk's, read after each step for the next
  bool stuck = false;  // the dead-end walk ended at a node with no open side

  // A walk at its start, with X = one; tells trace the start node.
  template <class Trace>
  WalkLane(const Grid& grid, Number one, Trace& trace) : open(grid.Start()), x(one) {
    trace.Enter(node);
    if constexpr (K == WalkKind::Pruned) sides = grid.Sides(grid.WindowAt(open, node));
  }

  // Takes one step, drawing and weighing by draw and telling trace the node
  // entered, and returns true when the walk has ended: on the target, or for
  // the dead-end walk at a node with no open side (stuck, standing on it).
  template <class Step, class Draw, class Trace>
  bool Advance(const Grid& grid, int target, const Step* steps, Draw& draw, Trace& trace) {
    if constexpr (K == WalkKind::DeadEnd) sides = grid.Sides(grid.WindowAt(open, node));
    const Step& step = steps[StepIndex(node, sides)];
    if (step.Kind() >= STUCK) [[unlikely]] {
      if (K == WalkKind::DeadEnd && step.Kind() == STUCK) {
        stuck = true;
        return true;
      }
      draw.Fail();
    }
    const unsigned k = draw.Pick(step, x);
    const int next = step.Node(k);
    if constexpr (K == WalkKind::Pruned) {
      typename Grid::Window window;
      if constexpr (Draw::READS_AHEAD) {
        const typename Grid::Window window0 = grid.WindowAt(open, step.Node(0));
        const typename Grid::Window window1 = grid.WindowAt(open, step.Node(1));
        const typename Grid::Window window2 = grid.WindowAt(open, step.Node(2));
        window = k == 0 ? window0 : k == 1 ? window1 : window2;
      } else {
        window = grid.WindowAt(open, next);
      }
      ++length;
      trace.Enter(next);
      grid.Remove(open, next);
      node = next;
      if (next == target) return true;
      sides = grid.Sides(window);
      grid.Reclose(open, next, window, sides);
    } else {
      ++length;
      trace.Enter(next);
      grid.Remove(open, next);
      node = next;
      if (next == target) return true;
    }
    return false;
  }

  // Returns the walk's outcome once it has ended.
  EngineOutcome<typename Grid::Set, Number> Outcome() const { return {x, length, node, open, stuck}; }
};

// Runs one walk of kind K on grid, each step from steps (StepIndex), drawing
// and weighing by draw and telling trace every node entered. The pruned walk
// keeps its open set closed (RingTest.h): closed at the start, since the grid
// without a corner is joined, and after entering a node closed again unless
// the ring test shows that nothing was cut off; it reads the windows about
// all three choices while the draw decides among them (entering the choice
// changes no place of the ring about it) when the draw says its value comes
// late (READS_AHEAD), else only the one about the choice. The dead-end walk reads the open
// sides about its node before each step.
template <WalkKind K, class Grid, class Draw, class Step, class Trace>
EngineOutcome<typename Grid::Set, typename Draw::Number> RunWalk(const Grid& grid, const Step* steps, Draw& draw,
                                                                  Trace& trace) {
  WalkLane<K, Grid, typename Draw::Number> walk(grid, Draw::One(), trace);
  const int target = grid.Target();
  while (!walk.Advance(grid, target, steps, draw, trace)) {
  }
  draw.Finish();
  return walk.Outcome();
}

// Runs count walks of kind K on grid, two at a time with their steps
// interleaved: each walk is one long chain of dependent steps, and two
// chains side by side keep the processor busy where one leaves it waiting.
// Walk i draws from lanes' draw for the lane it runs in: start(lane, i)
// readies that lane's draw for walk i before it starts; done(i, outcome) is
// told each outcome when its walk ends, in the order they end, which is not
// the order of i.
template <WalkKind K, class Grid, class Draw, class Step, class Start, class Done>
void RunWalksInterleaved(const Grid& grid, const Step* steps, std::array<Draw*, 2> draws, std::uint64_t count,
                         Start start, Done done) {
  using Lane = WalkLane<K, Grid, typename Draw::Number>;
  NoTrace trace;
  const int target = grid.Target();
  std::array<Lane, 2> lanes = {Lane(grid, Draw::One(), trace), Lane(grid, Draw::One(), trace)};
  std::array<std::uint64_t, 2> walkOf{};  // the walk each lane runs
  std::uint64_t begun = 0;
  // Starts the next walk in a lane.
  const auto begin = [&](std::size_t lane) {
    walkOf[lane] = begun++;
    start(lane, walkOf[lane]);
    lanes[lane] = Lane(grid, Draw::One(), trace);
  };
  // Tells the outcome of a lane's walk, which has ended.
  const auto end = [&](std::size_t lane) {
    draws[lane]->Finish();
    done(walkOf[lane], lanes[lane].Outcome());
  };
  // Runs a lane's walk, the one left, on alone to its end.
  const auto runOut = [&](std::size_t lane) {
    while (!lanes[lane].Advance(grid, target, steps, *draws[lane], trace)) {
    }
    end(lane);
  };
  if (count == 0) return;
  begin(0);
  if (count == 1) return runOut(0);
  begin(1);
  for (;;) {
    if (lanes[0].Advance(grid, target, steps, *draws[0], trace)) {
      end(0);
      if (begun == count) return runOut(1);
      begin(0);
    }
    if (lanes[1].Advance(grid, target, steps, *draws[1], trace)) {
      end(1);
      if (begun == count) return runOut(0);
      begin(1);
    }
  }
}

// Runs one trial of a dialogue's walk of kind K on the 11 by 11 grid, writing
// its path to the entries from entry 0, and returns X as the checked real:
// with RAN2's integer thresholds when the bias lets X be checked once, at the
// end, else through the walk's own Choose with every check at every step
// (weigh and choose as for CheckedRan2). finish(outcome) is told the rest of
// the outcome first, so that the walk's state is set as the reference form
// leaves it before X's range is checked (X only grew: past the range at the
// end if it ever was).
template <WalkKind K, class Step, class Weigh, class Choose, class Finish>
platform::Real RunDialogueTrial(bool checksXOnce, const Step* steps, Ran2& ran2, const SlotWeights* divisors, Weigh weigh,
                                Choose choose, std::int16_t* path, Finish finish) {
  PathEntries entries{path};
  const FixedGrid grid;
  if (checksXOnce) {
    Ran2Thresholds draw(ran2, divisors);
    const auto walk = RunWalk<K>(grid, steps, draw, entries);
    finish(walk);
    return platform::Real::Of(walk.x);
  }
  CheckedRan2 draw(weigh, choose);
  const auto walk = RunWalk<K>(grid, steps, draw, entries);
  finish(walk);
  return walk.x;
}

}  // namespace gridwalks
