#include "StepTable.h"

#include <limits>

namespace gridwalks {

std::array<double, MAX_CHOICES> ChoiceProbabilities(const std::array<int, MAX_CHOICES>& distances, int count, double bias) {
  const auto n = static_cast<std::size_t>(count);
  std::array<double, MAX_CHOICES> p{};
  double sum = 0;
  for (std::size_t k = 0; k < n; ++k) sum += p[k] = distances[k];
  const double mean = sum / count;
  for (std::size_t k = 0; k < n; ++k) p[k] = p[k] > mean ? 1 + bias : p[k] < mean ? 1 - bias : 1;
  sum = 0;
  for (std::size_t k = 0; k < n; ++k) sum += p[k];
  for (std::size_t k = 0; k < n; ++k) p[k] /= sum;
  return p;
}

std::vector<int> SlotSides(const GridGeometry& grid, WalkKind kind, int node) {
  const int row = grid.Row(node), column = grid.Column(node);
  const bool up = row > 0, left = column > 0, right = column < grid.columns - 1, down = row < grid.rows - 1;
  std::vector<int> sides;
  const auto keep = [&sides](bool onGrid, int side) {
    if (onGrid) sides.push_back(side);
  };
  if (kind == WalkKind::Pruned) {
    // Above, left, right, below.
    keep(up, ABOVE);
    keep(left, LEFT);
    keep(right, RIGHT);
    keep(down, BELOW);
  } else {
    // Below, above, right, left; no move up along the first or the last
    // column and none left along the first or the last row: a walk from the
    // top-left corner that took one would enter a part of the grid that its
    // own path and the grid's edge cut off from the target.
    const bool innerColumn = column > 0 && column < grid.columns - 1;
    const bool innerRow = row > 0 && row < grid.rows - 1;
    keep(down, BELOW);
    keep(up && innerColumn, ABOVE);
    keep(right, RIGHT);
    keep(left && innerRow, LEFT);
  }
  return sides;
}

namespace {

// Returns the index of the weighing among those of the table, adding it if it is new.
std::uint8_t Intern(std::vector<Weighing>& weighings, const Weighing& weighing) {
  for (std::size_t i = 0; i < weighings.size(); ++i) {
    const Weighing& w = weighings[i];
    if (w.firstBound == weighing.firstBound && w.secondBound == weighing.secondBound && w.factor == weighing.factor)
      return static_cast<std::uint8_t>(i);
  }
  weighings.push_back(weighing);
  return static_cast<std::uint8_t>(weighings.size() - 1);
}

}  // namespace

StepTable BuildStepTable(const GridGeometry& grid, WalkKind kind, double bias) {
  StepTable table;
  table.entries.resize(static_cast<std::size_t>(grid.nodes) << SIDES);
  for (int node = 0; node < grid.nodes; ++node) {
    const std::vector<int> slots = SlotSides(grid, kind, node);
    const Places& places = grid.places[static_cast<std::size_t>(node)];
    for (unsigned open = 0; open < (1u << SIDES); ++open) {
      StepEntry& entry = table.entries[(static_cast<std::size_t>(node) << SIDES) | open];
      std::vector<int> choices;
      for (const int side : slots)
        if ((open >> side) & 1) choices.push_back(places[static_cast<std::size_t>(side)]);
      // The start node's two neighbours and the node the walk came from
      // leave at most three open slots; four occur only in states no walk
      // reaches, and those entries are never read.
      if (choices.size() > MAX_CHOICES) {
        entry.SetKind(StepEntry::CROWDED);
        continue;
      }
      const int count = static_cast<int>(choices.size());
      std::array<int, MAX_CHOICES> distances{};
      for (std::size_t k = 0; k < choices.size(); ++k) {
        entry.SetChoice(static_cast<int>(k), choices[k]);
        distances[k] = grid.Distance(choices[k]);
      }
      if (count == 0) {
        entry.SetKind(StepEntry::DEAD_END);
      } else if (count == 1 || choices[0] == grid.target) {
        // The target in slot 0, or a single choice: the walk moves there and X stays.
        entry.SetKind(StepEntry::FORCED);
      } else {
        const std::array<double, MAX_CHOICES> p = ChoiceProbabilities(distances, count, bias);
        Weighing weighing;
        weighing.firstBound = p[0];
        weighing.secondBound = count == 3 ? p[0] + p[1] : std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) weighing.factor[k] = 1 / p[k];
        entry.SetKind(StepEntry::DRAWN);
        entry.SetWeighingIndex(Intern(table.weighings, weighing));
        entry.firstBound = weighing.firstBound;
        entry.secondBound = weighing.secondBound;
      }
    }
  }
  return table;
}

}  // namespace gridwalks
