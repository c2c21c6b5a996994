#include "SdlPixelFrame.h"

#include <gtest/gtest.h>

#include "ExpectedRaster.h"

namespace {

using platform::LineSegment;
using platform::SdlPixelFrame;

// Returns how many pixels of the frame differ from the expected ones, in the given box.
int Mismatches(const SdlPixelFrame& frame, const std::vector<bool>& expected, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = std::max(0, y0); y <= std::min(y1, SdlPixelFrame::HEIGHT - 1); ++y)
    for (int x = std::max(0, x0); x <= std::min(x1, SdlPixelFrame::WIDTH - 1); ++x) {
      const bool white = frame.Pixel(x, y) == SdlPixelFrame::WHITE;
      const bool black = frame.Pixel(x, y) == SdlPixelFrame::BLACK;
      const bool want = expected[static_cast<std::size_t>(y) * SdlPixelFrame::WIDTH + x];
      if (want ? !white : !black) ++count;
    }
  return count;
}

TEST(PlatformSdlFrame, LinesInEveryDirectionSetTheNearestPixels) {
  // Every line from one pixel to each pixel around it up to 12 away, both ways.
  SdlPixelFrame frame;
  const int cx = 100, cy = 100;
  for (int ex = cx - 12; ex <= cx + 12; ++ex)
    for (int ey = cy - 12; ey <= cy + 12; ++ey)
      for (const LineSegment line : {LineSegment{cx, cy, ex, ey}, LineSegment{ex, ey, cx, cy}}) {
        frame.Clear();
        frame.DrawLine(line);
        const auto expected = testing_support::ExpectedPixels({line});
        ASSERT_EQ(Mismatches(frame, expected, cx - 14, cy - 14, cx + 14, cy + 14), 0)
            << "line " << line.x1 << "," << line.y1 << " to " << line.x2 << "," << line.y2;
      }
}

TEST(PlatformSdlFrame, LinesReachingOutOfTheFrameKeepTheirPixelsInside) {
  SdlPixelFrame frame;
  const std::vector<LineSegment> lines = {{-10, -5, 20, 10}, {630, 470, 700, 500}, {-50, 240, 700, 241}};
  for (const LineSegment& line : lines) frame.DrawLine(line);
  frame.DrawLine({-30, -30, -1, -1});  // wholly outside: nothing
  EXPECT_EQ(Mismatches(frame, testing_support::ExpectedPixels(lines), 0, 0, 639, 479), 0);
  EXPECT_EQ(frame.Pixel(0, 0), SdlPixelFrame::WHITE);    // the first line passes through the corner
  EXPECT_EQ(frame.Pixel(639, 474), SdlPixelFrame::WHITE);  // the second leaves at x 639: 470 + 9 * 30 / 70 rounded
  frame.Clear();
  EXPECT_EQ(Mismatches(frame, testing_support::ExpectedPixels({}), 0, 0, 639, 479), 0);
}

}  // namespace
