/*
 * Runs the dialogue on a console and a graphics screen that the caller owns. RunSearch sets the
 * start square, prepares the tables and starts the recursion at move 1, in that order. The report,
 * the drawing and the table then all read what search_ holds, which stays as the search left it
 * until the next PrepareSearch.
 */
#include "BacktourProgram.h"

#include <memory>

#include "NumberForms.h"

namespace backtour {

using platform::RestOfLine;

std::int16_t BacktourProgram::ReadStartSquare() {
  console_.ClearScreen();
  for (;;) {
    console_.WriteLine("Start at ");
    console_.Write("(-1 for exit):");
    const std::int16_t answer = console_.ReadShortInteger(RestOfLine::Discard);
    // Negative answers pass this test too: Run takes them as the end of the loop, while 64 and
    // above are asked again.
    if (answer < KnightSearch::BOARD_SQUARES) return answer;
    // The search's tables hold board squares only; the screen is not cleared, so this line stays in view.
    console_.WriteLine("The board has the squares 0 to 63.");
  }
}

std::int16_t BacktourProgram::ReadSlowDown() {
  console_.WriteLine("Graphics slow-");
  console_.Write("down(integer)=");
  return console_.ReadShortInteger(RestOfLine::Discard);
}

void BacktourProgram::WriteBacktrackCount() {
  console_.WriteLine("Backtracked");
  // From start square 7 the search counts 3000 steps, so 3000 - 63 = 2937 is written.
  console_.WriteLine(platform::IntegerForm(BacktrackCount()) + " times");
}

void BacktourProgram::ShowTour() {
  graphics_.EnterGraphics();
  drawing_.DrawBoard();
  platform::PictureSubject subject = drawing_.TourSubject(search_.Finished() ? "tour" : "path");
  subject.figures = {{"start_square", search_.StartSquare()}, {"backtracked", BacktrackCount()}};
  graphics_.DescribePicture(subject);
  drawing_.DrawTour(slowDown);
  console_.WaitForLine();
  graphics_.ReturnToText();
}

void BacktourProgram::PrintMoveTable() {
  console_.WriteLine(" backtracked " + platform::IntegerForm(BacktrackCount()));
  console_.WriteLine("times.");
  const KnightSearch::SquareTable& visitIndex = search_.VisitIndex();
  for (int i = 0; i < KnightSearch::BOARD_SQUARES; ++i) {
    console_.Write(platform::IntegerForm(visitIndex[static_cast<std::size_t>(i)], 4));
    // Squares 7, 15, 23 and so on end a board row; the second line end leaves a blank line between
    // rows.
    if (i % KnightSearch::BOARD_WIDTH == KnightSearch::BOARD_WIDTH - 1) {
      console_.WriteLine();
      console_.WriteLine();
    }
  }
}

void BacktourProgram::RunSearch(std::int16_t start) {
  search_.SetStartSquare(start);
  // Must follow SetStartSquare, as it writes the start square to path[0], where SearchStep(1)
  // looks for the square to move from.
  search_.PrepareSearch();
  search_.SearchStep(1);
  if (search_.Aborted()) console_.WriteLine("Aborted!");
  WriteBacktrackCount();
  ShowTour();
  PrintMoveTable();
  console_.WaitForLine();
}

void BacktourProgram::Run() {
  for (;;) {
    const std::int16_t start = ReadStartSquare();
    if (start < 0) return;
    slowDown = ReadSlowDown();
    RunSearch(start);
  }
}

void RunBacktour(platform::Console& console, platform::GraphicsScreen& graphics) {
  // The search tables are kept off the stack.
  auto program = std::make_unique<BacktourProgram>(console, graphics);
  program->Run();
}

}  // namespace backtour
