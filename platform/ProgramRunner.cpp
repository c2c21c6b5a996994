#include "ProgramRunner.h"

#include <unistd.h>

#include <memory>

#include "ProgramStop.h"
#include "TerminalModes.h"

namespace platform {

int RunDialogue(Console& console, GraphicsScreen& graphics, const Dialogue& dialogue) {
  console.SetWaitHook(&graphics);
  int exitCode = 0;
  try {
    dialogue(console, graphics);
  } catch (const ProgramStop& stop) {
    graphics.Shutdown();
    if (!stop.message.empty()) console.WriteLine(stop.message);
    exitCode = stop.exitCode;
  }
  graphics.Shutdown();
  console.Flush();
  console.SetWaitHook(nullptr);
  return exitCode;
}

int RunOnConsole(const Dialogue& dialogue) {
  InstallTerminalHandlers();
  const bool onTerminal = ::isatty(STDOUT_FILENO) == 1;
  DescriptorOutput output(STDOUT_FILENO);
  DescriptorInput input(STDIN_FILENO);
  Console console(input, output, onTerminal);
  std::unique_ptr<GraphicsScreen> graphics = MakeConsoleGraphics(output, STDOUT_FILENO, onTerminal);
  return RunDialogue(console, *graphics, dialogue);
}

}  // namespace platform
