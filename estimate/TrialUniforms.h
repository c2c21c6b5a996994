#pragma once
// The uniform numbers of one trial: trial i of a run with seed s draws the
// stream of Philox-2x64-10 keyed by s at the counters (i, 0), (i, 1), ...
// Each counter gives two 64-bit words and each word one double from its top
// 53 bits, so a trial's numbers depend on the seed and the trial's index
// alone, never on which thread or machine runs it.
//
// The numbers are made BLOCK_COUNTERS counters at a time: the generator's
// rounds for independent counters overlap in the processor, and a walk can
// read the next number (Peek) before it knows whether its step takes it
// (Take), which keeps the draw off the walk's chain of dependent loads.

#include <Random123/philox.h>

#include <array>
#include <cstdint>

namespace estimate {

class TrialUniforms {
 public:
  static constexpr int BLOCK_COUNTERS = 4;
  static constexpr int BLOCK_NUMBERS = 2 * BLOCK_COUNTERS;

  TrialUniforms(std::uint64_t seed, std::uint64_t trial) : key_{{seed}}, trial_(trial) {}

  // Returns the next number of the trial's stream, in [0, 1), and moves past it.
  double operator()() {
    const double u = Peek();
    ++next_;
    return u;
  }
  // Returns the next number of the stream without moving past it.
  double Peek() {
    if (next_ == BLOCK_NUMBERS) [[unlikely]]
      Refill();
    return numbers_[static_cast<std::size_t>(next_)];
  }
  // Moves past the number that Peek returned when taken is true.
  void Take(bool taken) { next_ += static_cast<int>(taken); }
  // Returns the number, in [0, 1), of the first word at the trial's counter
  // (trial, counter), apart from the stream: the frontier method names the
  // counter for each cell by the cell.
  double NumberAt(std::uint64_t counter) const {
    const r123::Philox2x64::ctr_type words = r123::Philox2x64()({{trial_, counter}}, key_);
    return static_cast<double>(words.v[0] >> 11) * 0x1.0p-53;
  }

 private:
  // Makes the numbers of the next BLOCK_COUNTERS counters.
  void Refill() {
    for (int c = 0; c < BLOCK_COUNTERS; ++c) {
      const r123::Philox2x64::ctr_type counter{{trial_, nextCounter_ + static_cast<std::uint64_t>(c)}};
      const r123::Philox2x64::ctr_type words = r123::Philox2x64()(counter, key_);
      numbers_[static_cast<std::size_t>(2 * c)] = static_cast<double>(words.v[0] >> 11) * 0x1.0p-53;
      numbers_[static_cast<std::size_t>(2 * c + 1)] = static_cast<double>(words.v[1] >> 11) * 0x1.0p-53;
    }
    nextCounter_ += BLOCK_COUNTERS;
    next_ = 0;
  }

  r123::Philox2x64::key_type key_;
  std::uint64_t trial_;
  std::uint64_t nextCounter_ = 0;          // the counter after those in numbers_
  std::array<double, BLOCK_NUMBERS> numbers_;  // made by Refill before the first read
  int next_ = BLOCK_NUMBERS;               // the next number of numbers_ to use; BLOCK_NUMBERS: make more
};

}  // namespace estimate
