// Fuzzes pathwalk's whole dialogue, with the pruning the program ships: the
// input is what the user types. The trial answers share a small budget, so an
// input runs a few dozen trials at most.

#include "DialogueHarness.h"
#include "PathSampler.h"

namespace {

constexpr fuzzing::InputLimits LIMITS{/*maxLines=*/64, /*integerBudget=*/24};
constexpr std::int32_t SEED = 12345;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::RunDialogueOnInput(data, size, LIMITS, [](platform::Console& console, platform::GraphicsScreen& graphics) {
    pathwalk::RunPathwalk(console, graphics, SEED, pathwalk::PruneForm::Fast);
  });
  return 0;
}
