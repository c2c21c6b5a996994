/*
 * Decides which boards the search may take. KnightMovesFrom counts the moves that stay on the
 * board, and BoardIsSearchable refuses a board at its first square with fewer than two.
 */
#include "BoardLimits.h"

#include <array>

#include "rotatour/KnightSearch.h"

namespace rotatour {
namespace {

struct Offset {
  int rows, columns;
};

constexpr std::array<Offset, 8> KNIGHT_OFFSETS{{{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}}};

}  // namespace

int KnightMovesFrom(int row, int column, int rows, int rowLength) {
  int moves = 0;
  for (const Offset& offset : KNIGHT_OFFSETS) {
    const int r = row + offset.rows, c = column + offset.columns;
    if (r >= 0 && r < rows && c >= 0 && c < rowLength) ++moves;
  }
  return moves;
}

bool BoardIsSearchable(std::int16_t rows, std::int16_t rowLength) {
  // This must come first: -1 by -1 has the product 1 and would pass the loops without one square
  // examined.
  if (rows < 1 || rowLength < 1) return false;
  // Both sides are below 2^15, so the product fits 32 bits.
  if (static_cast<std::int32_t>(rows) * static_cast<std::int32_t>(rowLength) > MAX_SQUARES) return false;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < rowLength; ++column)
      if (KnightMovesFrom(row, column, rows, rowLength) < 2) return false;
  return true;
}

}  // namespace rotatour
