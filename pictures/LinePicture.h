#pragma once
// A picture of the graphics screen as a file: the lines the screen was given,
// drawn on white at one pixel (or a whole factor of pixels) a screen pixel,
// with the path in a colour of its own and its start and end marked, so that
// it reads on paper, in colour and in black and white.

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "Graphics.h"

namespace pictures {

struct Rgb {
  std::uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb PAPER_COLOUR{255, 255, 255};
inline constexpr Rgb BOARD_COLOUR{110, 110, 110};  // the grid's nodes or the board's squares
inline constexpr Rgb PATH_COLOUR{31, 78, 200};
inline constexpr Rgb START_COLOUR{20, 140, 60};    // a disc on the path's first node
inline constexpr Rgb END_COLOUR{200, 30, 30};      // a square on its last
inline constexpr int MARK_HALF_SIZE = 5;           // in screen pixels

struct ScreenPoint {
  int x, y;
};

struct LinePicture {
  std::vector<platform::LineSegment> board;  // drawn before the path
  std::vector<platform::LineSegment> path;
  std::optional<ScreenPoint> start, end;
};

// Returns the width and the height of a picture file in pixels at the given scale.
constexpr int PictureWidth(int scale) { return platform::GraphicsScreen::WIDTH * scale; }
constexpr int PictureHeight(int scale) { return platform::GraphicsScreen::HEIGHT * scale; }

// Draws the picture at scale pixels a screen pixel: each line covers the
// pixels its screen line covers, without smoothing, the path's lines in the
// path's colour, then the start and end marks.
void DrawLinePicture(cairo_t* context, const LinePicture& picture, int scale);

}  // namespace pictures
