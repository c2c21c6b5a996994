#pragma once
// The pixels that the graphics window shows: 640 by 480, black until a line
// sets some of them white. Lines are rasterised one pixel wide with the
// integer error of the standard line algorithm, both end points included;
// where the exact line passes half-way between two pixels, the pixel on the
// side of the end point is taken. Pixels outside the frame are left out.

#include <cstdint>
#include <vector>

#include "Graphics.h"

namespace platform {

class SdlPixelFrame {
 public:
  static constexpr int WIDTH = GraphicsScreen::WIDTH;
  static constexpr int HEIGHT = GraphicsScreen::HEIGHT;
  // Pixel values, 32-bit ARGB.
  static constexpr std::uint32_t BLACK = 0xFF000000u;
  static constexpr std::uint32_t WHITE = 0xFFFFFFFFu;

  SdlPixelFrame() : pixels_(static_cast<std::size_t>(WIDTH) * HEIGHT, BLACK) {}

  // Makes every pixel black.
  void Clear();
  // Sets the pixels of the line white.
  void DrawLine(const LineSegment& line);

  // Returns the pixel at (x, y), which must lie in the frame.
  std::uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  // Returns the pixels row by row, WIDTH to a row.
  const std::uint32_t* Data() const { return pixels_.data(); }
  static constexpr int PITCH_BYTES = WIDTH * 4;

 private:
  static std::size_t Index(int x, int y) { return static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x); }
  // Sets one pixel white when it lies in the frame.
  void Set(int x, int y);

  std::vector<std::uint32_t> pixels_;
};

}  // namespace platform
