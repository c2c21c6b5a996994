#pragma once
// Which boards the tour search can handle: at most MAX_SQUARES squares, and
// every square with at least two knight's moves, so that the path can always
// be extended from the start and every rotation finds a pivot other than the
// end's predecessor.

#include <cstdint>

namespace rotatour {

// What the program tells the user when it refuses a board. It describes
// exactly the boards BoardIsSearchable accepts.
inline constexpr const char* BOARD_LIMITS_TEXT =
    "Boards need at least 3 rows and 3 columns, at most 501 squares, and not 3 by 3.";

// Returns how many knight's moves lead from the square at (row, column) to
// squares of a board of rows by rowLength.
int KnightMovesFrom(int row, int column, int rows, int rowLength);

// Returns whether the search can run on a board of rows by rowLength squares.
bool BoardIsSearchable(std::int16_t rows, std::int16_t rowLength);

}  // namespace rotatour
