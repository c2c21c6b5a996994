#include "PlatformRandom.h"

#include <chrono>

namespace platform {

std::uint64_t ClockSeed() {
  std::uint64_t z = static_cast<std::uint64_t>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                            .count()) ^
                    (static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) << 17);
  // splitmix64's finaliser: nearby times give unrelated seeds.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace platform
