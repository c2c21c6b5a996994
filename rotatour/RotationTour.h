#pragma once
// The program as the user meets it: a loop of runs, each asking for the board
// and the drawing slowness, searching a closed knight's tour, printing the
// board with every square's place on the path, drawing board and path, and
// asking whether to make another run.

#include <array>
#include <cstdint>

#include "Console.h"
#include "Graphics.h"
#include "rotatour/KnightSearch.h"
#include "PlatformRandom.h"
#include "rotatour/TourDrawing.h"

namespace rotatour {

class RotationTour {
 public:
  RotationTour(platform::Console& console, platform::GraphicsScreen& graphics, platform::SeedSource seedSource);

  // Makes runs until the answer to the question for another run is not a lower-case y.
  void Run();

 private:
  // Makes one run; returns whether the user asked for another.
  bool MakeRun();
  // Reads the board size, asking again until it is a board the search can handle.
  void AskBoard();
  // Sets visitIndex of every square: its index on the path, or -1.
  void FillVisitIndex();
  // Writes the board with the index of every square, an empty line after each row.
  void WriteBoard();
  // Shows the board and the path on the graphics screen until Enter is pressed.
  void ShowPicture();
  // Asks whether to make another run; returns true for an answer beginning with a lower-case y.
  bool AskAnotherRun();

  platform::Console& console;
  platform::GraphicsScreen& graphics;
  KnightSearch search;
  TourDrawing drawing;
  std::int16_t rows = 0;
  std::int16_t rowLength = 0;
  std::int16_t slowness = 0;
  std::array<std::int16_t, MAX_SQUARES> visitIndex{};
};

// Runs the program's dialogue on the given console and graphics screen, with
// a fresh seed from seedSource at every run.
void RunRotatour(platform::Console& console, platform::GraphicsScreen& graphics, platform::SeedSource seedSource);

}  // namespace rotatour
