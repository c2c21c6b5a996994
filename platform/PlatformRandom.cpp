#include "PlatformRandom.h"

#include <chrono>

namespace platform {

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

}  // namespace platform
