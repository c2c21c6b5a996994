/*
 * Checks the board rule from both sides: move counts at chosen squares, then acceptance compared
 * with the rule written out as plain arithmetic. That second form is what ties the refusal message
 * to the code.
 */
#include "BoardLimits.h"

#include <gtest/gtest.h>

namespace {

using rotatour::BoardIsSearchable;
using rotatour::KnightMovesFrom;

// The rule the refusal message states.
bool MessageAccepts(int rows, int rowLength) {
  return rows >= 3 && rowLength >= 3 && rows * rowLength <= 501 && !(rows == 3 && rowLength == 3);
}

TEST(RotatourBoardLimits, KnightMovesCountedFromCoordinates) {
  EXPECT_EQ(KnightMovesFrom(0, 0, 8, 8), 2);
  EXPECT_EQ(KnightMovesFrom(3, 3, 8, 8), 8);
  EXPECT_EQ(KnightMovesFrom(0, 1, 8, 8), 3);
  EXPECT_EQ(KnightMovesFrom(1, 1, 3, 3), 0);
  // From the corner of two rows only (1, 2) can be reached, which is why such boards are refused.
  EXPECT_EQ(KnightMovesFrom(0, 0, 2, 8), 1);
  EXPECT_EQ(KnightMovesFrom(0, 0, 1, 8), 0);
}

TEST(RotatourBoardLimits, AcceptsExactlyTheBoardsTheMessageNames) {
  // The range runs past 167, the longest side possible with 3 rows, and below zero.
  for (int rows = -3; rows <= 170; ++rows)
    for (int rowLength = -3; rowLength <= 170; ++rowLength)
      ASSERT_EQ(BoardIsSearchable(static_cast<std::int16_t>(rows), static_cast<std::int16_t>(rowLength)),
                MessageAccepts(rows, rowLength))
          << rows << " by " << rowLength;
}

TEST(RotatourBoardLimits, EdgeSizes) {
  struct Case {
    std::int16_t rows, rowLength;
    bool accepted;
  };
  // These sit at the limit: 3 by 167 is exactly 501 squares, while 3 by 168 and 21 by 24 are both
  // 504. The negative pairs have positive products.
  for (const Case c : {Case{3, 167, true}, Case{167, 3, true}, Case{3, 168, false}, Case{22, 22, true},
                       Case{21, 24, false}, Case{3, 4, true}, Case{4, 3, true}, Case{3, 3, false}, Case{2, 250, false},
                       Case{1, 501, false}, Case{30000, 30000, false}, Case{32767, 32767, false},
                       Case{-32768, -32768, false}, Case{-1, -1, false}, Case{-8, -8, false}, Case{-3, -167, false},
                       Case{0, 8, false}, Case{8, 0, false}, Case{0, 0, false}}) {
    EXPECT_EQ(BoardIsSearchable(c.rows, c.rowLength), c.accepted) << c.rows << " by " << c.rowLength;
  }
}

}  // namespace
