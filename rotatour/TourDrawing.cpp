/*
 * Turns the board and path held by the search into lines on the graphics screen. ComputePitch sets
 * the distance on which CentreX and CentreY depend, so it has to run before a centre is asked for.
 * DrawBoard and DrawTour do that themselves, while TourSubject uses the pitch left by an earlier
 * call.
 */
#include "rotatour/TourDrawing.h"

namespace rotatour {

void TourDrawing::ComputePitch() {
  // The smaller quotient wins: 8 by 8 gives 50 from the rows and 56 from the columns, so 50; 3
  // rows of 167 give 133 and 2, so 2.
  pitch = static_cast<std::int16_t>(400 / search.Rows());
  if (450 / search.RowLength() < pitch) pitch = static_cast<std::int16_t>(450 / search.RowLength());
}

void TourDrawing::DrawSquareOutline(int x, int y, int h) {
  graphics.Line(x + h, y + h, x + h, y - h);
  graphics.Line(x - h, y - h, x - h, y + h);
  graphics.Line(x - h, y - h, x + h, y - h);
  graphics.Line(x + h, y + h, x - h, y + h);
}

void TourDrawing::DrawBoard() {
  ComputePitch();
  for (int i = 0; i < search.RowLength(); ++i)
    for (int j = 0; j < search.Rows(); ++j)
      DrawSquareOutline(MARGIN + i * pitch, MARGIN + j * pitch, OUTLINE_HALF_SIZE);
}

// With pitch 50 on an 8 by 8 board, square 10 is column 2 of row 1, so its centre is (110, 60).
int TourDrawing::CentreX(std::int16_t square) const { return MARGIN + square % search.RowLength() * pitch; }

int TourDrawing::CentreY(std::int16_t square) const { return MARGIN + square / search.RowLength() * pitch; }

void TourDrawing::DrawSegment(std::int16_t from, std::int16_t to) {
  const int x1 = CentreX(from), y1 = CentreY(from);
  const int x2 = CentreX(to), y2 = CentreY(to);
  graphics.Line(x1 + 1, y1, x2, y2);
  graphics.Line(x1, y1 + 1, x2, y2);
  graphics.Line(x1 - 1, y1, x2, y2);
  graphics.Line(x1, y1 - 1, x2, y2);
}

void TourDrawing::PauseAfterSegment(std::int16_t slowness) {
  // 32 bits hold 20 times any 16-bit slowness.
  const std::int32_t count = 20 * static_cast<std::int32_t>(slowness);
  // Slowness 0 still pauses for one unit, and 32767 gives 655341.
  if (count >= 0) graphics.Pause(static_cast<std::int64_t>(count) + 1);
}

platform::PictureSubject TourDrawing::TourSubject(const std::string& shows) const {
  platform::PictureSubject subject;
  subject.shows = shows;
  subject.cellName = "squares";
  subject.rows = search.Rows();
  subject.columns = search.RowLength();
  const int squares = search.Rows() * search.RowLength();
  subject.cells.push_back(search.Path(0));
  // The bound is tested before the entry is read, since a full board has no -1 to stop at.
  for (int k = 1; k < squares && search.Path(k) != -1; ++k) subject.cells.push_back(search.Path(k));
  const auto first = static_cast<std::int16_t>(subject.cells.front());
  const auto last = static_cast<std::int16_t>(subject.cells.back());
  subject.startX = CentreX(first);
  subject.startY = CentreY(first);
  subject.endX = CentreX(last);
  subject.endY = CentreY(last);
  return subject;
}

void TourDrawing::DrawTour(std::int16_t slowness) {
  ComputePitch();
  const int squares = search.Rows() * search.RowLength();
  int k = 0;
  // The first segment is drawn unchecked, so the path must hold at least two squares.
  do {
    DrawSegment(search.Path(k), search.Path(k + 1));
    PauseAfterSegment(slowness);
    ++k;
  } while (k <= squares - 2 && search.Path(k + 1) != -1);
}

}  // namespace rotatour
