#pragma once
// The main of a sampler's program (pathwalk, deadwalk), read from its
// description: the command line with the dialogue's options and the count,
// estimate and merge modes; the mode that was named, or else the dialogue,
// seeded with RAN2's seed from --seed or the clock.

#include <cstdint>
#include <functional>

#include "Console.h"
#include "Graphics.h"
#include "Samplers.h"

namespace common {

// The sampler's dialogue on the console and the graphics screen, from RAN2's seed.
using SamplerDialogue = std::function<void(platform::Console&, platform::GraphicsScreen&, std::int32_t seed)>;

// Runs the sampler's program on the arguments and returns its exit status.
int RunSamplerProgram(const samplers::Sampler& sampler, int argc, char** argv, const SamplerDialogue& dialogue);

}  // namespace common
