/*
 * Tests the search from its parts up to whole runs. The early tests check the move rule, the
 * neighbour table and one rotation with known squares; the later ones run many fixed seeds and
 * check what must hold whatever the draws: a valid path, unchanged squares after a rotation, and a
 * count that stops at the limit. SeededSearch supplies the seed, so a failing case can be repeated
 * from the board and seed in its message.
 */
#include "rotatour/KnightSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "TourChecks.h"

namespace {

using rotatour::KnightSearch;
using rotatour::ROTATION_LIMIT;
using rotatour_testing::ExpectClosedTour;
using rotatour_testing::ExpectValidPath;
using rotatour_testing::KnightApart;
using rotatour_testing::PathOf;

struct Board {
  std::int16_t rows, rowLength;
};

// A search whose every run starts from the seed in `seed`.
struct SeededSearch {
  // The lambda reads the member seed at each StartRun, so a test can change it between runs. It
  // holds this object's address, so a SeededSearch must stay where it was built.
  explicit SeededSearch(Board board) : search([this] { return seed; }) { EXPECT_TRUE(search.SetBoard(board.rows, board.rowLength)); }
  std::uint64_t seed = 0;
  KnightSearch search;
};

TEST(RotatourSearch, KnightMoveCases) {
  SeededSearch s({8, 8});
  // Square 10 is (1, 2) and square 17 is (2, 1), the two moves from the corner; 27 is (3, 3).
  EXPECT_TRUE(s.search.IsKnightMove(0, 10));
  EXPECT_TRUE(s.search.IsKnightMove(0, 17));
  EXPECT_TRUE(s.search.IsKnightMove(27, 10));
  EXPECT_FALSE(s.search.IsKnightMove(0, 0));
  EXPECT_FALSE(s.search.IsKnightMove(7, 8));    // no wrap from the right edge to the left one
  EXPECT_FALSE(s.search.IsKnightMove(6, 16));   // (0,6) and (2,0)
  EXPECT_FALSE(s.search.IsKnightMove(15, 16));  // (1,7) and (2,0)
}

TEST(RotatourSearch, KnightMoveAgreesWithCoordinatesOnEveryPair) {
  // The narrow boards matter most: 3 by 167 and its turned form fill all 501 squares, and a mix-up
  // of rows and columns would show there.
  for (const Board board : {Board{8, 8}, Board{5, 6}, Board{3, 4}, Board{3, 167}, Board{167, 3}}) {
    SeededSearch s(board);
    const int squares = board.rows * board.rowLength;
    for (int a = 0; a < squares; ++a)
      for (int b = 0; b < squares; ++b)
        ASSERT_EQ(s.search.IsKnightMove(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b)),
                  KnightApart(a, b, board.rowLength))
            << board.rows << " by " << board.rowLength << ": " << a << ", " << b;
  }
}

TEST(RotatourSearch, NeighbourTableOfTheEightByEightBoard) {
  SeededSearch s({8, 8});
  s.search.BuildNeighbourTable();
  const auto& corner = s.search.Neighbours(0);
  EXPECT_EQ(corner.slots, (std::array<std::int16_t, 8>{10, 17, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(corner.count, 2);
  const auto& centre = s.search.Neighbours(27);
  // From (3, 3) all eight moves stay on the board: 10 and 12 lie in row 1, 17 and 21 in row 2, 33
  // and 37 in row 4, 42 and 44 in row 5.
  EXPECT_EQ(centre.slots, (std::array<std::int16_t, 8>{10, 12, 17, 21, 33, 37, 42, 44}));
  EXPECT_EQ(centre.count, 8);
}

TEST(RotatourSearch, NeighbourListsHoldTheKnightMovesInIncreasingOrder) {
  for (const Board board : {Board{5, 6}, Board{3, 167}}) {
    SeededSearch s(board);
    s.search.BuildNeighbourTable();
    const int squares = board.rows * board.rowLength;
    for (int a = 0; a < squares; ++a) {
      std::array<std::int16_t, 8> expected;
      // The unused slots are compared as well, so they must hold -1 and not merely lie beyond
      // count.
      expected.fill(-1);
      int count = 0;
      for (int b = 0; b < squares; ++b)
        if (KnightApart(a, b, board.rowLength)) expected[static_cast<std::size_t>(count++)] = static_cast<std::int16_t>(b);
      const auto& list = s.search.Neighbours(static_cast<std::int16_t>(a));
      EXPECT_EQ(list.slots, expected) << "square " << a;
      EXPECT_EQ(list.count, count) << "square " << a;
    }
  }
}

TEST(RotatourSearch, IsNeighbourIsFalseForNoSquare) {
  SeededSearch s({8, 8});
  s.search.BuildNeighbourTable();
  EXPECT_TRUE(s.search.IsNeighbour(0, 10));
  EXPECT_TRUE(s.search.IsNeighbour(0, 17));
  EXPECT_FALSE(s.search.IsNeighbour(0, 27));
  // Square 0's empty slots hold -1, which must not count as a neighbour.
  EXPECT_FALSE(s.search.IsNeighbour(0, -1));
  EXPECT_FALSE(s.search.IsNeighbour(-1, 10));
  EXPECT_FALSE(s.search.IsNeighbour(-1, -1));
}

TEST(RotatourSearch, StuckPathRotatesBehindTheOnlyPossiblePivot) {
  // Square 0 has the neighbours 10 and 17; 17 is its predecessor, so 10 is the pivot whatever the draws.
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    SeededSearch s({8, 8});
    s.seed = seed;
    // StartRun builds the table that ExtendPath and RotatePath read and sets the count to zero;
    // PlacePath then replaces only the path.
    s.search.StartRun();
    const std::vector<std::int16_t> stuckPath{4, 10, 27, 17, 0};
    s.search.PlacePath(stuckPath);
    s.search.ExtendPath();
    EXPECT_TRUE(s.search.Stuck());
    // Both neighbours of square 0 are visited, so ExtendPath sets stuck and must leave the path
    // alone.
    EXPECT_EQ(PathOf(s.search), (std::vector<int>{4, 10, 27, 17, 0}));
    s.search.RotatePath();
    // The pivot 10 has index 1, so 27, 17, 0 is turned round: 0 now follows 10, a knight's move,
    // and 27 is the new end.
    EXPECT_EQ(PathOf(s.search), (std::vector<int>{4, 10, 0, 17, 27}));
    EXPECT_EQ(s.search.Path(5), -1);
    EXPECT_EQ(s.search.RotationCount(), 1);
    EXPECT_FALSE(s.search.GaveUp());
    ExpectValidPath(s.search);
  }
}

TEST(RotatourSearch, StartSquareIsAnySquareButZero) {
  SeededSearch s({3, 4});
  std::set<int> starts;
  // The loop counter is the member that the seed source reads, so each pass starts from another
  // seed.
  for (s.seed = 0; s.seed < 2000; ++s.seed) {
    s.search.StartRun();
    starts.insert(s.search.StartSquare());
    ASSERT_EQ(s.search.PathEnd(), 0);
    ExpectValidPath(s.search);
    EXPECT_EQ(s.search.RotationCount(), 0);
    EXPECT_FALSE(s.search.GaveUp());
  }
  // On 12 squares lastSquare is 11, and 2000 seeds are ample to meet each of the 11 possible
  // starts.
  EXPECT_EQ(starts, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// Grows and rotates as the search does, checking the state after every rotation.
void CheckEveryRotation(Board board, std::uint64_t seed) {
  SeededSearch s(board);
  s.seed = seed;
  s.search.StartRun();
  for (;;) {
    do {
      s.search.ExtendPath();
      ASSERT_NO_FATAL_FAILURE(ExpectValidPath(s.search));
    } while (!s.search.Stuck());
    std::vector<int> before = PathOf(s.search);
    const std::int32_t count = s.search.RotationCount();
    s.search.RotatePath();
    ASSERT_NO_FATAL_FAILURE(ExpectValidPath(s.search));
    EXPECT_EQ(s.search.RotationCount(), count + 1);
    std::vector<int> after = PathOf(s.search);
    // The pivot is never the predecessor, so at least two squares are reversed and another one
    // comes to the end.
    EXPECT_NE(after.back(), before.back()) << "the end must change";
    // Sorting removes the order, so the comparison sees only which squares are on the path.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    ASSERT_EQ(after, before) << "a rotation keeps the squares";
    if (s.search.GaveUp()) {
      EXPECT_EQ(s.search.RotationCount(), ROTATION_LIMIT);
      return;
    }
    // A full path whose end neighbours its start is a closed tour, the other way for a run to
    // finish.
    if (s.search.PathEnd() == s.search.LastSquare() && s.search.IsNeighbour(s.search.Path(s.search.PathEnd()), s.search.Path(0)))
      return;
  }
}

TEST(RotatourSearch, EveryRotationKeepsAKnightPathOverTheSameSquares) {
  // The boards mix sizes that have closed tours, such as 6 by 6, with sizes that have none, such
  // as 5 by 5, so both ways out of the loop are taken.
  for (const Board board : {Board{8, 8}, Board{6, 6}, Board{5, 5}, Board{3, 4}, Board{4, 6}, Board{3, 10}})
    for (std::uint64_t seed = 0; seed < 25; ++seed) {
      SCOPED_TRACE(testing::Message() << board.rows << " by " << board.rowLength << ", seed " << seed);
      CheckEveryRotation(board, seed);
    }
}

TEST(RotatourSearch, FindsClosedToursOnBoardsThatHaveThem) {
  struct Case {
    Board board;
    int leastClosed;  // of 30 runs
  };
  // 8 by 8 and 10 by 10 close within the limit nearly always, 6 by 6 about six runs in seven.
  for (const Case c : {Case{{8, 8}, 30}, Case{{10, 10}, 30}, Case{{6, 6}, 15}}) {
    SeededSearch s(c.board);
    int closed = 0;
    for (s.seed = 100; s.seed < 130; ++s.seed) {
      SCOPED_TRACE(testing::Message() << c.board.rows << " by " << c.board.rowLength << ", seed " << s.seed);
      s.search.StartRun();
      s.search.FindTour();
      if (s.search.GaveUp()) {
        EXPECT_EQ(s.search.RotationCount(), ROTATION_LIMIT);
        ExpectValidPath(s.search);
      } else {
        ExpectClosedTour(s.search);
        ++closed;
      }
    }
    EXPECT_GE(closed, c.leastClosed) << c.board.rows << " by " << c.board.rowLength;
  }
}

TEST(RotatourSearch, GivesUpAfterExactlyTheLimitOnBoardsWithoutClosedTour) {
  // A knight changes square colour at each move, so a closed tour needs an even number of squares;
  // that rules out 5 by 5 and 3 by 167. Boards with a side of 4 have no closed tour either.
  for (const Board board : {Board{5, 5}, Board{3, 4}, Board{4, 6}, Board{4, 4}, Board{3, 167}}) {
    SeededSearch s(board);
    for (s.seed = 0; s.seed < 10; ++s.seed) {
      SCOPED_TRACE(testing::Message() << board.rows << " by " << board.rowLength << ", seed " << s.seed);
      s.search.StartRun();
      s.search.FindTour();
      EXPECT_TRUE(s.search.GaveUp());
      // The number is written out, so a change of ROTATION_LIMIT shows up here, unlike in the
      // tests that compare with the constant.
      EXPECT_EQ(s.search.RotationCount(), 800);
      ExpectValidPath(s.search);
    }
  }
}

TEST(RotatourSearch, EachRunIsSeededAfreshFromTheSource) {
  int seedsTaken = 0;
  KnightSearch search([&] {
    ++seedsTaken;
    return std::uint64_t{77};
  });
  ASSERT_TRUE(search.SetBoard(8, 8));
  search.StartRun();
  search.FindTour();
  const std::vector<int> first = PathOf(search);
  const std::int32_t firstCount = search.RotationCount();
  search.StartRun();
  search.FindTour();
  // Two runs take exactly two seeds, so neither the constructor nor SetBoard draws one. With the
  // same seed the second run must repeat the first in path and count.
  EXPECT_EQ(seedsTaken, 2);
  EXPECT_EQ(PathOf(search), first);
  EXPECT_EQ(search.RotationCount(), firstCount);
}

TEST(RotatourSearch, SmallerBoardAfterLargerStartsClean) {
  SeededSearch s({10, 10});
  s.search.StartRun();
  s.search.FindTour();
  // StartRun clears only the 12 entries of the new board, so the path of up to 100 squares left by
  // the first run must not show through.
  ASSERT_TRUE(s.search.SetBoard(3, 4));
  s.search.StartRun();
  ExpectValidPath(s.search);
  s.search.FindTour();
  ExpectValidPath(s.search);
  EXPECT_TRUE(s.search.GaveUp());
}

TEST(RotatourSearch, RefusedBoardLeavesTheBoardAsItWas) {
  SeededSearch s({5, 6});
  EXPECT_FALSE(s.search.SetBoard(3, 3));
  EXPECT_FALSE(s.search.SetBoard(0, 8));
  // The sizes and lastSquare must still agree after a refusal: 5 times 6 less 1 is 29.
  EXPECT_EQ(s.search.Rows(), 5);
  EXPECT_EQ(s.search.RowLength(), 6);
  EXPECT_EQ(s.search.LastSquare(), 29);
}

}  // namespace
