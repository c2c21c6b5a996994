// Fuzzes rotatour's whole dialogue: the input is what the user types. A run's
// work is bounded by the program itself (at most 501 squares, 800 rotations),
// so only the number of lines, and with it the number of runs, is limited.

#include "DialogueHarness.h"
#include "RotationTour.h"

namespace {

constexpr fuzzing::InputLimits LIMITS{/*maxLines=*/48, /*integerBudget=*/-1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::RunDialogueOnInput(data, size, LIMITS, [](platform::Console& console, platform::GraphicsScreen& graphics) {
    std::uint64_t seed = 1;
    rotatour::RunRotatour(console, graphics, [&seed] { return seed++; });
  });
  return 0;
}
