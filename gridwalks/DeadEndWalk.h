#pragma once
// The walk of deadwalk on the 11 by 11 grid: its neighbour table, the
// compaction of a node's slots to its unvisited neighbours, and the biased
// step that either moves the walk on (dividing its weight X by the
// probability of the choice) or finds a dead end.
//
// Slots hold, in this order and as far as they exist: the node below, the
// node above, the node to the right, the node to the left. The table leaves
// out the moves up along the left and right edges and the moves left along
// the top and bottom edges: a walk from the top-left corner that took one
// would shut itself off from the target.

#include <array>
#include <cstdint>

#include "GridBits.h"
#include "Ran2.h"
#include "Real.h"
#include "WalkEngine.h"
#include "WeightPatterns.h"

namespace deadwalk {

class DeadEndWalk {
 public:
  static constexpr int SLOTS = 4;                  // neighbour slots per node
  static constexpr int TABLE_NODES = 1001;         // neighbour table: nodes 0 to 1000
  static constexpr int PATH_ENTRIES = 2002;
  static constexpr std::int16_t GRID_ROWS = 11;
  static constexpr std::int16_t GRID_COLUMNS = 11;
  static constexpr std::int16_t START = 0;
  static constexpr std::int16_t TARGET = 120;      // also the last node number
  static constexpr std::int16_t NO_NODE = -1;      // an empty slot, a path entry beyond the end

  // The walk draws its choices from ran2, which must outlive it.
  explicit DeadEndWalk(gridwalks::Ran2& ran2);

  // Fills the neighbour table for a grid of the given rows and columns.
  void BuildGrid(std::int16_t rows, std::int16_t columns);
  // Stores the neighbour in the node's first empty slot.
  void AddNeighbour(std::int16_t node, std::int16_t neighbour);
  // Keeps the node's unvisited neighbours, in slot order, at the front of its
  // slots, empties the others and sets the choice count.
  void Compact(std::int16_t node);
  // Returns 0 for an empty slot, else the node's distance in grid steps from the target.
  static std::int16_t Score(std::int16_t node);
  // Returns the choice 0, 1 or 2 for the next value of RAN2.
  int Choose(platform::Real p0, platform::Real p1);
  // Returns the choice for the value r: 0 up to p0, 1 up to p0 + p1, else 2;
  // a value equal to a bound takes the lower choice.
  static int ChooseFor(platform::Real r, platform::Real p0, platform::Real p1);
  // Moves the walk on by one node, or sets the dead-end flag.
  void Step();

  // Resets the path and the visited flags and puts the walk on the start with X = 1.
  void StartWalk();
  // Runs one whole trial: a fresh walk from the start, stepped until it
  // reaches the target or a dead end. It keeps the walk in locals, reads each
  // step's choices from tables built when the bias is set and leaves the
  // neighbour table and the choice count alone; its draws, path, X and flags
  // are those of BuildGrid and StartWalk followed by Step until either flag
  // is set, and so are its run-time errors: at a bias strictly between -1
  // and 1 it checks X's range once, at the end (X only grows, so it is out of
  // range at the end if it ever was), at any other bias after every step,
  // stopping at the same step.
  void WalkOneTrial();
  // Appends the node to the path as the current node and marks it visited;
  // sets the target flag when it is the target.
  void MoveOnTo(std::int16_t node);

  // Sets the bias and forgets the probabilities worked out for the one before.
  // For a bias strictly between -1 and 1 it works out every weight pattern's
  // probabilities at once; see WeighAllPatterns.
  void SetBias(platform::Real value);
  platform::Real Bias() const { return bias; }
  // Returns whether trials at this bias check X's range once, at the end.
  bool ChecksXOncePerTrial() const { return xCheckedOnce; }

  // Returns what slot k of the node holds.
  std::int16_t Slot(std::int16_t node, int k) const { return neighbourTable[Index(node)][static_cast<std::size_t>(k)]; }
  // Returns the number of unvisited neighbours that the last Compact kept.
  std::int16_t ChoiceCount() const { return choiceCount; }
  // Returns whether the walk has been at node: a flag derived from the set of
  // visited nodes, which holds nodes 0 to 127; any other node never is.
  bool Visited(std::int16_t node) const { return node >= 0 && node < 128 && gridwalks::Holds(visited, node); }
  // Returns the path's entries 0 to PATH_ENTRIES - 1 (those beyond L hold -1).
  const std::int16_t* Path() const { return path.data(); }
  // Returns the path length L, the number of steps taken.
  std::int16_t PathLength() const { return pathLength; }
  std::int16_t CurrentNode() const { return currentNode; }
  platform::Real X() const { return x; }
  bool DeadEnd() const { return deadEnd; }
  bool AtTarget() const { return targetReached; }

 private:
  // Returns a node number as a table index.
  static std::size_t Index(std::int16_t node) { return static_cast<std::size_t>(node); }
  // Returns the weighted choice among the current node's n slots (n is 2 or 3)
  // and divides X by its probability.
  std::int16_t ChooseWeighted();
  // Returns the weight pattern of the current node's n choices: n and, for
  // each choice, whether its score lies below, at or above the mean score;
  // NO_PATTERN unless n is 2 or 3. The probabilities depend on the bias and
  // the pattern alone, so each pattern is worked out once per bias and then
  // looked up.
  std::size_t WeightPattern() const;
  // Returns the probabilities of the current node's choices, from their
  // scores by the step's real arithmetic: weights 1 + bias away from the
  // target and 1 - bias towards it, divided by their sum.
  std::array<platform::Real, 3> WorkOutProbabilities() const;
  // Works out every pattern's probabilities and returns whether a trial may
  // check X's range once, at its end, with the same outcome as a check after
  // every step: true when the bias lies strictly between -1 and 1, so that
  // every probability is above 0 and at most 1 (X, from 1, only grows and
  // can leave the range only upwards) and with two choices no value of RAN2
  // lies above p0 + p1 (the empty third slot is never chosen).
  bool WeighAllPatterns();
  // Fills the engine's steps from the compile-time tables, with the
  // thresholds of RAN2's values when every pattern is weighed (the bias lets
  // a trial check X once).
  void BuildEngineSteps();
  // Returns the probabilities of a weight pattern, working them out on its first use.
  const std::array<platform::Real, 3>& PatternWeighed(std::size_t pattern);

  static constexpr std::size_t PATTERNS = gridwalks::WEIGHT_PATTERNS;
  static constexpr std::size_t NO_PATTERN = gridwalks::NO_WEIGHT_PATTERN;

 public:
  // What a step does from a node whose slots are those of the full grid, for
  // one set of unvisited sides: its choices, compacted in slot order (NONE
  // beyond them), and its kind: the weight pattern of a weighed choice
  // (below PATTERNS), MOVE_ON for a step onto the target in slot 0 or onto a
  // single choice (no draw, X unchanged), DEAD_END for no choice at all, or
  // FOUR_CHOICES, which never occurs (every node but the start is entered
  // from a neighbour).
  struct StepChoices {
    std::array<std::uint8_t, 3> nodes;
    std::uint8_t kind;
  };
  static constexpr std::uint8_t NONE = 0xFF;
  static constexpr std::uint8_t MOVE_ON = PATTERNS;
  static constexpr std::uint8_t DEAD_END = PATTERNS + 1;
  static constexpr std::uint8_t FOUR_CHOICES = PATTERNS + 2;
  // Returns the choices of a step from node (0 to 120) whose unvisited
  // neighbours lie on the given sides (GridBits.h's side bits; a side without a
  // slot counts for nothing).
  static const StepChoices& StepFor(int node, unsigned unvisitedSides);

 private:
  // The engine's step from every node for every set of unvisited sides
  // (gridwalks::StepIndex); kind 0 moves on, kind k weighs by pattern k - 1.
  using EngineStep = gridwalks::EngineStep<std::int32_t>;

  gridwalks::Ran2& ran2;
  std::array<std::array<std::int16_t, SLOTS>, TABLE_NODES> neighbourTable;
  gridwalks::NodeBits visited;  // the visited nodes
  std::array<std::int16_t, PATH_ENTRIES> path;
  std::int16_t pathLength = 0;
  std::int16_t currentNode = START;
  std::int16_t choiceCount = 0;
  platform::Real x = platform::Real::Of(1.0);
  bool deadEnd = false;
  bool targetReached = false;
  platform::Real bias;
  std::array<std::array<platform::Real, 3>, PATTERNS> weighed{};  // the probabilities of each pattern met at this bias
  std::array<bool, PATTERNS> weighedKnown{};
  bool xCheckedOnce = false;  // the bias lets a trial check X's range once, at its end
  std::array<EngineStep, (TARGET + 1) * gridwalks::SIDE_SETS> engineSteps{};
  std::array<gridwalks::SlotWeights, PATTERNS + 1> divisors{};  // p by the engine's kind; a move on divides by 1
  std::array<platform::Real, 3> weighedOther{};  // the probabilities of a step outside the patterns
};

}  // namespace deadwalk
