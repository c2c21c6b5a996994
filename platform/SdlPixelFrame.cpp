#include "SdlPixelFrame.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

void SdlPixelFrame::Clear() { std::fill(pixels_.begin(), pixels_.end(), BLACK); }

void SdlPixelFrame::Set(int x, int y) {
  if (x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT) pixels_[Index(x, y)] = WHITE;
}

void SdlPixelFrame::DrawLine(const LineSegment& line) {
  int x = line.x1, y = line.y1;
  const int dx = std::abs(line.x2 - line.x1), stepX = line.x1 < line.x2 ? 1 : -1;
  const int dy = -std::abs(line.y2 - line.y1), stepY = line.y1 < line.y2 ? 1 : -1;
  // The error term tells which of the steps along x, along y or both keeps
  // the next pixel nearest to the exact line.
  int error = dx + dy;
  for (;;) {
    Set(x, y);
    if (x == line.x2 && y == line.y2) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

}  // namespace platform
