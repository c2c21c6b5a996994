// The depth-first enumerations: one over the full grid's four moves, one
// that follows deadwalk's walk on its neighbour table.

#include "PathEnumeration.h"

#include <vector>

#include "DeadEndWalk.h"
#include "Ran2.h"

namespace exactcount::testing {
namespace {

using Neighbours = std::vector<std::vector<int>>;

// Returns the number of walks from the node to the target over unvisited
// nodes; with takeTargetFirst, a node whose first unvisited neighbour is the
// target goes there and nowhere else.
std::uint64_t CountWalks(const Neighbours& neighbours, std::vector<bool>& visited, int node, int target,
                         bool takeTargetFirst) {
  if (node == target) return 1;
  visited[static_cast<std::size_t>(node)] = true;
  std::uint64_t walks = 0;
  bool first = true;
  for (int next : neighbours[static_cast<std::size_t>(node)]) {
    if (visited[static_cast<std::size_t>(next)]) continue;
    walks += CountWalks(neighbours, visited, next, target, takeTargetFirst);
    if (first && takeTargetFirst && next == target) break;
    first = false;
  }
  visited[static_cast<std::size_t>(node)] = false;
  return walks;
}

}  // namespace

std::uint64_t EnumerateAllPaths(int rows, int columns) {
  const int nodes = rows * columns;
  Neighbours neighbours(static_cast<std::size_t>(nodes));
  for (int node = 0; node < nodes; ++node) {
    const int r = node / columns, c = node % columns;
    auto& list = neighbours[static_cast<std::size_t>(node)];
    if (r > 0) list.push_back(node - columns);
    if (c > 0) list.push_back(node - 1);
    if (c + 1 < columns) list.push_back(node + 1);
    if (r + 1 < rows) list.push_back(node + columns);
  }
  std::vector<bool> visited(static_cast<std::size_t>(nodes), false);
  return CountWalks(neighbours, visited, 0, nodes - 1, false);
}

std::uint64_t EnumerateDeadwalkPaths(int rows, int columns) {
  const int nodes = rows * columns;
  common::Ran2 ran2;
  deadwalk::DeadEndWalk walk(ran2);
  walk.BuildGrid(static_cast<std::int16_t>(rows), static_cast<std::int16_t>(columns));
  Neighbours neighbours(static_cast<std::size_t>(nodes));
  for (int node = 0; node < nodes; ++node) {
    for (int k = 0; k < deadwalk::DeadEndWalk::SLOTS; ++k) {
      const int m = walk.Slot(static_cast<std::int16_t>(node), k);
      if (m >= 0) neighbours[static_cast<std::size_t>(node)].push_back(m);
    }
  }
  std::vector<bool> visited(static_cast<std::size_t>(nodes), false);
  return CountWalks(neighbours, visited, 0, nodes - 1, true);
}

}  // namespace exactcount::testing
