#pragma once
// Draws the board as 64 small square outlines and the path that the search
// left, move by move, with a pause after each move so that the knight can be
// followed.

#include <cstdint>
#include <string>

#include "Graphics.h"
#include "backtour/KnightSearch.h"

namespace backtour {

class TourDrawing {
 public:
  static constexpr std::int16_t PITCH = 34;
  static constexpr int LEFT_CENTRE = 150;  // x of the centres of column 0
  static constexpr int TOP_CENTRE = 8;     // y of the centres of row 0
  static constexpr int OUTLINE_HALF_SIZE = 3;
  // Pause units after each move for every unit of slow-down.
  static constexpr std::int64_t PAUSE_PER_SLOW_DOWN = 100;

  TourDrawing(platform::GraphicsScreen& graphics, const KnightSearch& search) : graphics_(graphics), search_(search) {}

  // Draws the outline of the square with centre (x, y) and half-size h, ending at its top-left corner.
  void DrawSquareOutline(int x, int y, int h);
  // Draws the outlines of all 64 squares, column by column, each from top to bottom.
  void DrawBoard();
  // Draws the search's path from move 0 as far as it goes, pausing after each move by the slow-down.
  void DrawTour(std::int16_t slowDown);
  // Returns what a picture of the path shows, for the screens that keep
  // pictures as files: the board, the squares from move 0 as far as the path
  // goes, and the centres of the first and the last; the figures are left to the caller.
  platform::PictureSubject TourSubject(const std::string& shows) const;

 private:
  // Returns the x of the centre of square s.
  int CentreX(int s) const { return LEFT_CENTRE + s % KnightSearch::BOARD_WIDTH * pitch; }
  // Returns the y of the centre of square s.
  int CentreY(int s) const { return TOP_CENTRE + s / KnightSearch::BOARD_WIDTH * pitch; }
  // Draws one move as four lines from the pixels around the near centre to the far one.
  void DrawMove(int from, int to);
  // Waits 100 units for every unit of slow-down; not at all for a slow-down of 0 or less.
  void PauseAfterMove(std::int16_t slowDown);

  platform::GraphicsScreen& graphics_;
  const KnightSearch& search_;
  std::int16_t pitch = PITCH;
};

}  // namespace backtour
