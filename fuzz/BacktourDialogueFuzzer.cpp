// Fuzzes backtour's whole dialogue: the input is what the user types. A
// search stops at its 3000th counted step, so only the number of lines, and
// with it the number of runs, is limited.

#include "BacktourProgram.h"
#include "DialogueHarness.h"

namespace {

constexpr fuzzing::InputLimits LIMITS{/*maxLines=*/48, /*integerBudget=*/-1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::RunDialogueOnInput(data, size, LIMITS, [](platform::Console& console, platform::GraphicsScreen& graphics) {
    backtour::RunBacktour(console, graphics);
  });
  return 0;
}
