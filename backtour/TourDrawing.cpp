/*
 * Turns square numbers into pixel centres and draws through the graphics screen, reading the path
 * straight from the search it refers to. The board and the moves share one pitch, so the lines
 * meet the outlines. The path must hold a start square, so PrepareSearch has to have run before a
 * tour is drawn or described.
 */
#include "backtour/TourDrawing.h"

namespace backtour {

void TourDrawing::DrawSquareOutline(int x, int y, int h) {
  graphics_.MoveTo(x - h, y - h);
  graphics_.LineTo(x + h, y - h);
  graphics_.LineTo(x + h, y + h);
  graphics_.LineTo(x - h, y + h);
  graphics_.LineTo(x - h, y - h);
}

void TourDrawing::DrawBoard() {
  pitch = PITCH;
  for (int i = 0; i < KnightSearch::BOARD_WIDTH; ++i) {
    for (int j = 0; j < KnightSearch::BOARD_WIDTH; ++j)
      DrawSquareOutline(LEFT_CENTRE + i * pitch, TOP_CENTRE + j * pitch, OUTLINE_HALF_SIZE);
  }
}

void TourDrawing::DrawMove(int from, int to) {
  const int x1 = CentreX(from), y1 = CentreY(from);
  const int x2 = CentreX(to), y2 = CentreY(to);
  // A move from 0 to 17 runs from (150, 8) to (184, 76): two lines start or end beside the near
  // centre and two above or below it, and all meet at the far one, so the wedge narrows in the
  // direction of the move.
  graphics_.MoveTo(x1 + 1, y1);
  graphics_.LineTo(x2, y2);
  graphics_.LineTo(x1, y1 + 1);
  graphics_.MoveTo(x1 - 1, y1);
  graphics_.LineTo(x2, y2);
  graphics_.LineTo(x1, y1 - 1);
}

void TourDrawing::PauseAfterMove(std::int16_t slowDown) {
  // Worked out in 64 bits, so that no slow-down overflows.
  const std::int64_t units = PAUSE_PER_SLOW_DOWN * slowDown;
  if (units >= 1) graphics_.Pause(units);
}

platform::PictureSubject TourDrawing::TourSubject(const std::string& shows) const {
  platform::PictureSubject subject;
  subject.shows = shows;
  subject.cellName = "squares";
  subject.rows = subject.columns = KnightSearch::BOARD_WIDTH;
  const KnightSearch::SquareTable& path = search_.Path();
  // Move 0 is added untested, so front() and back() below have an element.
  subject.cells.push_back(path[0]);
  for (std::size_t k = 1; k <= KnightSearch::LAST_MOVE && path[k] != KnightSearch::NOT_ON_PATH; ++k)
    subject.cells.push_back(path[k]);
  subject.startX = CentreX(subject.cells.front());
  subject.startY = CentreY(subject.cells.front());
  subject.endX = CentreX(subject.cells.back());
  subject.endY = CentreY(subject.cells.back());
  return subject;
}

void TourDrawing::DrawTour(std::int16_t slowDown) {
  pitch = PITCH;
  const KnightSearch::SquareTable& path = search_.Path();
  for (std::size_t k = 0; k < KnightSearch::LAST_MOVE; ++k) {
    // A whole tour gives 63 moves; no line is drawn from the last square back to the first.
    if (path[k + 1] == KnightSearch::NOT_ON_PATH) return;
    DrawMove(path[k], path[k + 1]);
    PauseAfterMove(slowDown);
  }
}

}  // namespace backtour
