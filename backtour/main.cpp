// backtour: searches closed knight's tours of the 8 by 8 board by ordered backtracking.

#include "BacktourProgram.h"
#include "ProgramRunner.h"

int main() {
  return platform::RunOnConsole(
      [](platform::Console& console, platform::GraphicsScreen& graphics) { backtour::RunBacktour(console, graphics); });
}
