#pragma once
// Runs a program's dialogue to its end, however it ends, and returns its exit
// code. Tests call RunDialogue with a scripted console and a recording
// graphics screen; main calls RunOnConsole, which wires the real ones.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Console.h"
#include "Graphics.h"

namespace platform {

using Dialogue = std::function<void(Console&, GraphicsScreen&)>;

// How the real console is set up, from the command line.
struct ConsoleOptions {
  bool allowWindow = true;              // the graphics screen may open the desktop window
  std::optional<CellForm> picture;      // how pictures print their cells; unset: as the locale can
  bool echoAnswers = false;             // answers from input that is not a terminal are echoed
  std::string programName;              // for the window's title
  // Where set, wraps the console's graphics screen (to keep its pictures as files).
  std::function<std::unique_ptr<GraphicsScreen>(std::unique_ptr<GraphicsScreen>)> wrapGraphics;
};

// Runs the dialogue; a ProgramStop ends it with its message and exit code,
// a return with exit code 0. At the end of input on a terminal the last line
// is ended, so that what follows starts on a line of its own.
int RunDialogue(Console& console, GraphicsScreen& graphics, const Dialogue& dialogue);

// Runs the dialogue on standard input and output, with the terminal's picture
// when standard output is a terminal, and the desktop window where one is
// reachable and the options allow it. When standard input is a terminal,
// Ctrl-C during a batch ends the batch rather than the program.
int RunOnConsole(const Dialogue& dialogue, const ConsoleOptions& options = {});

}  // namespace platform
