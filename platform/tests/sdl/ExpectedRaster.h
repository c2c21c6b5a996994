#pragma once
// The pixels a one-pixel line sets, worked out independently of the adapter:
// along the line's longer axis every step sets one pixel, and its place on
// the shorter axis is the exact line's, rounded to the nearest pixel, a half
// rounded away from the start.

#include <cstdlib>
#include <vector>

#include "Graphics.h"

namespace testing_support {

constexpr int FRAME_WIDTH = platform::GraphicsScreen::WIDTH;
constexpr int FRAME_HEIGHT = platform::GraphicsScreen::HEIGHT;

// Returns the pixels of the line, from its start to its end.
inline std::vector<std::pair<int, int>> LinePixels(const platform::LineSegment& line) {
  const int dx = line.x2 - line.x1, dy = line.y2 - line.y1;
  const int ax = std::abs(dx), ay = std::abs(dy);
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int steps = ax > ay ? ax : ay;
  std::vector<std::pair<int, int>> pixels;
  for (int t = 0; t <= steps; ++t) {
    if (ax >= ay) {
      const int minor = ax == 0 ? 0 : (2 * t * ay + ax) / (2 * ax);
      pixels.emplace_back(line.x1 + sx * t, line.y1 + sy * minor);
    } else {
      const int minor = (2 * t * ax + ay) / (2 * ay);
      pixels.emplace_back(line.x1 + sx * minor, line.y1 + sy * t);
    }
  }
  return pixels;
}

// Returns, for every pixel of the 640 by 480 screen row by row, whether one of the lines sets it.
inline std::vector<bool> ExpectedPixels(const std::vector<platform::LineSegment>& lines) {
  std::vector<bool> set(static_cast<std::size_t>(FRAME_WIDTH) * FRAME_HEIGHT, false);
  for (const platform::LineSegment& line : lines)
    for (const auto& [x, y] : LinePixels(line))
      if (x >= 0 && x < FRAME_WIDTH && y >= 0 && y < FRAME_HEIGHT)
        set[static_cast<std::size_t>(y) * FRAME_WIDTH + x] = true;
  return set;
}

}  // namespace testing_support
