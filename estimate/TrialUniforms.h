#pragma once
// The uniform numbers of one trial: trial i of a run with seed s draws the
// stream of Philox-2x64-10 keyed by s at the counters (i, 0), (i, 1), ...
// Each counter gives two 64-bit words and each word one double from its top
// 53 bits, so a trial's numbers depend on the seed and the trial's index
// alone, never on which thread or machine runs it.

#include <Random123/philox.h>

#include <cstdint>

namespace estimate {

class TrialUniforms {
 public:
  TrialUniforms(std::uint64_t seed, std::uint64_t trial) : key_{{seed}}, counter_{{trial, 0}} {}

  // Returns the next number of the trial's stream, in [0, 1).
  double operator()() {
    if (next_ == 2) {
      words_ = generator_(counter_, key_);
      counter_.v[1] += 1;
      next_ = 0;
    }
    return static_cast<double>(words_.v[next_++] >> 11) * 0x1.0p-53;
  }

 private:
  r123::Philox2x64 generator_;
  r123::Philox2x64::key_type key_;
  r123::Philox2x64::ctr_type counter_;
  r123::Philox2x64::ctr_type words_{};
  int next_ = 2;  // the next word of words_ to use; 2: draw the next counter
};

}  // namespace estimate
