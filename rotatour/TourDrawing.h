#pragma once
// Draws the board of the tour search as small square outlines and the path
// over it, segment by segment, with a pause after each segment so that the
// user can follow the knight.

#include <cstdint>
#include <string>

#include "Graphics.h"
#include "rotatour/KnightSearch.h"

namespace rotatour {

class TourDrawing {
 public:
  TourDrawing(const KnightSearch& searchState, platform::GraphicsScreen& screen)
      : search(searchState), graphics(screen) {}

  // Sets pitch, the distance between square centres, so the board fits 450 by 400 pixels.
  void ComputePitch();
  // Draws the outline of the square with centre (x, y) and half-size h.
  void DrawSquareOutline(int x, int y, int h);
  // Draws the outlines of all squares, column by column.
  void DrawBoard();
  // Draws the path as far as it goes, pausing by slowness after each segment.
  void DrawTour(std::int16_t slowness);

  // Returns what a picture of the path shows, for the screens that keep
  // pictures as files: the board, the squares in order as DrawTour draws
  // them, and the centres of the first and the last; the figures are left to the caller.
  platform::PictureSubject TourSubject(const std::string& shows) const;

  std::int16_t Pitch() const { return pitch; }

 private:
  // Returns the x of the centre of a square.
  int CentreX(std::int16_t square) const;
  // Returns the y of the centre of a square.
  int CentreY(std::int16_t square) const;
  // Draws the four lines from around the centre of square from to the centre of square to.
  void DrawSegment(std::int16_t from, std::int16_t to);
  // Waits 20 times slowness plus one pause units; not at all for a negative slowness.
  void PauseAfterSegment(std::int16_t slowness);

  static constexpr int MARGIN = 10;
  static constexpr int OUTLINE_HALF_SIZE = 4;

  const KnightSearch& search;
  platform::GraphicsScreen& graphics;
  std::int16_t pitch = 0;
};

}  // namespace rotatour
