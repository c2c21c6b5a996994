#pragma once
// The four exact sums of a run's weights (X, X squared, X times the free
// nodes, X times the steps), gathered cheaply before they go into the
// ExactSums: each X adds its mantissa, the mantissa's square and its two
// products, as 128-bit integers, into the bin of X's binary exponent, and
// FlushInto adds each used bin into the four sums once, at its exponent.
// The integers in a bin are exact, so the sums hold exactly the same bits as
// adding every X into them directly, in any order.
//
// There are bins for the exponents of X from 2^-12 to about 2^245 (a walk's
// X is at least 1): 16 KB, little enough for every thread of a run. An X
// outside them is for the caller to add directly (Holds).
//
// A bin's square grows by less than 2^106 for each X (a mantissa has up to
// 53 bits), so up to 2^22 values fit it without overflow: Full() says when
// that many are pending, and the owner flushes then.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "ExactSum.h"

namespace estimate {

class BinnedSums {
 public:
  static constexpr std::uint32_t MAX_PENDING = std::uint32_t{1} << 22;

  // Returns true when x (split already) has a bin.
  static bool Holds(const SplitDouble& x) {
    return static_cast<unsigned>(x.exponent - LOWEST_EXPONENT) < static_cast<unsigned>(BINS);
  }

  // Adds the terms of a finite x >= 0 (split already, Holds(x)) with its free nodes and steps.
  void Add(const SplitDouble& x, std::uint32_t freeNodes, std::uint32_t length) {
    const auto index = static_cast<std::size_t>(x.exponent - LOWEST_EXPONENT);
    Bin& bin = bins_[index];
    const Uint128 mantissa = x.mantissa;
    bin.x += mantissa;
    bin.square += mantissa * mantissa;
    bin.free += mantissa * freeNodes;
    bin.length += mantissa * length;
    used_[index / 64] |= std::uint64_t{1} << (index % 64);
    ++pending_;
  }

  // Returns true when no further value may be added before a flush.
  bool Full() const { return pending_ >= MAX_PENDING; }
  // Returns true when nothing is pending.
  bool Empty() const { return pending_ == 0; }

  // Adds every bin into the four sums and empties the bins.
  void FlushInto(ExactSum& sumX, ExactSum& sumX2, ExactSum& sumXFree, ExactSum& sumXLength) {
    for (std::size_t word = 0; word < used_.size(); ++word) {
      for (std::uint64_t bits = used_[word]; bits != 0; bits &= bits - 1) {
        const std::size_t index = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        const int exponent = static_cast<int>(index) + LOWEST_EXPONENT;
        Bin& bin = bins_[index];
        sumX.AddScaled(bin.x, exponent);
        sumX2.AddScaled(bin.square, 2 * exponent);
        sumXFree.AddScaled(bin.free, exponent);
        sumXLength.AddScaled(bin.length, exponent);
        bin = Bin{};
      }
      used_[word] = 0;
    }
    pending_ = 0;
  }

 private:
  using Uint128 = ExactSum::Uint128;

  // The exponents with bins (as SplitDouble's: X is mantissa * 2^exponent, the mantissa of up to 53 bits).
  static constexpr int LOWEST_EXPONENT = -64;
  static constexpr std::size_t BINS = 256;

  // The integers of one exponent, each to be scaled by 2^exponent (the square by 2^(2 exponent)).
  struct Bin {
    Uint128 x = 0;
    Uint128 square = 0;
    Uint128 free = 0;
    Uint128 length = 0;
  };

  std::array<Bin, BINS> bins_{};                        // by exponent - LOWEST_EXPONENT
  std::array<std::uint64_t, (BINS + 63) / 64> used_{};  // the bins holding anything
  std::uint32_t pending_ = 0;                  // values added since the last flush
};

}  // namespace estimate
