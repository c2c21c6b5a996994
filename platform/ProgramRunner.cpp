#include "ProgramRunner.h"

#include <unistd.h>

#include <memory>

#include "ProgramStop.h"
#include "TerminalModes.h"

namespace platform {

int RunDialogue(Console& console, GraphicsScreen& graphics, const Dialogue& dialogue) {
  console.SetWaitHook(&graphics);
  ProgramStop end{0, ""};
  try {
    dialogue(console, graphics);
  } catch (const ProgramStop& stop) {
    end = stop;
  }
  // The screen is given back first, so that the last message lands on the text screen.
  // A screen that keeps its pictures as files may fail to write the last one.
  try {
    graphics.Shutdown();
  } catch (const ProgramStop& stop) {
    if (end.exitCode == 0 && end.message.empty()) end = stop;
  }
  if (!end.message.empty())
    console.WriteLine(end.message);
  else if (end.endOfInput && console.OnTerminal() && !console.Output().AtLineStart())
    console.WriteLine();
  console.Flush();
  console.SetWaitHook(nullptr);
  return end.exitCode;
}

int RunOnConsole(const Dialogue& dialogue, const ConsoleOptions& options) {
  InstallTerminalHandlers();
  const bool onTerminal = ::isatty(STDOUT_FILENO) == 1;
  const bool inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
  AllowBatchStops(inputIsTerminal);
  DescriptorOutput output(STDOUT_FILENO);
  DescriptorInput input(STDIN_FILENO);
  Console console(input, output, onTerminal);
  console.EchoAnswers(options.echoAnswers && !inputIsTerminal);
  const ConsoleGraphicsOptions graphicsOptions{options.allowWindow, ChooseCellForm(options.picture),
                                               options.programName};
  std::unique_ptr<GraphicsScreen> graphics = MakeConsoleGraphics(output, STDOUT_FILENO, onTerminal, graphicsOptions);
  if (options.wrapGraphics) graphics = options.wrapGraphics(std::move(graphics));
  return RunDialogue(console, *graphics, dialogue);
}

}  // namespace platform
