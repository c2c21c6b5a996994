/*
 * Leads the user through runs of the search and shows each result as text and as a picture.
 * MakeRun fixes the order: the board is settled before StartRun, the search ends before
 * FillVisitIndex turns the path into a table by square, and WriteBoard and ShowPicture come after
 * that. A search that gave up is shown in the same way, with the path it had reached.
 */
#include "RotationTour.h"

#include <string>
#include <utility>

#include "BoardLimits.h"
#include "NumberForms.h"

namespace rotatour {
namespace {

using platform::RestOfLine;

constexpr int FIELD_WIDTH = 5;

// Returns "Rotated N times." for a rotation count.
std::string RotationText(std::int32_t count) { return "Rotated " + platform::IntegerForm(count) + " times."; }

}  // namespace

// drawing keeps a reference to search, which is declared before it and so is built first and
// destroyed last.
RotationTour::RotationTour(platform::Console& screenConsole, platform::GraphicsScreen& screen,
                           platform::SeedSource seedSource)
    : console(screenConsole), graphics(screen), search(std::move(seedSource)), drawing(search, screen) {}

void RotationTour::Run() {
  while (MakeRun()) {
  }
}

bool RotationTour::MakeRun() {
  AskBoard();
  console.Write("Input slowness of display (small integer) ");
  slowness = console.ReadShortInteger(RestOfLine::Discard);
  search.StartRun();
  search.FindTour();
  if (search.GaveUp()) console.WriteLine(std::string(" ").append(RotationText(search.RotationCount())));
  FillVisitIndex();
  WriteBoard();
  console.Write(RotationText(search.RotationCount()));
  console.WaitForLine();
  ShowPicture();
  return AskAnotherRun();
}

void RotationTour::AskBoard() {
  for (;;) {
    console.Write(" Number of rows ");
    rows = console.ReadShortInteger(RestOfLine::Discard);
    console.Write(" Length of rows (should be even) ");
    rowLength = console.ReadShortInteger(RestOfLine::Discard);
    // On success the local sizes and those in the search agree, which WriteBoard needs to index
    // visitIndex correctly.
    if (search.SetBoard(rows, rowLength)) return;
    console.WriteLine(BOARD_LIMITS_TEXT);
  }
}

void RotationTour::FillVisitIndex() {
  const int lastSquare = search.LastSquare();
  // Only the current board's entries are reset; what a larger board left behind them is not read.
  for (int s = 0; s <= lastSquare; ++s) visitIndex[static_cast<std::size_t>(s)] = -1;
  for (int i = 0; i <= lastSquare; ++i) {
    const std::int16_t square = search.Path(i);
    // Entries beyond the path's end are -1 and must not be used as an index. A path 4, 10, 27 sets
    // visitIndex[4] to 0, [10] to 1 and [27] to 2.
    if (square >= 0) visitIndex[static_cast<std::size_t>(square)] = static_cast<std::int16_t>(i);
  }
}

void RotationTour::WriteBoard() {
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < rowLength; ++c)
      line += platform::IntegerForm(visitIndex[static_cast<std::size_t>(r * rowLength + c)], FIELD_WIDTH);
    console.WriteLine(line);
    console.WriteLine();
  }
}

void RotationTour::ShowPicture() {
  graphics.EnterGraphics();
  // DrawBoard has to precede TourSubject, because it sets the pitch from which the subject's start
  // and end points are computed.
  drawing.DrawBoard();
  platform::PictureSubject subject = drawing.TourSubject(search.GaveUp() ? "path" : "tour");
  subject.figures = {{"rotations", search.RotationCount()}, {"gave_up", search.GaveUp() ? 1 : 0}};
  graphics.DescribePicture(subject);
  drawing.DrawTour(slowness);
  console.WaitForLine();
  graphics.CloseGraphics();
}

bool RotationTour::AskAnotherRun() {
  console.Write(" Another run? (y/n)");
  return console.ReadCharacter() == 'y';
}

void RunRotatour(platform::Console& console, platform::GraphicsScreen& graphics, platform::SeedSource seedSource) {
  RotationTour program(console, graphics, std::move(seedSource));
  program.Run();
}

}  // namespace rotatour
