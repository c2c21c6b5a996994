#pragma once
// The program as the user meets it: a loop of runs, each asking for a start
// square and a drawing slow-down, searching a closed knight's tour from that
// square, reporting how often the search backtracked, drawing the board and
// the tour, and printing the table of move numbers. A negative start square
// ends the loop.

#include <cstdint>

#include "Console.h"
#include "Graphics.h"
#include "backtour/KnightSearch.h"
#include "backtour/TourDrawing.h"

namespace backtour {

class BacktourProgram {
 public:
  // The counted steps of a search that never backs out of a move: one for each of moves 1 to 63.
  static constexpr std::int32_t STEPS_WITHOUT_BACKTRACK = 63;

  BacktourProgram(platform::Console& console, platform::GraphicsScreen& graphics)
      : console_(console), graphics_(graphics), search_(), drawing_(graphics, search_) {}

  // Runs one run after another until a negative start square is given.
  void Run();
  // Writes the backtrack count and the move number of every square, one board row a line.
  void PrintMoveTable();

  const KnightSearch& Search() const { return search_; }

 private:
  // Clears the screen and returns the start square answer: negative to end, otherwise a board square.
  std::int16_t ReadStartSquare();
  // Returns the slow-down answer.
  std::int16_t ReadSlowDown();
  // Searches from the start square, reports, draws and prints the move table.
  void RunSearch(std::int16_t start);
  // Returns how often the search backed out of a move.
  std::int32_t BacktrackCount() const { return search_.SearchCount() - STEPS_WITHOUT_BACKTRACK; }
  // Writes the two lines of the backtrack count.
  void WriteBacktrackCount();
  // Shows the board and the tour until a line is typed, then returns to text mode.
  void ShowTour();

  platform::Console& console_;
  platform::GraphicsScreen& graphics_;
  KnightSearch search_;
  TourDrawing drawing_;
  std::int16_t slowDown = 0;
};

// Runs the whole dialogue on the given console and graphics screen.
void RunBacktour(platform::Console& console, platform::GraphicsScreen& graphics);

}  // namespace backtour
