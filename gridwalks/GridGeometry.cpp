/*
 * Precomputes, for a grid of any size, the word count, row shift, column-edge masks and neighbour
 * places that walks on multi-word node sets need.
 */
#include "GridGeometry.h"

namespace gridwalks {

GridGeometry MakeGeometry(int rows, int columns) {
  GridGeometry g;
  g.rows = rows;
  g.columns = columns;
  g.nodes = rows * columns;
  g.target = g.nodes - 1;
  // Doubles from one word until every node has a bit: 121 nodes take 2 words, 150 take 4, not 3.
  g.words = 1;
  while (64 * g.words < g.nodes) g.words *= 2;
  // Moving one row is whole words plus leftover bits: 70 columns give 1 and 6.
  g.row = Shift{columns / 64, columns % 64};
  g.places.resize(static_cast<std::size_t>(g.nodes));
  for (int node = 0; node < g.nodes; ++node) {
    const int r = g.Row(node), c = g.Column(node);
    const auto bit = std::uint64_t{1} << (node & 63);
    const auto word = static_cast<std::size_t>(node >> 6);
    g.allNodes[word] |= bit;
    if (c > 0) g.leavesLeft[word] |= bit;
    if (c < columns - 1) g.leavesRight[word] |= bit;
    // The place at row offset dr and column offset dc, or the node itself off the grid.
    const auto at = [&](int dr, int dc) {
      const bool onGrid = r + dr >= 0 && r + dr < rows && c + dc >= 0 && c + dc < columns;
      return static_cast<std::int16_t>(onGrid ? node + dr * columns + dc : node);
    };
    // Sides first, then diagonals.
    g.places[static_cast<std::size_t>(node)] = {at(-1, 0), at(0, -1), at(0, 1),  at(1, 0),
                                               at(-1, -1), at(-1, 1), at(1, -1), at(1, 1)};
  }
  return g;
}

}  // namespace gridwalks
