// The ordered backtracking search: the board graph, the set-up, the sort, the
// pruning test, and the outcome of the search from every start square.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <vector>

#include "backtour/KnightSearch.h"

namespace backtour {
namespace {

using Row = KnightSearch::NeighbourRow;
constexpr std::int16_t E = KnightSearch::LIST_END;

// Knight's move by rows and columns, worked out apart from the code under test.
bool KnightApart(int p, int q) {
  const int dr = std::abs(p / 8 - q / 8), dc = std::abs(p % 8 - q % 8);
  return (dr == 1 && dc == 2) || (dr == 2 && dc == 1);
}

// The neighbour counts of the board, row by row.
constexpr std::array<int, 64> NEIGHBOUR_COUNTS = {
    2, 3, 4, 4, 4, 4, 3, 2,  //
    3, 4, 6, 6, 6, 6, 4, 3,  //
    4, 6, 8, 8, 8, 8, 6, 4,  //
    4, 6, 8, 8, 8, 8, 6, 4,  //
    4, 6, 8, 8, 8, 8, 6, 4,  //
    4, 6, 8, 8, 8, 8, 6, 4,  //
    3, 4, 6, 6, 6, 6, 4, 3,  //
    2, 3, 4, 4, 4, 4, 3, 2,
};

class BacktourSearch : public ::testing::Test {
 protected:
  // Prepares and runs a whole search from the start square.
  void Search(int start) {
    search.SetStartSquare(static_cast<std::int16_t>(start));
    search.PrepareSearch();
    search.SearchStep(1);
  }
  // Returns the number of moves on the path (move 0 included).
  int PathLength() const {
    int length = 0;
    while (length < 64 && search.Path()[static_cast<std::size_t>(length)] != -1) ++length;
    return length;
  }
  int Degree(int s) const { return search.Degree()[static_cast<std::size_t>(s)]; }

  KnightSearch search;
};

TEST_F(BacktourSearch, IsKnightMoveCases) {
  struct Case {
    int p, q;
    bool knight;
  };
  const Case cases[] = {{0, 10, true}, {0, 17, true}, {27, 10, true}, {10, 27, true}, {0, 0, false},
                        {7, 8, false}, {6, 16, false}, {0, 9, false}, {0, 18, false}, {63, 46, true}};
  for (const Case& c : cases) EXPECT_EQ(KnightSearch::IsKnightMove(c.p, c.q), c.knight) << c.p << "," << c.q;
  for (int p = 0; p < 64; ++p)
    for (int q = 0; q < 64; ++q) ASSERT_EQ(KnightSearch::IsKnightMove(p, q), KnightApart(p, q)) << p << "," << q;
}

TEST_F(BacktourSearch, NeighbourListsAreBuiltInAscendingOrder) {
  search.BuildNeighbourLists();
  EXPECT_EQ(search.Neighbours(0), (Row{10, 17, E, E, E, E, E, E, E}));
  EXPECT_EQ(search.Neighbours(27), (Row{10, 12, 17, 21, 33, 37, 42, 44, E}));
  EXPECT_EQ(search.Neighbours(63), (Row{46, 53, E, E, E, E, E, E, E}));
  for (int s = 0; s < 64; ++s) EXPECT_EQ(Degree(s), NEIGHBOUR_COUNTS[static_cast<std::size_t>(s)]) << s;
}

TEST_F(BacktourSearch, SetUpSortsEveryRowButSquareZero) {
  search.SetStartSquare(0);
  search.PrepareSearch();
  // The reserved square 10 has degree 9 and would sort behind 17, but row 0 is left as built.
  EXPECT_EQ(search.Neighbours(0), (Row{10, 17, E, E, E, E, E, E, E}));
  // Degrees 9, 6, 6, 8, 6, 8, 8, 8: the sixes keep their order, then the eights, then the reserved square.
  EXPECT_EQ(search.Neighbours(27), (Row{12, 17, 33, 21, 37, 42, 44, 10, E}));
  EXPECT_EQ(search.Neighbours(63), (Row{46, 53, E, E, E, E, E, E, E}));
  EXPECT_EQ(search.Path()[0], 0);
  EXPECT_EQ(search.Path()[1], -1);
  EXPECT_EQ(search.VisitIndex()[0], 0);
  EXPECT_EQ(search.VisitIndex()[10], -1);
  EXPECT_EQ(search.SearchCount(), 0);
  EXPECT_FALSE(search.Finished());
}

TEST_F(BacktourSearch, ReservedSquareStartsAtNineWhereverItLies) {
  // 10 is a knight's move from 0, 16 is none from 6, 64 lies off the board.
  const std::map<int, int> reservedOfStart = {{0, 10}, {6, 16}, {54, 64}};
  for (const auto& [start, reserved] : reservedOfStart) {
    search.SetStartSquare(static_cast<std::int16_t>(start));
    search.PrepareSearch();
    EXPECT_EQ(Degree(reserved), 9) << start;
    for (int s = 0; s < 64; ++s)
      if (s != reserved) {
        EXPECT_EQ(Degree(s), NEIGHBOUR_COUNTS[static_cast<std::size_t>(s)]) << start << ":" << s;
      }
    EXPECT_EQ(Degree(999), 999);
  }
}

TEST_F(BacktourSearch, TakeAndReleaseChangeEveryNeighbourOnce) {
  search.SetStartSquare(0);
  search.PrepareSearch();
  search.TakeSquare(27);
  for (int s : {10, 12, 17, 21, 33, 37, 42, 44})
    EXPECT_EQ(Degree(s), (s == 10 ? 9 : NEIGHBOUR_COUNTS[static_cast<std::size_t>(s)]) - 1) << s;
  EXPECT_EQ(Degree(27), 8);
  EXPECT_EQ(Degree(999), 999);
  search.ReleaseSquare(27);
  for (int s = 0; s < 64; ++s) EXPECT_EQ(Degree(s), s == 10 ? 9 : NEIGHBOUR_COUNTS[static_cast<std::size_t>(s)]) << s;
}

TEST_F(BacktourSearch, StepWithTwoNearlyCutOffNeighboursIsDropped) {
  search.SetStartSquare(0);
  search.PrepareSearch();
  // Both free neighbours of square 0 (10 and 17) fall below two open moves.
  for (int i = 0; i < 8; ++i) search.TakeSquare(27);
  ASSERT_LT(Degree(10), 2);
  ASSERT_LT(Degree(17), 2);
  search.SearchStep(1);
  EXPECT_EQ(search.SearchCount(), 0);
  EXPECT_EQ(search.Neighbours(0), (Row{10, 17, E, E, E, E, E, E, E}));
  EXPECT_EQ(search.Path()[1], -1);
  EXPECT_FALSE(search.Finished());
}

TEST_F(BacktourSearch, StepWithOneNearlyCutOffNeighbourGoesOn) {
  search.SetStartSquare(0);
  search.PrepareSearch();
  // Square 2 is a neighbour of 17 but not of 10: only 17 falls below two.
  for (int i = 0; i < 5; ++i) search.TakeSquare(2);
  ASSERT_LT(Degree(17), 2);
  ASSERT_GE(Degree(10), 2);
  search.SearchStep(1);
  EXPECT_GT(search.SearchCount(), 0);
  EXPECT_EQ(search.Neighbours(0), (Row{17, 10, E, E, E, E, E, E, E}));
}

TEST_F(BacktourSearch, TourFromSquareZeroWithoutBacktracking) {
  Search(0);
  const std::array<int, 64> tour = {0,  17, 2,  8,  25, 40, 57, 51, 61, 55, 38, 23, 6,  12, 22, 7,
                                    13, 3,  9,  24, 41, 56, 50, 60, 54, 39, 45, 62, 47, 30, 15, 5,
                                    11, 1,  16, 33, 48, 58, 52, 35, 18, 28, 34, 49, 32, 26, 43, 53,
                                    63, 46, 31, 37, 20, 14, 29, 19, 4,  21, 36, 42, 59, 44, 27, 10};
  for (std::size_t m = 0; m < 64; ++m) {
    EXPECT_EQ(search.Path()[m], tour[m]) << "move " << m;
    EXPECT_EQ(search.VisitIndex()[static_cast<std::size_t>(tour[m])], static_cast<int>(m));
  }
  EXPECT_EQ(search.SearchCount(), 63);
  EXPECT_TRUE(search.Finished());
  EXPECT_FALSE(search.Aborted());
}

// Checks that the path is a knight path from the start, -1 behind its end, that
// visitIndex describes the same path, and that every degree is its starting value
// less the neighbours on the path at moves 1 onwards.
void ExpectConsistentPath(const KnightSearch& search, int start, int length) {
  const auto& path = search.Path();
  const auto& visitIndex = search.VisitIndex();
  ASSERT_EQ(path[0], start);
  std::vector<int> moveOf(64, -1);
  for (int m = 0; m < 64; ++m) {
    const int s = path[static_cast<std::size_t>(m)];
    if (m >= length) {
      ASSERT_EQ(s, -1) << "move " << m;
      continue;
    }
    ASSERT_TRUE(s >= 0 && s < 64) << "move " << m;
    ASSERT_EQ(moveOf[static_cast<std::size_t>(s)], -1) << "square " << s << " twice";
    moveOf[static_cast<std::size_t>(s)] = m;
    if (m > 0) {
      ASSERT_TRUE(KnightApart(path[static_cast<std::size_t>(m - 1)], s)) << "move " << m;
    }
  }
  for (int s = 0; s < 64; ++s) {
    ASSERT_EQ(visitIndex[static_cast<std::size_t>(s)], moveOf[static_cast<std::size_t>(s)]) << "square " << s;
    int expected = s == start + 10 ? 9 : NEIGHBOUR_COUNTS[static_cast<std::size_t>(s)];
    for (int n = 0; n < 64; ++n)
      if (KnightApart(s, n) && moveOf[static_cast<std::size_t>(n)] >= 1) --expected;
    ASSERT_EQ(search.Degree()[static_cast<std::size_t>(s)], expected) << "degree of " << s;
  }
}

TEST_F(BacktourSearch, BacktrackCountOfEveryStartSquare) {
  constexpr int A = -1;  // aborted
  constexpr int L = -2;  // found after more than a thousand backtracks
  const std::array<int, 64> backtracks = {
      0,  0, 0, 0,   0,  0,  A, A,   //
      0,  0, 0, 0,   0,  A,  A, 5,   //
      0,  0, 0, 134, 4,  0,  4, 16,  //
      0,  8, 27, 0,  0,  14, A, 90,  //
      0,  0, 0, 0,   0,  0,  A, 99,  //
      0,  53, 2, 0,  0,  0,  A, 0,   //
      31, 0, 0, 19,  13, A,  L, 3,   //
      98, 1, 26, 0,  0,  26, 1, 98,
  };
  // Squares left off the path by the aborted searches.
  const std::map<int, int> leftOff = {{6, 7}, {7, 7}, {13, 6}, {14, 5}, {30, 4}, {38, 4}, {46, 3}, {53, 4}};
  for (int start = 0; start < 64; ++start) {
    SCOPED_TRACE(start);
    Search(start);
    EXPECT_TRUE(search.Finished());
    const int expected = backtracks[static_cast<std::size_t>(start)];
    if (expected == A) {
      EXPECT_TRUE(search.Aborted());
      const int left = leftOff.at(start);
      EXPECT_EQ(PathLength(), 64 - left);
      if (start == 7 || start == 13 || start == 14) {
        EXPECT_EQ(search.SearchCount(), KnightSearch::ABORT_COUNT);
      } else {
        EXPECT_GE(search.SearchCount(), KnightSearch::ABORT_COUNT + 2);
        EXPECT_LE(search.SearchCount(), KnightSearch::ABORT_COUNT + 7);
      }
      ExpectConsistentPath(search, start, 64 - left);
      continue;
    }
    EXPECT_FALSE(search.Aborted());
    if (expected == L) {
      EXPECT_GT(search.SearchCount() - 63, 1000);
      EXPECT_LT(search.SearchCount(), KnightSearch::ABORT_COUNT);
    } else {
      EXPECT_EQ(search.SearchCount() - 63, expected);
    }
    ExpectConsistentPath(search, start, 64);
    EXPECT_TRUE(KnightApart(search.Path()[63], start)) << "tour not closed";
  }
}

TEST_F(BacktourSearch, EachSearchIsIndependentOfTheOneBefore) {
  Search(0);
  const KnightSearch::SquareTable fresh = search.Path();
  Search(7);
  ASSERT_TRUE(search.Aborted());
  Search(0);
  EXPECT_EQ(search.Path(), fresh);
  EXPECT_EQ(search.SearchCount(), 63);
  EXPECT_FALSE(search.Aborted());
}

}  // namespace
}  // namespace backtour
