// backtour: searches closed knight's tours of the 8 by 8 board by ordered backtracking.

#include <string>

#include "BacktourProgram.h"
#include "CommandLine.h"
#include "PictureOptions.h"
#include "ProgramRunner.h"

namespace {
const std::string DESCRIPTION =
    "Looks for a closed knight's tour of the 8 by 8 board from the square you\n"
    "choose, by ordered backtracking, and draws the tour and its move table.";

// The range 0 to 63 is typed out here and in the message of ReadStartSquare, so both must change
// with KnightSearch::BOARD_SQUARES.
const std::string FOOTER = std::string(
    "Questions, one answer a line, at every search:\n"
    "  the start square               0 to 63, row by row from the top left\n"
    "                                 (a negative number ends the program)\n"
    "  the slow-down of the drawing   0 (full speed) to 32767\n"
    "The program also ends at the end of input and on Ctrl-C.\n\n") + platform::EXIT_STATUS_HELP;
}  // namespace

int main(int argc, char** argv) {
  CLI::App app;
  platform::DescribeProgram(app, "backtour", DESCRIPTION, FOOTER);
  // Handed to the option set-up before parsing and to RunOnConsole after it, so it has to live in
  // main across both.
  platform::ConsoleOptions consoleOptions;
  platform::AddNoWindowOption(app, consoleOptions);
  platform::AddDialogueOptions(app, consoleOptions);
  pictures::AddSavePicturesOptions(app, consoleOptions);

  // A status here ends the program before any dialogue starts; without one the pointer-like result
  // is false and the run goes on.
  if (const auto status = platform::ParseCommandLine(app, argc, argv)) return *status;
  return platform::RunOnConsole(
      [](platform::Console& console, platform::GraphicsScreen& graphics) { backtour::RunBacktour(console, graphics); },
      consoleOptions);
}
