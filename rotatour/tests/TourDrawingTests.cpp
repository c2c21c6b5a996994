/*
 * Checks the lines and pauses that TourDrawing sends to a recording screen against coordinates
 * worked out by hand or from the path. The fixture joins one search, one recorder and the drawing
 * that works on both. A typical test sets a board with UseBoard, fills the path by PlacePath or
 * FindTour, draws, and then reads the recorder. Endpoints are compared exactly, so the order and
 * direction of the lines count. Centres lie at 10 plus the column or row times the pitch.
 */
#include "rotatour/TourDrawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "Graphics.h"
#include "rotatour/KnightSearch.h"
#include "TourChecks.h"

namespace {

using platform::GraphicsOp;
using platform::LineSegment;
using platform::RecordingGraphics;
using rotatour::KnightSearch;
using rotatour::TourDrawing;

// A search, a recording screen in graphics mode, and the drawing over them.
class RotatourDrawing : public testing::Test {
 protected:
  void UseBoard(std::int16_t rows, std::int16_t rowLength) {
    ASSERT_TRUE(search.SetBoard(rows, rowLength));
    search.StartRun();
  }
  void SetUp() override {
    graphics.EnterGraphics();
    // Empties the record, so that it holds only what a test draws and not the entry into graphics
    // mode; comparisons of whole lists depend on this.
    graphics.Clear();
  }
  // The four lines of the outline with centre (x, y) and half-size 4, as drawn.
  static std::vector<LineSegment> Outline(int x, int y) {
    return {{x + 4, y + 4, x + 4, y - 4}, {x - 4, y - 4, x - 4, y + 4}, {x - 4, y - 4, x + 4, y - 4}, {x + 4, y + 4, x - 4, y + 4}};
  }

  KnightSearch search{[] { return std::uint64_t{5}; }};
  RecordingGraphics graphics;
  // Must stay below the search and the recorder, since members are initialised in order of
  // declaration and the drawing is built from both.
  TourDrawing drawing{search, graphics};
};

TEST_F(RotatourDrawing, PitchIsTheSmallerShareOfHeightAndWidth) {
  struct Case {
    std::int16_t rows, rowLength, pitch;
  };
  // The pitch is the lesser of 400 div rows and 450 div row length: 5 by 6 gives 80 and 75, so 75,
  // while 6 by 5 gives 66 and 90, so 66.
  for (const Case c : {Case{8, 8, 50}, Case{5, 6, 75}, Case{10, 10, 40}, Case{20, 25, 18}, Case{3, 167, 2},
                       Case{167, 3, 2}, Case{6, 5, 66}}) {
    ASSERT_TRUE(search.SetBoard(c.rows, c.rowLength));
    drawing.ComputePitch();
    EXPECT_EQ(drawing.Pitch(), c.pitch) << c.rows << " by " << c.rowLength;
  }
}

TEST_F(RotatourDrawing, SquareOutlineIsRightLeftTopBottom) {
  drawing.DrawSquareOutline(10, 10, 4);
  EXPECT_EQ(graphics.Lines(),
            (std::vector<LineSegment>{{14, 14, 14, 6}, {6, 6, 6, 14}, {6, 6, 14, 6}, {14, 14, 6, 14}}));
}

TEST_F(RotatourDrawing, BoardIsDrawnColumnByColumn) {
  // 5 rows of 6 squares, pitch 75: outline k has column k div 5 and row k mod 5.
  UseBoard(5, 6);
  drawing.DrawBoard();
  std::vector<LineSegment> expected;
  // Outline 7, for instance, lies in column 1 and row 2, with its centre at (85, 160).
  for (int k = 0; k < 30; ++k)
    for (const LineSegment& line : Outline(10 + k / 5 * 75, 10 + k % 5 * 75)) expected.push_back(line);
  EXPECT_EQ(graphics.Lines(), expected);
}

TEST_F(RotatourDrawing, EightByEightBoardRunsFromTenToThreeHundredSixty) {
  UseBoard(8, 8);
  drawing.DrawBoard();
  const std::vector<LineSegment> lines = graphics.Lines();
  ASSERT_EQ(lines.size(), 256u);
  EXPECT_EQ(std::vector<LineSegment>(lines.begin(), lines.begin() + 4), Outline(10, 10));
  EXPECT_EQ(std::vector<LineSegment>(lines.begin() + 4, lines.begin() + 8), Outline(10, 60));
  EXPECT_EQ(std::vector<LineSegment>(lines.end() - 4, lines.end()), Outline(360, 360));
}

TEST_F(RotatourDrawing, SegmentIsFourLinesFromAroundItsStartToItsEnd) {
  // On 8 by 8 (pitch 50) square 4 has its centre at (210, 10), square 10 at (110, 60).
  UseBoard(8, 8);
  const std::vector<std::int16_t> path{4, 10, 27, 17, 0};
  search.PlacePath(path);
  // DrawBoard has not run here, so this also shows that DrawTour has the right pitch without it.
  drawing.DrawTour(0);
  const std::vector<LineSegment> lines = graphics.Lines();
  ASSERT_EQ(lines.size(), 16u) << "four segments, the drawing stops at the -1 behind the end";
  EXPECT_EQ(std::vector<LineSegment>(lines.begin(), lines.begin() + 4),
            (std::vector<LineSegment>{{211, 10, 110, 60}, {210, 11, 110, 60}, {209, 10, 110, 60}, {210, 9, 110, 60}}));
  // The last segment joins 17 at (60, 110) and 0 at (10, 10).
  EXPECT_EQ(std::vector<LineSegment>(lines.end() - 4, lines.end()),
            (std::vector<LineSegment>{{61, 110, 10, 10}, {60, 111, 10, 10}, {59, 110, 10, 10}, {60, 109, 10, 10}}));
}

TEST_F(RotatourDrawing, ClosedTourOfSixBySixIsItsThirtyFiveSegments) {
  UseBoard(6, 6);
  search.FindTour();
  // A failed ASSERT inside the helper returns only from the helper; the wrapper ends this test
  // too, before the path is used for drawing.
  ASSERT_NO_FATAL_FAILURE(rotatour_testing::ExpectClosedTour(search));
  drawing.DrawBoard();
  drawing.DrawTour(0);
  const std::vector<LineSegment> lines = graphics.Lines();
  // 36 outlines and 35 segments of 4 lines each. The closing move from the last square back to the
  // first is not drawn.
  ASSERT_EQ(lines.size(), 144u + 140u);
  const int pitch = 66;  // 400 div 6 is below 450 div 6
  for (int k = 0; k < 35; ++k) {
    const int x1 = 10 + search.Path(k) % 6 * pitch, y1 = 10 + search.Path(k) / 6 * pitch;
    const int x2 = 10 + search.Path(k + 1) % 6 * pitch, y2 = 10 + search.Path(k + 1) / 6 * pitch;
    const auto at = lines.begin() + 144 + 4 * k;
    EXPECT_EQ(std::vector<LineSegment>(at, at + 4),
              (std::vector<LineSegment>{{x1 + 1, y1, x2, y2}, {x1, y1 + 1, x2, y2}, {x1 - 1, y1, x2, y2}, {x1, y1 - 1, x2, y2}}))
        << "segment " << k;
  }
}

TEST_F(RotatourDrawing, PauseAfterEverySegmentGrowsWithSlowness) {
  struct Case {
    std::int16_t slowness;
    std::int64_t units;  // after each segment; 0 for no pause
  };
  UseBoard(8, 8);
  const std::vector<std::int16_t> path{4, 10, 27, 17, 0};
  search.PlacePath(path);
  // The length is 20 * slowness + 1, and there is no pause when that falls below 1: slowness -1
  // gives -19. At the upper end 32767 gives 655341, which does not fit in the sixteen bits of the
  // slowness itself.
  for (const Case c : {Case{0, 1}, Case{-1, 0}, Case{5, 101}, Case{1, 21}, Case{32767, 655341}, Case{-32768, 0}}) {
    graphics.Clear();
    drawing.DrawTour(c.slowness);
    const std::vector<std::int64_t> expected(c.units > 0 ? 4u : 0u, c.units);
    EXPECT_EQ(graphics.Pauses(), expected) << "slowness " << c.slowness;
  }
}

TEST_F(RotatourDrawing, EachPauseFollowsItsSegment) {
  UseBoard(8, 8);
  const std::vector<std::int16_t> path{4, 10, 27};
  search.PlacePath(path);
  drawing.DrawTour(2);
  std::vector<GraphicsOp::Kind> kinds;
  for (const GraphicsOp& op : graphics.Operations()) kinds.push_back(op.kind);
  using K = GraphicsOp::Kind;
  EXPECT_EQ(kinds, (std::vector<K>{K::Line, K::Line, K::Line, K::Line, K::Pause, K::Line, K::Line, K::Line, K::Line, K::Pause}));
}

}  // namespace
