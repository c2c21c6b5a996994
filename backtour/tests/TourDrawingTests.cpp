// The drawing of the board and the tour, seen through the recording screen.

#include <gtest/gtest.h>

#include <vector>

#include "Graphics.h"
#include "backtour/KnightSearch.h"
#include "backtour/TourDrawing.h"

namespace backtour {
namespace {

using platform::GraphicsOp;
using platform::LineSegment;

class BacktourDrawing : public ::testing::Test {
 protected:
  BacktourDrawing() { graphics.EnterGraphics(); }
  void Search(int start) {
    search.SetStartSquare(static_cast<std::int16_t>(start));
    search.PrepareSearch();
    search.SearchStep(1);
  }
  // Returns the operations after entering graphics mode.
  std::vector<GraphicsOp> Drawn() const {
    return {graphics.Operations().begin() + 1, graphics.Operations().end()};
  }

  KnightSearch search;
  platform::RecordingGraphics graphics;
  TourDrawing drawing{graphics, search};
};

TEST_F(BacktourDrawing, BoardIsSixtyFourOutlinesColumnByColumn) {
  drawing.DrawBoard();
  const std::vector<GraphicsOp> ops = Drawn();
  ASSERT_EQ(ops.size(), 64u * 5);
  EXPECT_EQ(graphics.Lines().size(), 256u);
  // Square 0, centre (150, 8).
  EXPECT_EQ(ops[0].kind, GraphicsOp::Kind::MoveTo);
  EXPECT_EQ(ops[0].x1, 147);
  EXPECT_EQ(ops[0].y1, 5);
  const std::vector<LineSegment> lines = graphics.Lines();
  EXPECT_EQ(lines[0], (LineSegment{147, 5, 153, 5}));
  EXPECT_EQ(lines[1], (LineSegment{153, 5, 153, 11}));
  EXPECT_EQ(lines[2], (LineSegment{153, 11, 147, 11}));
  EXPECT_EQ(lines[3], (LineSegment{147, 11, 147, 5}));
  // The second outline is square 8, one row down; the ninth is square 1.
  EXPECT_EQ(ops[5].x1, 147);
  EXPECT_EQ(ops[5].y1, 39);
  EXPECT_EQ(ops[40].x1, 181);
  EXPECT_EQ(ops[40].y1, 5);
  // The last is square 63, centre (388, 246).
  EXPECT_EQ(ops[315].x1, 385);
  EXPECT_EQ(ops[315].y1, 243);
  EXPECT_EQ(lines[255], (LineSegment{385, 249, 385, 243}));
}

TEST_F(BacktourDrawing, TourIsFourLinesForEachMove) {
  Search(0);
  drawing.DrawTour(0);
  const std::vector<LineSegment> lines = graphics.Lines();
  ASSERT_EQ(lines.size(), 252u);
  // Move 0 goes from square 0 to square 17, centre (184, 76).
  EXPECT_EQ(lines[0], (LineSegment{151, 8, 184, 76}));
  EXPECT_EQ(lines[1], (LineSegment{184, 76, 150, 9}));
  EXPECT_EQ(lines[2], (LineSegment{149, 8, 184, 76}));
  EXPECT_EQ(lines[3], (LineSegment{184, 76, 150, 7}));
  // The last move ends on square 10, centre (218, 42), coming from 27, centre (252, 110).
  EXPECT_EQ(lines[248], (LineSegment{253, 110, 218, 42}));
  EXPECT_EQ(lines[251], (LineSegment{218, 42, 252, 109}));
  EXPECT_TRUE(graphics.Pauses().empty());
}

TEST_F(BacktourDrawing, AbortedPathIsDrawnAsFarAsItGoes) {
  Search(7);  // leaves 7 squares off the path: 57 squares, 56 moves
  drawing.DrawTour(1);
  const std::vector<LineSegment> lines = graphics.Lines();
  ASSERT_EQ(lines.size(), 56u * 4);
  for (std::size_t k = 0; k < 56; ++k) {
    const int to = search.Path()[k + 1];
    EXPECT_EQ(lines[4 * k].x2, 150 + to % 8 * 34) << k;
    EXPECT_EQ(lines[4 * k].y2, 8 + to / 8 * 34) << k;
  }
  EXPECT_EQ(graphics.Pauses().size(), 56u);
}

TEST_F(BacktourDrawing, PathOfTheStartSquareAloneDrawsNothing) {
  search.SetStartSquare(0);
  search.PrepareSearch();
  drawing.DrawTour(5);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(BacktourDrawing, PauseAfterEachMoveGrowsWithTheSlowDown) {
  Search(0);
  struct Case {
    std::int16_t slowDown;
    std::size_t pauses;
    std::int64_t units;
  };
  const Case cases[] = {{0, 0, 0}, {-3, 0, 0}, {-327, 0, 0}, {1, 63, 100}, {5, 63, 500}, {32767, 63, 3276700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slowDown);
    graphics.Clear();
    drawing.DrawTour(c.slowDown);
    const std::vector<std::int64_t> pauses = graphics.Pauses();
    ASSERT_EQ(pauses.size(), c.pauses);
    for (std::int64_t units : pauses) EXPECT_EQ(units, c.units);
    // Each pause follows the four lines of its move.
    if (c.pauses == 0) continue;
    const std::vector<GraphicsOp>& ops = graphics.Operations();
    ASSERT_EQ(ops.size(), 63u * 7);
    for (std::size_t k = 0; k < 63; ++k) EXPECT_EQ(ops[7 * k + 6].kind, GraphicsOp::Kind::Pause) << k;
  }
}

}  // namespace
}  // namespace backtour
