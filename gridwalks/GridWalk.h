#pragma once
// The walk of pathwalk: the 11 by 11 grid as a neighbour table, the available
// flags, and the biased step from the walk's node to one of its available
// neighbours. Nodes are numbered row by row from 0 (top-left, the start) to
// 120 (bottom-right, the target). X, the walk's weight, is the product of the
// reciprocals of the probabilities of the steps taken.

#include <array>
#include <cstdint>

#include "GridBits.h"
#include "Ran2.h"
#include "Real.h"
#include "StepTable.h"
#include "WalkEngine.h"
#include "WeightPatterns.h"

namespace pathwalk {

using gridwalks::Holds;
using gridwalks::NodeBit;
using gridwalks::NodeBits;

inline constexpr std::int16_t GRID_ROWS = 11;
inline constexpr std::int16_t GRID_COLUMNS = 11;
inline constexpr std::int16_t START_NODE = 0;
inline constexpr std::int16_t TARGET_NODE = 120;
inline constexpr std::int16_t NO_NODE = -1;
inline constexpr int SLOTS = 4;          // neighbour slots per node
inline constexpr int MAX_NODE = 1000;    // the tables have room for nodes 0 to MAX_NODE
inline constexpr int PATH_SIZE = 2002;   // path entries
using gridwalks::MAX_CHOICES;  // a step has at most three choices, each with its probability

// Which form Prune takes: the fast one over 128-bit sets, or the layered
// reference form over 256-bit sets. Both leave exactly the same flags.
enum class PruneForm { Fast, Literal };

class GridWalk {
 public:
  GridWalk();

  // Writes neighbour into the first slot of node that holds a negative value.
  void AddNeighbour(std::int16_t node, std::int16_t neighbour);
  // Fills the neighbour table of a rows by columns grid: above, left, right, below.
  void BuildGrid(std::int16_t rows, std::int16_t columns);
  // Moves the node's available neighbours to the front of its slots, empties the rest, sets n.
  void Compact(std::int16_t node);
  // Returns the node's distance from the target in grid steps if it is available, else 0.
  std::int16_t Score(std::int16_t node) const;
  // Draws one RAN2 value r; returns 0 if r < p0, 2 if p0 + p1 <= r, else 1.
  int Choose(platform::Real p0, platform::Real p1);
  // Advances the walk by one node, dividing X by the probability of the step taken.
  void Step();
  // Closes every available node from which the target can no longer be reached.
  void Prune();
  // Chooses the form that Prune takes (the fast one unless told otherwise).
  void SetPruneForm(PruneForm form) { pruneForm_ = form; }

  // Rebuilds the grid and puts a fresh walk on the start node with X = 1.
  void StartTrial();
  // Runs one whole trial: a fresh walk from the start, pruned and stepped
  // until it stands on the target. The reference form runs StartTrial, then
  // Prune and Step. The fast form keeps the walk in locals, reads each
  // step's choices from tables built when the bias is set and leaves the
  // neighbour table, the choice count and the probabilities alone; its
  // draws, path and X are those of the reference form, and so are its
  // run-time errors: at a bias strictly between -1 and 1 it checks X's range
  // once, at the end (X only grows, so it is out of range at the end if it
  // ever was), at any other bias after every step, stopping at the same step.
  void WalkOneTrial();
  // Moves the walk onto node: the path grows by it and it is no longer available.
  void Enter(std::int16_t node);

  // Returns whether node may still be entered: the available flag of a grid
  // node, derived from the set of available nodes; -1 (an empty slot) and
  // nodes beyond the grid never are.
  bool Available(std::int16_t node) const { return node >= 0 && node <= TARGET_NODE && Holds(availableBits_, node); }
  // Sets the available flag of a grid node (0 to 120).
  void SetAvailable(std::int16_t node, bool available) {
    if (node >= 0 && node <= TARGET_NODE)
      availableBits_ = available ? (availableBits_ | NodeBit(node)) : (availableBits_ & ~NodeBit(node));
    closed_ = false;
  }
  // Returns the node in the given slot of node (-1 for an empty slot).
  std::int16_t Neighbour(std::int16_t node, int slot) const {
    return neighbours_[static_cast<std::size_t>(node)][static_cast<std::size_t>(slot)];
  }
  // Returns the path entries; entry k is the node reached by step k, -1 beyond the end.
  const std::int16_t* Path() const { return path_.data(); }
  std::int16_t PathEntry(int k) const { return path_[static_cast<std::size_t>(k)]; }
  // Returns L, the number of steps taken.
  std::int16_t PathLength() const { return pathLength_; }
  std::int16_t CurrentNode() const { return currentNode_; }
  // Returns n, the available neighbour count of the node compacted last.
  std::int16_t ChoiceCount() const { return choiceCount_; }
  // Returns X, the walk's weight.
  platform::Real Weight() const { return weight_; }
  // Returns the probability of choice k of the last step that weighed its choices.
  platform::Real Probability(int k) const { return p_[static_cast<std::size_t>(k)]; }
  platform::Real Bias() const { return bias_; }
  // Sets the bias and forgets the probabilities worked out for the one before.
  // For a bias strictly between -1 and 1 it works out every weight pattern's
  // probabilities at once; see WeighAllPatterns.
  void SetBias(platform::Real bias);
  // Returns whether trials at this bias check X's range once, at the end.
  bool ChecksXOncePerTrial() const { return xCheckedOnce_; }
  // The generator that Choose draws from.
  gridwalks::Ran2& Generator() { return ran2_; }

 private:
  // Prunes by the flood over 128-bit sets, or not at all when the available set is known to be closed.
  void FastPrune();
  // Returns whether node's slots are as BuildGrid(11, 11) left them.
  bool HoldsFullGrid(std::int16_t node) const;
  // Sets p to the probabilities of the current node's n choices: weights 1 + bias
  // away from the target and 1 - bias towards it, divided by their sum. They
  // depend on the bias and on the weight pattern alone (n, and which choices
  // lie above, at or below the mean score), so each pattern is worked out
  // once and then looked up.
  void WeighChoices(std::size_t pattern);
  // Returns the weight pattern of the current node's compacted choices.
  std::size_t WeightPattern() const;
  // Sets p from the scores of the current node's choices by the step's real arithmetic.
  void WorkOutProbabilities();
  // Works out every pattern's probabilities and bound and returns whether a
  // trial may check X's range once, at its end, with the same outcome as a
  // check after every step: true when the bias lies strictly between -1 and
  // 1, so that every probability is above 0 and at most 1 (X, from 1, only
  // grows and can leave the range only upwards) and with two choices the
  // bound p0 + p1 lies above every value of RAN2 (the empty third slot is
  // never chosen).
  bool WeighAllPatterns();
  // Fills the engine's steps from the compile-time tables, with the
  // thresholds of RAN2's values when every pattern is weighed (the bias lets
  // a trial check X once).
  void BuildEngineSteps();
  // The trial of WalkOneTrial on the walk engine: RAN2's integer thresholds
  // with X checked once, at the end, or, for a bias outside the open range
  // from -1 to 1, the step's checks of X and of the probabilities at every step.
  void WalkOnEngine();
  // Returns the probabilities of a weight pattern, working them out on its first use.
  const std::array<platform::Real, MAX_CHOICES>& PatternWeighed(std::size_t pattern);

  static constexpr std::size_t PATTERNS = gridwalks::WEIGHT_PATTERNS;

  // The probabilities of a weight pattern and the bound p0 + p1 of Choose.
  struct WeighedStep {
    std::array<platform::Real, MAX_CHOICES> p;
    platform::Real bound;
  };

  // The engine's step from every node for every set of open sides
  // (gridwalks::StepIndex); kind 0 moves on, kind k weighs by pattern k - 1.
  using EngineStep = gridwalks::EngineStep<std::int32_t>;

  std::array<std::array<std::int16_t, SLOTS>, MAX_NODE + 1> neighbours_{};
  NodeBits availableBits_;  // the available nodes
  bool closed_ = false;  // the available set is known to be closed (see GridWalk::FastPrune)
  PruneForm pruneForm_ = PruneForm::Fast;
  std::array<std::int16_t, PATH_SIZE> path_{};
  std::int16_t pathLength_ = 0;
  std::int16_t currentNode_ = START_NODE;
  std::int16_t choiceCount_ = 0;
  platform::Real weight_ = platform::Real::FromInt(1);
  platform::Real bias_;
  std::array<platform::Real, MAX_CHOICES> p_{};
  std::array<WeighedStep, PATTERNS> weighed_{};  // p for each pattern met at this bias
  std::array<bool, PATTERNS> weighedKnown_{};
  bool xCheckedOnce_ = false;  // the bias lets a trial check X's range once, at its end
  std::array<EngineStep, (TARGET_NODE + 1) << SLOTS> engineSteps_{};
  std::array<gridwalks::SlotWeights, PATTERNS + 1> divisors_{};  // p by the engine's kind; a move on divides by 1
  gridwalks::Ran2 ran2_;
};

}  // namespace pathwalk
