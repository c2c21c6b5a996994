#pragma once
// The step tables of the two walks, built once per grid and bias: for every
// node and set of open sides, what the step from the node does.
//
// Both walks weigh their choices by the same rule: a choice's score is its
// distance from the target; a choice scoring above the mean score of the
// choices weighs 1 + bias, one below it 1 - bias, one at it 1; the
// probabilities are the weights divided by their sum. They differ in the
// order of a node's slots, in the moves they leave out and in the ties of
// the draw (see WalkKind).

#include <cstdint>
#include <vector>

#include "GridGeometry.h"

namespace gridwalks {

enum class WalkKind { Pruned, DeadEnd };

inline constexpr int MAX_CHOICES = 3;  // the node the walk came from is never open

// What a step from one node with one set of open sides does.
struct StepEntry {
  enum Moves : std::uint8_t { DEAD_END, FORCED, DRAWN };
  std::array<std::int16_t, MAX_CHOICES> choice{};  // the open slots in slot order
  Moves moves = DEAD_END;  // DEAD_END: no open slot; FORCED: to choice 0 without a draw; DRAWN: a draw picks
  std::uint8_t weighing = 0;                       // for DRAWN: the index of its Weighing
};

// The draw of a step with two or three choices: a uniform u picks choice
// (u past firstBound) + (u past secondBound), where "past" is ">=" for the
// pruned walk and ">" for the dead-end walk; the weight X is multiplied by
// the factor of the choice, the reciprocal of its probability.
struct Weighing {
  double firstBound = 0;   // p0
  double secondBound = 0;  // p0 + p1 with three choices; infinity with two
  std::array<double, MAX_CHOICES> factor{};
};

struct StepTable {
  std::vector<StepEntry> entries;  // index node * 16 + open sides (bit k for side k of the Cell order)
  std::vector<Weighing> weighings;  // the distinct ones, a few per table
};

// Returns the probabilities p0, p1, p2 of choices at the given distances from
// the target (count 2 or 3; p2 is 0 for two choices), by the walks' rule in
// double arithmetic: scores, their mean, weights, their sum, in slot order.
std::array<double, MAX_CHOICES> ChoiceProbabilities(const std::array<int, MAX_CHOICES>& distances, int count, double bias);

// Returns the slots of a node in the given walk's order, as sides (Cell
// numbers), leaving out sides beyond the grid and moves that walk's grid
// leaves out.
std::vector<int> SlotSides(const GridGeometry& grid, WalkKind kind, int node);

// Returns the step table of the given walk on the grid at the bias.
StepTable BuildStepTable(const GridGeometry& grid, WalkKind kind, double bias);

}  // namespace gridwalks
