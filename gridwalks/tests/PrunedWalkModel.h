#pragma once
// An independent model of the pruned walk for the tests: it works on grid
// coordinates, not on the walk's neighbour table, and recomputes each step's
// choices and probabilities from a finished path.

#include <array>
#include <vector>

namespace pathwalk_testing {

inline constexpr int SIDE = 11;
inline constexpr int NODES = SIDE * SIDE;
inline constexpr int TARGET = NODES - 1;

using NodeFlags = std::array<bool, NODES>;

// Returns the grid neighbours of node in the order above, left, right, below.
std::vector<int> GridNeighbours(int node);

// Returns the nodes from which the target can be reached through nodes that are not taken.
NodeFlags ReachableFromTarget(const NodeFlags& taken);

// Returns the probabilities with which a step from the last node of prefix
// takes each of the choices, in the order of GridNeighbours.
struct StepChoices {
  std::vector<int> nodes;
  std::vector<double> probabilities;
};
StepChoices ChoicesAfter(const std::vector<int>& prefix, double bias);

// Returns X for a finished path: the product of the reciprocals of the
// probabilities of its steps; -1 if a step is not one of the choices.
double ReferenceWeight(const std::vector<int>& path, double bias);

// Returns whether path runs from 0 to the target, each node next to the one before, none twice.
bool IsSelfAvoidingCornerPath(const std::vector<int>& path);

}  // namespace pathwalk_testing
