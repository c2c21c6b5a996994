// The neighbour table of the walk: building it, compacting a node's slots and
// scoring a node by its distance from the target.

#include "DeadEndWalk.h"

namespace deadwalk {

DeadEndWalk::DeadEndWalk(common::Ran2& source) : ran2(source) {
  for (auto& slots : neighbourTable) slots.fill(NO_NODE);
  visited.fill(false);
  path.fill(NO_NODE);
}

void DeadEndWalk::BuildGrid(std::int16_t rows, std::int16_t columns) {
  for (std::int16_t node = 0; node <= TARGET; ++node) neighbourTable[Index(node)].fill(NO_NODE);
  // Moves down.
  for (int i = 0; i <= (rows - 1) * columns - 1; ++i)
    AddNeighbour(static_cast<std::int16_t>(i), static_cast<std::int16_t>(i + columns));
  // Moves up, in the inner columns only.
  for (int r = 1; r <= rows - 1; ++r)
    for (int c = 1; c <= columns - 2; ++c)
      AddNeighbour(static_cast<std::int16_t>(r * columns + c), static_cast<std::int16_t>((r - 1) * columns + c));
  // Moves right.
  for (int r = 0; r <= rows - 1; ++r)
    for (int c = 0; c <= columns - 2; ++c)
      AddNeighbour(static_cast<std::int16_t>(r * columns + c), static_cast<std::int16_t>(r * columns + c + 1));
  // Moves left, in the inner rows only.
  for (int r = 1; r <= rows - 2; ++r)
    for (int c = 1; c <= columns - 1; ++c)
      AddNeighbour(static_cast<std::int16_t>(r * columns + c), static_cast<std::int16_t>(r * columns + c - 1));
}

void DeadEndWalk::AddNeighbour(std::int16_t node, std::int16_t neighbour) {
  for (std::int16_t& slot : neighbourTable[Index(node)]) {
    if (slot < 0) {
      slot = neighbour;
      return;
    }
  }
}

void DeadEndWalk::Compact(std::int16_t node) {
  auto& slots = neighbourTable[Index(node)];
  std::int16_t n = 0;
  for (int k = 0; k < SLOTS; ++k) {
    const std::int16_t m = slots[static_cast<std::size_t>(k)];
    if (m >= 0 && !visited[Index(m)]) {
      slots[static_cast<std::size_t>(n)] = m;
      ++n;
    }
  }
  for (int k = n; k < SLOTS; ++k) slots[static_cast<std::size_t>(k)] = NO_NODE;
  choiceCount = n;
}

std::int16_t DeadEndWalk::Score(std::int16_t node) {
  if (node == NO_NODE) return 0;
  return static_cast<std::int16_t>(20 - node / GRID_COLUMNS - node % GRID_COLUMNS);
}

}  // namespace deadwalk
