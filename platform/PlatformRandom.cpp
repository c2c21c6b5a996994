/*
 * Makes a seed by xoring the wall clock's nanoseconds with the steady clock's count shifted left
 * 17 bits, then mixing the result with Mix64.
 */
#include "PlatformRandom.h"

#include <chrono>

namespace platform {

std::uint64_t ClockSeed() {
  std::uint64_t z = static_cast<std::uint64_t>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                            .count()) ^
                    (static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) << 17);
  // Nearby times give unrelated seeds.
  return Mix64(z);
}

}  // namespace platform
