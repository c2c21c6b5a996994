// rotatour: looks for closed knight's tours by random extension and rotation.

#include <cstdint>
#include <string>

#include "CommandLine.h"
#include "PlatformRandom.h"
#include "PictureOptions.h"
#include "ProgramRunner.h"
#include "RotationTour.h"
#include "SessionSeeds.h"

namespace {
const std::string DESCRIPTION =
    "Looks for a closed knight's tour of a board of the size you give, by random\n"
    "extension and rotation of a knight's path, and prints and draws the tour.";

// These limits repeat BOARD_LIMITS_TEXT in other words, and 32767 is the largest 16-bit slowness;
// a change of either has to be made here too.
const std::string FOOTER = std::string(
    "Questions, one answer a line, at every run:\n"
    "  the number of rows             3 or more (at most 501 squares, not 3 by 3)\n"
    "  the length of the rows         3 or more\n"
    "  the slowness of the drawing    0 (full speed) to 32767\n"
    "  another run?                   y for another; anything else ends it\n"
    "The program also ends at the end of input and on Ctrl-C.\n\n") + platform::EXIT_STATUS_HELP;
}  // namespace

// The options must be registered on app before the command line is parsed, and the seed can be
// chosen only after that, once seedOptions holds the user's answer.
int main(int argc, char** argv) {
  CLI::App app;
  platform::DescribeProgram(app, "rotatour", DESCRIPTION, FOOTER);
  platform::SeedOptions seedOptions;
  platform::AddSeedOptions(app, seedOptions, UINT64_MAX, "Seed the session with N (0 to 2^64-1)");
  platform::ConsoleOptions consoleOptions;
  platform::AddNoWindowOption(app, consoleOptions);
  platform::AddDialogueOptions(app, consoleOptions);
  pictures::AddSavePicturesOptions(app, consoleOptions);

  // A status here means that the program should end now with that exit code, before a seed is
  // chosen or a console opened.
  if (const auto status = platform::ParseCommandLine(app, argc, argv)) return *status;
  // The first run takes the session seed, every further run one derived from it.
  rotatour::SessionSeeds seeds(platform::ChooseSeed(seedOptions, platform::ClockSeed));
  // seeds lives in main and is captured by reference, so it outlasts the dialogue, and each run's
  // call of Next moves the same sequence on.
  return platform::RunOnConsole(
      [&seeds](platform::Console& console, platform::GraphicsScreen& graphics) {
        rotatour::RunRotatour(console, graphics, [&seeds] { return seeds.Next(); });
      },
      consoleOptions);
}
