#include "TourDrawing.h"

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

void TourDrawing::DrawTour(std::int16_t slowDown) {
  pitch = PITCH;
  const KnightSearch::SquareTable& path = search_.Path();
  for (std::size_t k = 0; k < KnightSearch::LAST_MOVE; ++k) {
    if (path[k + 1] == KnightSearch::NOT_ON_PATH) return;
    DrawMove(path[k], path[k + 1]);
    PauseAfterMove(slowDown);
  }
}

}  // namespace backtour
