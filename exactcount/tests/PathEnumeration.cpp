// The depth-first enumerations: one over the full grid's four moves, one
// that follows deadwalk's walk on its neighbour table. Grids of at most 64
// nodes, so a word holds the visited set.

#include "PathEnumeration.h"

#include <array>
#include <stdexcept>

#include "DeadEndWalk.h"
#include "Ran2.h"

namespace exactcount::testing {
namespace {

constexpr int MOST_NODES = 64;

// Each node's neighbours in the order tried, as many as count says.
struct Neighbours {
  std::array<std::array<int, 4>, MOST_NODES> node{};
  std::array<int, MOST_NODES> count{};
  void Add(int from, int to) { node[static_cast<std::size_t>(from)][static_cast<std::size_t>(count[static_cast<std::size_t>(from)]++)] = to; }
};

// Returns the number of walks from the node to the target over nodes not in
// visited; with takeTargetFirst, a node whose first unvisited neighbour is
// the target goes there and nowhere else.
std::uint64_t CountWalks(const Neighbours& neighbours, std::uint64_t visited, int node, int target, bool takeTargetFirst) {
  if (node == target) return 1;
  visited |= std::uint64_t{1} << node;
  std::uint64_t walks = 0;
  bool first = true;
  const auto at = static_cast<std::size_t>(node);
  for (int k = 0; k < neighbours.count[at]; ++k) {
    const int next = neighbours.node[at][static_cast<std::size_t>(k)];
    if ((visited >> next) & 1) continue;
    walks += CountWalks(neighbours, visited, next, target, takeTargetFirst);
    if (first && takeTargetFirst && next == target) break;
    first = false;
  }
  return walks;
}

// Fails unless the grid fits the visited word.
void CheckSize(int rows, int columns) {
  if (rows < 1 || columns < 1 || rows * columns > MOST_NODES) throw std::invalid_argument("a grid of at most 64 nodes");
}

}  // namespace

std::uint64_t EnumerateAllPaths(int rows, int columns) {
  CheckSize(rows, columns);
  Neighbours neighbours;
  for (int node = 0; node < rows * columns; ++node) {
    const int r = node / columns, c = node % columns;
    if (r > 0) neighbours.Add(node, node - columns);
    if (c > 0) neighbours.Add(node, node - 1);
    if (c + 1 < columns) neighbours.Add(node, node + 1);
    if (r + 1 < rows) neighbours.Add(node, node + columns);
  }
  return CountWalks(neighbours, 0, 0, rows * columns - 1, false);
}

std::uint64_t EnumerateDeadwalkPaths(int rows, int columns) {
  CheckSize(rows, columns);
  gridwalks::Ran2 ran2;
  deadwalk::DeadEndWalk walk(ran2);
  walk.BuildGrid(static_cast<std::int16_t>(rows), static_cast<std::int16_t>(columns));
  Neighbours neighbours;
  for (int node = 0; node < rows * columns; ++node) {
    for (int k = 0; k < deadwalk::DeadEndWalk::SLOTS; ++k) {
      const int m = walk.Slot(static_cast<std::int16_t>(node), k);
      if (m >= 0) neighbours.Add(node, m);
    }
  }
  return CountWalks(neighbours, 0, 0, rows * columns - 1, true);
}

}  // namespace exactcount::testing
