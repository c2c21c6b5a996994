/*
 * Sets up the command line from the sampler's description, then gives three stages their turn: the
 * parse, a named mode and the dialogue. The first two can end the program with an exit status; the
 * dialogue runs only when neither does.
 */
#include "SamplerProgram.h"

#include <string>
#include <vector>

#include "CommandLine.h"
#include "CountCommand.h"
#include "EstimateCommands.h"
#include "PictureOptions.h"
#include "PlatformRandom.h"
#include "ProgramRunner.h"

namespace common {

int RunSamplerProgram(const samplers::Sampler& sampler, int argc, char** argv, const SamplerDialogue& dialogue) {
  CLI::App app;
  platform::DescribeProgram(app, std::string(sampler.name), std::string(sampler.description),
                            std::string(sampler.questions) + platform::EXIT_STATUS_HELP);
  platform::SeedOptions seedOptions;
  // Seeds count from 0, so the largest is one below the count: 32000 seeds end at 31999.
  platform::AddSeedOptions(app, seedOptions, static_cast<std::uint64_t>(sampler.seedCount - 1),
                           std::string(sampler.seedHelp));
  platform::ConsoleOptions consoleOptions;
  platform::AddNoWindowOption(app, consoleOptions);
  platform::AddDialogueOptions(app, consoleOptions);
  pictures::AddSavePicturesOptions(app, consoleOptions);
  // The modes beside the dialogue.
  std::vector<platform::ModeCommand> modes{exactcount::AddCountCommand(app, sampler)};
  for (const platform::ModeCommand& mode : estimate::AddEstimateCommands(app, sampler)) modes.push_back(mode);

  // Every option and mode has to be registered by now, since the parse knows only what was added
  // to app before it.
  if (const auto status = platform::ParseCommandLine(app, argc, argv)) return *status;
  if (const auto status = platform::RunChosenMode(modes)) return *status;
  // The platform generator serves once, for RAN2's seed.
  const auto seed = static_cast<std::int32_t>(platform::ChooseSeed(seedOptions, [&sampler] {
    return static_cast<std::uint64_t>(platform::PlatformRandom(platform::ClockSeed()).Draw(sampler.seedCount));
  }));
  // The seed is captured by value, so the dialogue gets the one number chosen above.
  return platform::RunOnConsole(
      [&dialogue, seed](platform::Console& console, platform::GraphicsScreen& graphics) { dialogue(console, graphics, seed); },
      consoleOptions);
}

}  // namespace common
