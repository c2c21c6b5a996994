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

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GridGeometry.h"
#include "Samplers.h"

namespace gridwalks {

// The two walks, as the samplers' descriptions name them.
using samplers::WalkKind;

inline constexpr int MAX_CHOICES = 3;  // the node the walk came from is never open

// What a step from one node with one set of open sides does, in 24 bytes
// that the walk reads at once: the bounds of the draw (copied from its
// Weighing) and one word holding the open slots' nodes in slot order (16
// bits each), what the step does (bits 48 to 55) and the index of its
// Weighing (bits 56 to 63; a table has at most twelve: four orders of the
// two kinds of choice, away from the target and towards it, for two
// choices, eight for three).
struct StepEntry {
  // No open slot; to choice 0 without a draw; a draw picks; four open slots (no walk meets it).
  enum Moves : unsigned { DEAD_END, FORCED, DRAWN, CROWDED };

  double firstBound = 0;
  double secondBound = 0;
  std::uint64_t packed = 0;

  // Returns the node in open slot k (0 to 2).
  int Choice(int k) const { return static_cast<int>((packed >> (16 * k)) & 0xFFFF); }
  Moves Kind() const { return static_cast<Moves>((packed >> 48) & 0xFF); }
  std::size_t WeighingIndex() const { return static_cast<std::size_t>(packed >> 56); }

  void SetChoice(int k, int node) { packed |= static_cast<std::uint64_t>(node) << (16 * k); }
  void SetKind(Moves moves) { packed = (packed & ~(std::uint64_t{0xFF} << 48)) | std::uint64_t{moves} << 48; }
  void SetWeighingIndex(std::size_t index) { packed = (packed & ~(std::uint64_t{0xFF} << 56)) | std::uint64_t{index} << 56; }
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
  std::vector<StepEntry> entries;  // index node * 16 + open sides (bit k for side k of the Place order)
  std::vector<Weighing> weighings;  // the distinct ones, a few per table
};

// Returns the probabilities p0, p1, p2 of choices at the given distances from
// the target (count 2 or 3; p2 is 0 for two choices), by the walks' rule in
// double arithmetic: scores, their mean, weights, their sum, in slot order.
std::array<double, MAX_CHOICES> ChoiceProbabilities(const std::array<int, MAX_CHOICES>& distances, int count, double bias);

// Returns the slots of a node in the given walk's order, as sides (Place
// numbers), leaving out sides beyond the grid and moves that walk's grid
// leaves out.
std::vector<int> SlotSides(const GridGeometry& grid, WalkKind kind, int node);

// Returns the step table of the given walk on the grid at the bias.
StepTable BuildStepTable(const GridGeometry& grid, WalkKind kind, double bias);

}  // namespace gridwalks
