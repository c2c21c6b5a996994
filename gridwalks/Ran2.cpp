#include "Ran2.h"

#include "ProgramStop.h"

namespace gridwalks {

namespace {

// Returns the least y from 0 to MODULUS for which reaches(y * SCALE) holds,
// MODULUS when none below it does; reaches must hold from some y on.
template <typename Reaches>
std::int32_t FirstValue(Reaches reaches) {
  std::int32_t low = 0, high = Ran2::MODULUS;  // the answer lies in [low, high]
  while (low < high) {
    const std::int32_t middle = low + (high - low) / 2;
    if (reaches(static_cast<double>(middle) * Ran2::SCALE))
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

}  // namespace

std::int32_t Ran2::FirstValueAtLeast(double bound) {
  return FirstValue([bound](double number) { return number >= bound; });
}

std::int32_t Ran2::FirstValueAbove(double bound) {
  return FirstValue([bound](double number) { return number > bound; });
}

void Ran2::GuardFired() { throw platform::ProgramStop{1, "pause in routine RAN2"}; }

}  // namespace gridwalks
