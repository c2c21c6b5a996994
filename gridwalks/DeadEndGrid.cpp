// The neighbour table of the walk: building it, compacting a node's slots and
// scoring a node by its distance from the target.

#include "DeadEndWalk.h"

#include <algorithm>

namespace deadwalk {

DeadEndWalk::DeadEndWalk(gridwalks::Ran2& source) : ran2(source) {
  for (auto& slots : neighbourTable) slots.fill(NO_NODE);
  path.fill(NO_NODE);
  SetBias(platform::Real());
}

namespace {

using Slots = gridwalks::NodeSlots;
using gridwalks::AddToSlots;
static_assert(DeadEndWalk::SLOTS == gridwalks::NODE_SLOTS);

// Fills table with the moves of a rows by columns grid: down, up in the inner
// columns, right, left in the inner rows.
template <std::size_t NODES>
constexpr void FillGrid(std::array<Slots, NODES>& table, int rows, int columns) {
  const auto add = [&table](int node, int neighbour) {
    AddToSlots(table[static_cast<std::size_t>(node)], static_cast<std::int16_t>(neighbour));
  };
  for (int node = 0; node <= DeadEndWalk::TARGET; ++node) table[static_cast<std::size_t>(node)].fill(DeadEndWalk::NO_NODE);
  // Moves down.
  for (int i = 0; i <= (rows - 1) * columns - 1; ++i) add(i, i + columns);
  // Moves up, in the inner columns only.
  for (int r = 1; r <= rows - 1; ++r)
    for (int c = 1; c <= columns - 2; ++c) add(r * columns + c, (r - 1) * columns + c);
  // Moves right.
  for (int r = 0; r <= rows - 1; ++r)
    for (int c = 0; c <= columns - 2; ++c) add(r * columns + c, r * columns + c + 1);
  // Moves left, in the inner rows only.
  for (int r = 1; r <= rows - 2; ++r)
    for (int c = 1; c <= columns - 1; ++c) add(r * columns + c, r * columns + c - 1);
}

// The slots of nodes 0 to 120 as BuildGrid(11, 11) leaves them, worked out at compile time.
constexpr std::array<Slots, DeadEndWalk::TARGET + 1> FULL_GRID = [] {
  std::array<Slots, DeadEndWalk::TARGET + 1> table{};
  FillGrid(table, DeadEndWalk::GRID_ROWS, DeadEndWalk::GRID_COLUMNS);
  return table;
}();

// How Compact rearranges a node's slots for each pattern of unvisited ones
// (bit k for slot k): the old slot that each slot's new content comes from,
// SLOTS standing for an empty one, and the number kept.
struct CompactPlan {
  std::array<std::uint8_t, DeadEndWalk::SLOTS> from;
  std::int16_t count;
};

constexpr std::array<CompactPlan, 1 << DeadEndWalk::SLOTS> COMPACT_PLANS = [] {
  std::array<CompactPlan, 1 << DeadEndWalk::SLOTS> plans{};
  for (unsigned kept = 0; kept < plans.size(); ++kept) {
    CompactPlan& plan = plans[kept];
    plan.from.fill(DeadEndWalk::SLOTS);
    for (std::uint8_t k = 0; k < DeadEndWalk::SLOTS; ++k)
      if ((kept >> k) & 1) plan.from[static_cast<std::size_t>(plan.count++)] = k;
  }
  return plans;
}();

// The score of every value a slot may hold, from -1 (0) to node 1000: the
// distance from the target in grid steps.
constexpr std::array<std::int8_t, DeadEndWalk::TABLE_NODES + 1> SCORES = [] {
  std::array<std::int8_t, DeadEndWalk::TABLE_NODES + 1> scores{};
  for (int node = 0; node < DeadEndWalk::TABLE_NODES; ++node)
    scores[static_cast<std::size_t>(node + 1)] =
        static_cast<std::int8_t>(20 - node / DeadEndWalk::GRID_COLUMNS - node % DeadEndWalk::GRID_COLUMNS);
  return scores;
}();

// For every node and set of unvisited sides (GridBits.h's side bits): what a step from it does.
constexpr std::array<std::array<DeadEndWalk::StepChoices, gridwalks::SIDE_SETS>, DeadEndWalk::TARGET + 1> STEP_CHOICES = [] {
  std::array<std::array<DeadEndWalk::StepChoices, gridwalks::SIDE_SETS>, DeadEndWalk::TARGET + 1> steps{};
  for (int node = 0; node <= DeadEndWalk::TARGET; ++node) {
    const Slots& slots = FULL_GRID[static_cast<std::size_t>(node)];
    for (unsigned open = 0; open < gridwalks::SIDE_SETS; ++open) {
      DeadEndWalk::StepChoices& step = steps[static_cast<std::size_t>(node)][open];
      step.nodes.fill(DeadEndWalk::NONE);
      int n = 0;
      int d[DeadEndWalk::SLOTS] = {};
      for (std::int16_t m : slots) {
        if (m < 0 || !(open & gridwalks::SideOf(node, m))) continue;
        if (n < 3) step.nodes[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(m);
        d[n++] = SCORES[static_cast<std::size_t>(m + 1)];
      }
      if (n == 0)
        step.kind = DeadEndWalk::DEAD_END;
      else if (n == 4)
        step.kind = DeadEndWalk::FOUR_CHOICES;
      else if (step.nodes[0] == DeadEndWalk::TARGET || n == 1)
        step.kind = DeadEndWalk::MOVE_ON;
      else
        step.kind = static_cast<std::uint8_t>(gridwalks::WeightPatternOf(n, d[0], d[1], d[2]));
    }
  }
  return steps;
}();

}  // namespace

const DeadEndWalk::StepChoices& DeadEndWalk::StepFor(int node, unsigned unvisitedSides) {
  return STEP_CHOICES[static_cast<std::size_t>(node)][unvisitedSides];
}

void DeadEndWalk::BuildGrid(std::int16_t rows, std::int16_t columns) {
  // The walk's own grid comes from the table built in advance, every other size the long way.
  if (rows == GRID_ROWS && columns == GRID_COLUMNS)
    std::copy(FULL_GRID.begin(), FULL_GRID.end(), neighbourTable.begin());
  else
    FillGrid(neighbourTable, rows, columns);
}

void DeadEndWalk::AddNeighbour(std::int16_t node, std::int16_t neighbour) { AddToSlots(neighbourTable[Index(node)], neighbour); }

void DeadEndWalk::Compact(std::int16_t node) {
  auto& slots = neighbourTable[Index(node)];
  const std::array<std::int16_t, SLOTS + 1> old = {slots[0], slots[1], slots[2], slots[3], NO_NODE};
  // The plan for this pattern of unvisited slots moves them without a branch on the flags.
  const auto unvisited = [this, &old](std::size_t k) {
    const std::int16_t m = old[k];
    return static_cast<unsigned>(m >= 0 && !Visited(m)) << k;
  };
  const CompactPlan& plan = COMPACT_PLANS[unvisited(0) | unvisited(1) | unvisited(2) | unvisited(3)];
  for (std::size_t k = 0; k < SLOTS; ++k) slots[k] = old[plan.from[k]];
  choiceCount = plan.count;
}

std::int16_t DeadEndWalk::Score(std::int16_t node) { return SCORES[static_cast<std::size_t>(node + 1)]; }

}  // namespace deadwalk
