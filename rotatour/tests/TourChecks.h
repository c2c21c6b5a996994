#pragma once
// Checks shared by the rotatour tests, worked out from board coordinates
// rather than from the search's own tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "rotatour/KnightSearch.h"

namespace rotatour_testing {

// Returns whether squares a and b of a board with rowLength columns are a knight's move apart.
inline bool KnightApart(int a, int b, int rowLength) {
  const int rows = std::abs(a / rowLength - b / rowLength);
  const int columns = std::abs(a % rowLength - b % rowLength);
  return (rows == 1 && columns == 2) || (rows == 2 && columns == 1);
}

// Returns the squares of the search's path, entries 0 to pathEnd.
inline std::vector<int> PathOf(const rotatour::KnightSearch& search) {
  std::vector<int> squares;
  for (int i = 0; i <= search.PathEnd(); ++i) squares.push_back(search.Path(i));
  return squares;
}

// Checks what must hold of the search state between operations: distinct
// squares of the board, knight's moves between neighbours on the path, the
// start in entry 0, -1 behind the end, visited marking exactly the path.
inline void ExpectValidPath(const rotatour::KnightSearch& search) {
  const int squares = search.LastSquare() + 1;
  ASSERT_GE(search.PathEnd(), 0);
  ASSERT_LT(search.PathEnd(), squares);
  EXPECT_EQ(search.Path(0), search.StartSquare());
  std::set<int> seen;
  for (int i = 0; i <= search.PathEnd(); ++i) {
    const int square = search.Path(i);
    ASSERT_GE(square, 0);
    ASSERT_LT(square, squares);
    EXPECT_TRUE(seen.insert(square).second) << "square " << square << " twice";
    if (i > 0) {
      EXPECT_TRUE(KnightApart(search.Path(i - 1), square, search.RowLength())) << "at entry " << i;
    }
  }
  for (int i = search.PathEnd() + 1; i < squares; ++i) EXPECT_EQ(search.Path(i), -1) << "entry " << i;
  for (int s = 0; s < squares; ++s)
    EXPECT_EQ(search.Visited(static_cast<std::int16_t>(s)), seen.count(s) == 1) << "square " << s;
}

// Checks that the search ended with a closed tour of its board.
inline void ExpectClosedTour(const rotatour::KnightSearch& search) {
  ExpectValidPath(search);
  EXPECT_FALSE(search.GaveUp());
  EXPECT_EQ(search.PathEnd(), search.LastSquare());
  EXPECT_TRUE(KnightApart(search.Path(search.PathEnd()), search.Path(0), search.RowLength()));
  EXPECT_GE(search.RotationCount(), 1);
  EXPECT_LT(search.RotationCount(), rotatour::ROTATION_LIMIT);
}

}  // namespace rotatour_testing
