/*
 * Checks the drawing functions through a recording screen, comparing the line segments it
 * collected with coordinates worked out by hand. The cases cover the order of the squares and of
 * their edges, the direction of a path's strokes and the path without steps.
 */
#include "GridDrawing.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::LineSegment;

TEST(CommonGridDrawing, GridIsOutlinedColumnByColumn) {
  platform::RecordingGraphics graphics;
  graphics.EnterGraphics();
  common::DrawGrid(graphics);
  const std::vector<LineSegment> lines = graphics.Lines();
  ASSERT_EQ(lines.size(), 121u * 4);
  // Node 0 first: top, right, bottom, left edge of the square around (100, 6).
  const std::vector<LineSegment> first(lines.begin(), lines.begin() + 4);
  EXPECT_EQ(first, (std::vector<LineSegment>{{97, 3, 103, 3}, {103, 3, 103, 9}, {103, 9, 97, 9}, {97, 9, 97, 3}}));
  // The second square is node 11, below node 0; the last is node 120 at (360, 266).
  EXPECT_EQ(lines[4], (LineSegment{97, 29, 103, 29}));
  // Each square gives 4 lines, so node 120 starts at index 4 * 120 = 480.
  EXPECT_EQ(lines[480], (LineSegment{357, 263, 363, 263}));
  EXPECT_EQ(lines[483], (LineSegment{357, 269, 357, 263}));
}

TEST(CommonGridDrawing, PathOfLStepsGivesLSegmentsFromEarlierToLater) {
  // The -1 lies at entry 5, past the last node of a 4-step path, so reading it would add a wrong
  // segment.
  const std::int16_t path[] = {0, 1, 12, 23, 22, -1};
  platform::RecordingGraphics graphics;
  graphics.EnterGraphics();
  common::DrawPath(graphics, path, 4);
  const std::vector<LineSegment> lines = graphics.Lines();
  EXPECT_EQ(lines, (std::vector<LineSegment>{{100, 6, 126, 6}, {126, 6, 126, 32}, {126, 32, 126, 58}, {126, 58, 100, 58}}));
  for (const LineSegment& l : lines) EXPECT_EQ(std::abs(l.x2 - l.x1) + std::abs(l.y2 - l.y1), 26);
}

TEST(CommonGridDrawing, EmptyPathDrawsNothing) {
  const std::int16_t path[] = {0, -1};
  platform::RecordingGraphics graphics;
  graphics.EnterGraphics();
  common::DrawPath(graphics, path, 0);
  EXPECT_TRUE(graphics.Lines().empty());
}

}  // namespace
