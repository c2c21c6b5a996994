#pragma once
// Tables worked out at compile time for the walk's hot path: the neighbour
// table that BuildGrid(11, 11) fills, the slot moves of Compact for every
// pattern of available slots, the nodes' distances from the target, and the
// weight pattern of every step from a node whose slots are those of the full
// grid, and what a step does from every node for every set of open sides.
// Each is computed by the same rules the walk states at run time.

#include <array>
#include <cstdint>

#include "GridWalk.h"
#include "WeightPatterns.h"

namespace pathwalk::tables {

using Slots = gridwalks::NodeSlots;
using gridwalks::AddToSlots;
using gridwalks::WeightPatternOf;
static_assert(SLOTS == gridwalks::NODE_SLOTS);

// Fills table with the neighbours of a rows by columns grid: above, left, right, below.
template <std::size_t NODES>
constexpr void FillGrid(std::array<Slots, NODES>& table, std::int16_t rows, std::int16_t columns) {
  const auto add = [&table](int node, int neighbour) {
    AddToSlots(table[static_cast<std::size_t>(node)], static_cast<std::int16_t>(neighbour));
  };
  for (int node = 0; node <= TARGET_NODE; ++node) table[static_cast<std::size_t>(node)].fill(NO_NODE);
  for (int i = columns; i <= TARGET_NODE; ++i) add(i, i - columns);
  for (int r = 0; r < rows; ++r) {
    const int b = r * columns;
    for (int c = 1; c < columns; ++c) add(b + c, b + c - 1);
    for (int c = 0; c <= columns - 2; ++c) add(b + c, b + c + 1);
  }
  for (int i = 0; i < (rows - 1) * columns; ++i) add(i, i + columns);
}

// The slots of nodes 0 to 120 as BuildGrid(11, 11) leaves them.
inline constexpr std::array<Slots, TARGET_NODE + 1> FULL_GRID = [] {
  std::array<Slots, TARGET_NODE + 1> table{};
  FillGrid(table, GRID_ROWS, GRID_COLUMNS);
  return table;
}();

// How Compact rearranges four slots packed into a word (slot k in bits 16k
// to 16k + 15) for one pattern of available slots: the new slot k is the old
// one at bit shift[k] unless it is left empty; empty marks the empty ones
// with all bits set (-1), so that whatever else lands there stays -1.
struct CompactPlan {
  std::array<std::uint8_t, SLOTS> shift;
  std::uint64_t empty;
  std::int16_t count;
};

// The plan for each pattern of available slots (bit k for slot k).
inline constexpr std::array<CompactPlan, 1 << SLOTS> COMPACT_PLANS = [] {
  std::array<CompactPlan, 1 << SLOTS> plans{};
  for (unsigned kept = 0; kept < plans.size(); ++kept) {
    CompactPlan& plan = plans[kept];
    for (unsigned slot = 0; slot < SLOTS; ++slot)
      if ((kept >> slot) & 1) plan.shift[static_cast<std::size_t>(plan.count++)] = static_cast<std::uint8_t>(16 * slot);
    for (int slot = plan.count; slot < SLOTS; ++slot) plan.empty |= std::uint64_t{0xFFFF} << (16 * slot);
  }
  return plans;
}();

// The distance from the target in grid steps, 20 - row - column, of every
// node that the tables have room for (from -1).
inline constexpr std::array<std::int8_t, MAX_NODE + 2> DISTANCES = [] {
  std::array<std::int8_t, MAX_NODE + 2> distances{};
  for (int node = -1; node <= MAX_NODE; ++node)
    distances[static_cast<std::size_t>(node + 1)] = static_cast<std::int8_t>(20 - node / GRID_COLUMNS - node % GRID_COLUMNS);
  return distances;
}();

// Returns the distance of node (from -1) from the target in grid steps.
constexpr int Distance(std::int16_t node) { return DISTANCES[static_cast<std::size_t>(node + 1)]; }

inline constexpr std::size_t PATTERNS = gridwalks::WEIGHT_PATTERNS;
inline constexpr std::size_t NO_PATTERN = gridwalks::NO_WEIGHT_PATTERN;

// For every node and pattern of available slots (bit k for slot k): the
// weight pattern of a step from the node whose slots are those of the full
// grid, once compacted to the available ones.
inline constexpr std::array<std::array<std::uint8_t, 1 << SLOTS>, TARGET_NODE + 1> FULL_GRID_PATTERNS = [] {
  std::array<std::array<std::uint8_t, 1 << SLOTS>, TARGET_NODE + 1> patterns{};
  for (std::size_t node = 0; node <= TARGET_NODE; ++node) {
    for (unsigned kept = 0; kept < (1 << SLOTS); ++kept) {
      int n = 0;
      int d[SLOTS] = {};
      for (std::size_t slot = 0; slot < SLOTS; ++slot)
        if ((kept >> slot) & 1) d[n++] = Distance(FULL_GRID[node][slot]);
      patterns[node][kept] = static_cast<std::uint8_t>(WeightPatternOf(n, d[0], d[1], d[2]));
    }
  }
  return patterns;
}();

// For every node and set of open nodes next to it (bit 0 above, 1 left, 2
// right, 3 below): which of its full grid's slots hold open nodes (bit k for
// slot k). The slots list the sides that lie on the grid, in that order.
inline constexpr std::array<std::array<std::uint8_t, 1 << SLOTS>, TARGET_NODE + 1> KEPT_SLOTS = [] {
  std::array<std::array<std::uint8_t, 1 << SLOTS>, TARGET_NODE + 1> kept{};
  for (int node = 0; node <= TARGET_NODE; ++node) {
    const int row = node / GRID_COLUMNS, column = node % GRID_COLUMNS;
    const bool onGrid[SLOTS] = {row > 0, column > 0, column < GRID_COLUMNS - 1, row < GRID_ROWS - 1};
    for (unsigned open = 0; open < (1 << SLOTS); ++open) {
      unsigned slots = 0;
      int slot = 0;
      for (int side = 0; side < SLOTS; ++side) {
        if (!onGrid[side]) continue;
        if ((open >> side) & 1) slots |= 1u << slot;
        ++slot;
      }
      kept[static_cast<std::size_t>(node)][open] = static_cast<std::uint8_t>(slots);
    }
  }
  return kept;
}();

// For every node and set of kept slots (bit k for slot k): the node's full
// grid's slots once compacted to the kept ones, packed as in CompactPlan.
inline constexpr std::array<std::array<std::uint64_t, 1 << SLOTS>, TARGET_NODE + 1> COMPACTED_FULL_GRID = [] {
  std::array<std::array<std::uint64_t, 1 << SLOTS>, TARGET_NODE + 1> compacted{};
  for (std::size_t node = 0; node <= TARGET_NODE; ++node) {
    for (unsigned kept = 0; kept < (1 << SLOTS); ++kept) {
      const CompactPlan& plan = COMPACT_PLANS[kept];
      std::uint64_t slots = plan.empty;
      for (int slot = 0; slot < plan.count; ++slot) {
        const auto from = static_cast<std::size_t>(plan.shift[static_cast<std::size_t>(slot)] / 16);
        slots |= std::uint64_t{static_cast<std::uint16_t>(FULL_GRID[node][from])} << (16 * slot);
      }
      compacted[node][kept] = slots;
    }
  }
  return compacted;
}();

// What a step does from a node whose slots are those of the full grid, for
// one set of open sides: its choices, compacted in slot order (NONE beyond
// them), and its kind: the weight pattern of a weighed choice (below
// PATTERNS), MOVE_ON for a step onto the target in slot 0 or onto a single
// choice (no draw, X unchanged), or NO_CHOICE for a node with no open side,
// where the step's mean score divides by a count of 0. (Four open sides
// never occur: every node but the start is entered from a neighbour.)
struct StepChoices {
  std::array<std::uint8_t, MAX_CHOICES> nodes;
  std::uint8_t kind;
};

inline constexpr std::uint8_t NONE = 0xFF;
inline constexpr std::uint8_t MOVE_ON = PATTERNS;
inline constexpr std::uint8_t NO_CHOICE = PATTERNS + 1;

inline constexpr std::array<std::array<StepChoices, 1 << SLOTS>, TARGET_NODE + 1> STEP_CHOICES = [] {
  std::array<std::array<StepChoices, 1 << SLOTS>, TARGET_NODE + 1> steps{};
  for (std::size_t node = 0; node <= TARGET_NODE; ++node) {
    for (std::size_t open = 0; open < (1 << SLOTS); ++open) {
      const unsigned kept = KEPT_SLOTS[node][open];
      const CompactPlan& plan = COMPACT_PLANS[kept];
      StepChoices& step = steps[node][open];
      step.nodes.fill(NONE);
      for (int k = 0; k < plan.count && k < MAX_CHOICES; ++k) {
        const auto from = static_cast<std::size_t>(plan.shift[static_cast<std::size_t>(k)] / 16);
        step.nodes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(FULL_GRID[node][from]);
      }
      if (plan.count == 0 || plan.count == SLOTS)
        step.kind = NO_CHOICE;
      else if (plan.count == 1 || step.nodes[0] == TARGET_NODE)
        step.kind = MOVE_ON;
      else
        step.kind = FULL_GRID_PATTERNS[node][kept];
    }
  }
  return steps;
}();

// Returns the choices of a step from node (0 to 120) with the given available nodes around it.
inline const StepChoices& StepFrom(NodeBits available, int node) {
  return STEP_CHOICES[static_cast<std::size_t>(node)][gridwalks::OpenSides(available, node)];
}

}  // namespace pathwalk::tables
