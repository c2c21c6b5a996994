#pragma once
// A path count of a fixed number of 64-bit limbs, least significant first,
// whose additions report a carry out of the top limb instead of wrapping, so
// the count can be widened and the step done again: no overflow goes unseen.

#include <gmpxx.h>

#include <cstdint>

namespace exactcount {

template <int LIMBS>
struct WideCount {
  std::uint64_t limb[LIMBS];
};

// Adds the count into the sum; returns true when the sum no longer fits.
template <int LIMBS>
inline bool AddCount(WideCount<LIMBS>& sum, const WideCount<LIMBS>& count) {
  std::uint64_t carry = 0;
  for (int i = 0; i < LIMBS; ++i) {
    const std::uint64_t partial = sum.limb[i] + count.limb[i];
    const std::uint64_t total = partial + carry;
    carry = static_cast<std::uint64_t>(partial < count.limb[i]) | static_cast<std::uint64_t>(total < partial);
    sum.limb[i] = total;
  }
  return carry != 0;
}

// Returns the count in as many limbs as the wider type has, the new top ones zero.
template <int WIDER, int LIMBS>
inline WideCount<WIDER> Widen(const WideCount<LIMBS>& count) {
  static_assert(WIDER >= LIMBS);
  WideCount<WIDER> wide{};
  for (int i = 0; i < LIMBS; ++i) wide.limb[i] = count.limb[i];
  return wide;
}

// Returns the count as a GMP integer.
template <int LIMBS>
inline mpz_class ToMpz(const WideCount<LIMBS>& count) {
  mpz_class value;
  mpz_import(value.get_mpz_t(), LIMBS, -1, sizeof(std::uint64_t), 0, 0, count.limb);
  return value;
}

}  // namespace exactcount
