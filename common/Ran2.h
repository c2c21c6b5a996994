#pragma once
// RAN2: the samplers' uniform random numbers. A linear congruential generator
// (modulus 714025, multiplier 1366, increment 150889) whose outputs are
// shuffled through a table of 97 entries: each call returns the value in the
// slot picked by the previous output and refills that slot with the next
// value of the congruential sequence.

#include <array>
#include <cstdint>

#include "Real.h"

namespace common {

class Ran2 {
 public:
  static constexpr std::int32_t MODULUS = 714025;
  static constexpr std::int32_t MULTIPLIER = 1366;
  static constexpr std::int32_t INCREMENT = 150889;
  static constexpr int TABLE_SIZE = 97;
  static constexpr double SCALE = 1.400512E-6;

  // Sets the state to the seed and the flag that fills the table on the next call.
  void Seed(std::int32_t seed) {
    state_ = seed;
    initialise_ = true;
  }

  // Returns the next number, at least 0 and below 1.
  platform::Real RAN2() {
    if (initialise_) [[unlikely]]
      FillTable();
    const std::int32_t slot = 1 + (TABLE_SIZE * selector_) / MODULUS;
    if (slot > TABLE_SIZE || slot < 1) [[unlikely]]
      GuardFired();
    selector_ = table_[static_cast<std::size_t>(slot)];
    const platform::Real result = platform::Real::Of(static_cast<double>(selector_) * SCALE);
    table_[static_cast<std::size_t>(slot)] = Advance();
    return result;
  }

  // Returns the congruential state (for tests).
  std::int32_t State() const { return state_; }
  // Returns whether the next call fills the table first.
  bool Initialising() const { return initialise_; }

 private:
  // Makes one congruential step and returns the new state.
  std::int32_t Advance() {
    state_ = (MULTIPLIER * state_ + INCREMENT) % MODULUS;
    return state_;
  }

  // Folds the seed in and fills the 97 slots, then sets the selector.
  void FillTable() {
    initialise_ = false;
    state_ = (state_ + INCREMENT) % MODULUS;
    for (int slot = 1; slot <= TABLE_SIZE; ++slot) table_[static_cast<std::size_t>(slot)] = Advance();
    selector_ = Advance();
  }

  // The selector lies outside the table: it cannot while the state is
  // consistent. The original waited for a line here; ending the program is
  // the only safe way on, since the slot would lie outside the table.
  [[noreturn]] static void GuardFired();

  std::int32_t state_ = 0;
  std::int32_t selector_ = 0;
  std::array<std::int32_t, TABLE_SIZE + 1> table_{};  // slots 1 to 97
  bool initialise_ = true;
};

}  // namespace common
