#pragma once
// The two walks written plainly, for the tests to hold the fast walker to:
// neighbour tables built by the grid loops, available flags, a layered flood
// from the target before every step of the pruned walk, and the step rule
// worked out afresh at every step. Also the brute-force path counts.

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "GridWalker.h"

namespace reference {

using gridwalks::WalkKind;
using Flags = std::vector<std::uint8_t>;  // one per node, 1 for true
using Slots = std::vector<std::vector<int>>;

// Returns the neighbour slots of every node of a rows by cols grid in the
// slot order of the walk kind: above, left, right, below for the pruned
// walk; below, above (inner columns), right, left (inner rows) for the
// dead-end walk.
inline Slots Neighbours(WalkKind kind, int rows, int cols) {
  const int nodes = rows * cols;
  Slots slots(static_cast<std::size_t>(nodes));
  const auto add = [&slots](int node, int neighbour) { slots[static_cast<std::size_t>(node)].push_back(neighbour); };
  if (kind == WalkKind::Pruned) {
    for (int i = cols; i < nodes; ++i) add(i, i - cols);
    for (int r = 0; r < rows; ++r) {
      const int b = r * cols;
      for (int c = 1; c < cols; ++c) add(b + c, b + c - 1);
      for (int c = 0; c <= cols - 2; ++c) add(b + c, b + c + 1);
    }
    for (int i = 0; i < (rows - 1) * cols; ++i) add(i, i + cols);
  } else {
    for (int i = 0; i < (rows - 1) * cols; ++i) add(i, i + cols);
    for (int r = 1; r < rows; ++r)
      for (int c = 1; c <= cols - 2; ++c) add(r * cols + c, (r - 1) * cols + c);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c <= cols - 2; ++c) add(r * cols + c, r * cols + c + 1);
    for (int r = 1; r <= rows - 2; ++r)
      for (int c = 1; c < cols; ++c) add(r * cols + c, r * cols + c - 1);
  }
  return slots;
}

// Returns the nodes that a flood from the target over the available nodes
// reaches, through the grid's neighbours (Neighbours of the pruned walk).
inline Flags Flood(const Slots& grid, const Flags& available) {
  const auto nodes = static_cast<int>(grid.size());
  Flags reached(static_cast<std::size_t>(nodes), 0);
  std::vector<int> queue;
  queue.reserve(static_cast<std::size_t>(nodes));
  queue.push_back(nodes - 1);
  reached[static_cast<std::size_t>(nodes - 1)] = 1;
  for (std::size_t head = 0; head < queue.size(); ++head)
    for (const int m : grid[static_cast<std::size_t>(queue[head])])
      if (available[static_cast<std::size_t>(m)] && !reached[static_cast<std::size_t>(m)]) {
        reached[static_cast<std::size_t>(m)] = 1;
        queue.push_back(m);
      }
  return reached;
}

struct Walk {
  double x = 1;
  std::vector<int> path;
  bool deadEnd = false;
};

// Returns the probabilities of the choices at the given nodes by the step
// rule: scores (distances from the target), their mean, weights 1 + bias
// above the mean, 1 - bias below it and 1 at it, divided by their sum.
inline std::vector<double> StepProbabilities(int rows, int cols, const std::vector<int>& choices, double bias) {
  std::vector<double> p;
  double sum = 0;
  for (const int m : choices) {
    p.push_back((rows - 1 - m / cols) + (cols - 1 - m % cols));
    sum += p.back();
  }
  const double mean = sum / static_cast<double>(choices.size());
  for (double& w : p) w = w > mean ? 1 + bias : w < mean ? 1 - bias : 1;
  sum = 0;
  for (const double w : p) sum += w;
  for (double& w : p) w /= sum;
  return p;
}

// A grid's slots in both walks' orders, built once for many walks.
struct Grid {
  Grid(int r, int c) : rows(r), cols(c), pruned(Neighbours(WalkKind::Pruned, r, c)), deadEnd(Neighbours(WalkKind::DeadEnd, r, c)) {}
  int rows, cols;
  Slots pruned;
  Slots deadEnd;
};

// Returns one walk of the kind, its draws taken from next().
template <class Source>
Walk RunWalk(WalkKind kind, const Grid& grid, double bias, Source& next) {
  const int nodes = grid.rows * grid.cols, target = nodes - 1;
  const Slots& slots = kind == WalkKind::Pruned ? grid.pruned : grid.deadEnd;
  Flags available(static_cast<std::size_t>(nodes), 1);
  Walk walk;
  int node = 0;
  available[0] = 0;
  walk.path.push_back(0);
  while (node != target) {
    if (kind == WalkKind::Pruned) available = Flood(grid.pruned, available);
    std::vector<int> choices;
    for (const int m : slots[static_cast<std::size_t>(node)])
      if (available[static_cast<std::size_t>(m)]) choices.push_back(m);
    if (choices.empty()) {
      walk.deadEnd = true;
      walk.x = 0;
      return walk;
    }
    int to = choices[0];
    if (to != target && choices.size() > 1) {
      const std::vector<double> p = StepProbabilities(grid.rows, grid.cols, choices, bias);
      const double r = next();
      std::size_t k;
      if (kind == WalkKind::Pruned)
        k = r < p[0] ? 0 : (choices.size() == 3 && p[0] + p[1] <= r) ? 2 : 1;
      else
        k = r <= p[0] ? 0 : (choices.size() == 2 || r <= p[0] + p[1]) ? 1 : 2;
      to = choices[k];
      walk.x *= 1 / p[k];
    }
    node = to;
    available[static_cast<std::size_t>(node)] = 0;
    walk.path.push_back(node);
  }
  return walk;
}

// Counts the self-avoiding paths from node to the target through unvisited
// nodes along the given slots; with forceTarget, a node whose first
// unvisited slot is the target goes there only.
inline long long CountPaths(const Slots& slots, Flags& visited, int node, int target,
                            bool forceTarget) {
  if (node == target) return 1;
  long long count = 0;
  bool first = true;
  for (const int m : slots[static_cast<std::size_t>(node)]) {
    if (visited[static_cast<std::size_t>(m)]) continue;
    visited[static_cast<std::size_t>(m)] = 1;
    count += CountPaths(slots, visited, m, target, forceTarget);
    visited[static_cast<std::size_t>(m)] = 0;
    if (first && forceTarget && m == target) break;
    first = false;
  }
  return count;
}

// Returns the number of corner-to-corner self-avoiding paths of the grid.
inline long long AllPaths(int rows, int cols) {
  Flags visited(static_cast<std::size_t>(rows * cols), 0);
  visited[0] = 1;
  return CountPaths(Neighbours(WalkKind::Pruned, rows, cols), visited, 0, rows * cols - 1, false);
}

// Returns the number of corner-to-corner paths along the dead-end walk's
// moves, with the step onto the target from a node whose first unvisited
// slot is the target.
inline long long DeadEndPaths(int rows, int cols) {
  Flags visited(static_cast<std::size_t>(rows * cols), 0);
  visited[0] = 1;
  return CountPaths(Neighbours(WalkKind::DeadEnd, rows, cols), visited, 0, rows * cols - 1, true);
}

// Uniform doubles in [0, 1) from a seeded 64-bit generator.
class Uniform {
 public:
  explicit Uniform(std::uint64_t seed) : engine_(seed) {}
  double operator()() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace reference
