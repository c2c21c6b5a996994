#pragma once
// The uniform numbers of one trial. Trial i of a run with seed s takes one
// number of Philox-2x64-10 keyed by s, at the counter (i, 0): its two 64-bit
// words seed a small fast generator (xoshiro256+, its four words of state
// made from the two by splitmix64), whose stream the trial draws, one double
// from the top 53 bits of each output. So a trial's numbers depend on the
// seed and the trial's index alone, never on which thread or machine runs
// it, and a trial pays for one Philox call instead of one for every two of
// its numbers (about 44 on 11 by 11).
//
// A walk can read the next number (Peek) before it knows whether its step
// takes it (Take), which keeps the draw off the walk's chain of dependent
// loads.

#include <Random123/philox.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "PlatformRandom.h"

namespace estimate {

class TrialUniforms {
 public:
  TrialUniforms() = default;  // a placeholder, to be assigned the uniforms of a trial
  TrialUniforms(std::uint64_t seed, std::uint64_t trial) : key_{{seed}}, trial_(trial) {
    const r123::Philox2x64::ctr_type words = r123::Philox2x64()({{trial_, 0}}, key_);
    state_ = {platform::SplitMix64(words.v[0]), platform::SplitMix64(words.v[0] + GOLDEN),
              platform::SplitMix64(words.v[1]), platform::SplitMix64(words.v[1] + GOLDEN)};
    next_ = Draw();
  }

  // Returns the next number of the trial's stream, in [0, 1), and moves past it.
  double operator()() {
    const double u = next_;
    next_ = Draw();
    return u;
  }
  // Returns the next number of the stream without moving past it.
  double Peek() const { return next_; }
  // Moves past the number that Peek returned when taken is true.
  void Take(bool taken) {
    if (taken) next_ = Draw();
  }
  // Returns the number, in [0, 1), of the first word at the trial's counter
  // (trial, counter), apart from the stream: the frontier method names the
  // counter for each cell by the cell.
  double NumberAt(std::uint64_t counter) const {
    const r123::Philox2x64::ctr_type words = r123::Philox2x64()({{trial_, counter}}, key_);
    return ToUnit(words.v[0]);
  }

 private:
  static constexpr std::uint64_t GOLDEN = 0x9E3779B97F4A7C15ULL;  // splitmix64's increment

  // Returns the double in [0, 1) of the top 53 bits of a word.
  static double ToUnit(std::uint64_t word) { return static_cast<double>(word >> 11) * 0x1.0p-53; }
  // Returns the next number of the small generator (xoshiro256+) and advances it.
  double Draw() {
    const std::uint64_t result = state_[0] + state_[3];
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = (state_[3] << 45) | (state_[3] >> 19);
    return ToUnit(result);
  }

  r123::Philox2x64::key_type key_{};
  std::uint64_t trial_ = 0;
  std::array<std::uint64_t, 4> state_{};  // the small generator's state
  double next_ = 0;                       // the stream's next number
};

// The uniforms of consecutive trials, made BATCH at a time: each trial's
// Philox call and seeding is a long chain of dependent multiplications, and
// the chains of a batch, independent of one another, overlap where one
// trial's alone would hold up the first step of its walk.
class TrialSequence {
 public:
  static constexpr std::size_t BATCH = 16;

  TrialSequence(std::uint64_t seed, std::uint64_t firstTrial) : seed_(seed), trial_(firstTrial) {}

  // Returns the uniforms of the next trial of the sequence, valid until the next call.
  TrialUniforms& Next() {
    if (index_ == BATCH) Refill();
    return batch_[index_++];
  }

 private:
  // Makes the uniforms of the next BATCH trials.
  void Refill() {
    for (std::size_t k = 0; k < BATCH; ++k) batch_[k] = TrialUniforms(seed_, trial_ + k);
    trial_ += BATCH;
    index_ = 0;
  }

  std::uint64_t seed_;
  std::uint64_t trial_;           // the trial of the next batch
  std::array<TrialUniforms, BATCH> batch_{};
  std::size_t index_ = BATCH;     // the next of batch_ to hand out
};

}  // namespace estimate
