#pragma once
// RAN2: the samplers' uniform random numbers. A linear congruential generator
// (modulus 714025, multiplier 1366, increment 150889) whose outputs are
// shuffled through a table of 97 entries: each call returns the value in the
// slot picked by the previous output and refills that slot with the next
// value of the congruential sequence.
//
// The slot that a value picks is worked out when the value enters the table
// and kept beside it, so a call reads one entry (its value and the slot of
// the call after it) and writes one.

#include <array>
#include <cstdint>

#include "Real.h"

namespace gridwalks {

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
  platform::Real RAN2() { return platform::Real::Of(Draw()); }

  // Returns the next number as RAN2 does, as a plain double: a value of the
  // sequence times SCALE, always within the range of a real, so that the
  // range check of a Real would change nothing.
  double Draw() {
    Cursor cursor = Hold();
    const double r = Draw(cursor);
    Release(cursor);
    return r;
  }

  // The generator's two changing scalars, for a hot loop to keep in
  // registers: Hold takes them out (filling the table first if it is due),
  // Draw(cursor) draws as Draw() does, and Release puts them back. Between
  // Hold and Release only Draw(cursor) may use the generator.
  struct Cursor {
    std::int32_t state;
    std::int32_t nextSlot;  // the slot that the next call reads
  };
  Cursor Hold() {
    if (initialise_) [[unlikely]]
      FillTable();
    return {state_, nextSlot_};
  }
  void Release(Cursor cursor) {
    state_ = cursor.state;
    nextSlot_ = cursor.nextSlot;
  }
  double Draw(Cursor& cursor) {
    const std::int32_t slot = cursor.nextSlot;
    if (slot > TABLE_SIZE || slot < 1) [[unlikely]]
      GuardFired();
    const Entry entry = table_[static_cast<std::size_t>(slot)];
    cursor.nextSlot = entry.nextSlot;
    cursor.state = NextState(cursor.state);
    table_[static_cast<std::size_t>(slot)] = EntryFor(cursor.state);
    return static_cast<double>(entry.value) * SCALE;
  }

  // Draws as Draw(cursor) does when draw is true, but returns the value of
  // the sequence y behind the number y * SCALE; when draw is false it leaves
  // the generator as it was (and returns a value that means nothing). No
  // branch depends on draw.
  std::int32_t DrawValueIf(Cursor& cursor, bool draw) {
    const std::int32_t slot = cursor.nextSlot;
    if (slot > TABLE_SIZE || slot < 1) [[unlikely]]
      GuardFired();
    const Entry entry = table_[static_cast<std::size_t>(slot)];
    const std::int32_t state = NextState(cursor.state);
    cursor.nextSlot = draw ? entry.nextSlot : cursor.nextSlot;
    cursor.state = draw ? state : cursor.state;
    table_[static_cast<std::size_t>(slot)] = draw ? EntryFor(state) : entry;
    return entry.value;
  }

  // Return the least value y of the sequence whose number y * SCALE is at
  // least (or above) bound, MODULUS when there is none. The number grows
  // with the value, so a number lies below (or at most at) bound exactly
  // when its value lies below the returned one.
  static std::int32_t FirstValueAtLeast(double bound);
  static std::int32_t FirstValueAbove(double bound);

  // Returns the congruential state (for tests).
  std::int32_t State() const { return state_; }
  // Returns whether the next call fills the table first.
  bool Initialising() const { return initialise_; }

 private:
  // A table slot: a value of the sequence and the slot that the call after
  // the one returning it reads.
  struct Entry {
    std::int32_t value;
    std::int32_t nextSlot;
  };

  // Returns the slot that a returned value y picks for the next call: 1 to 97 for y from 0 to MODULUS - 1.
  static constexpr std::int32_t SlotFor(std::int32_t y) { return 1 + (TABLE_SIZE * y) / MODULUS; }
  // Returns the table entry for a value of the sequence.
  static constexpr Entry EntryFor(std::int32_t y) { return {y, SlotFor(y)}; }

  // Returns the state one congruential step after s.
  static constexpr std::int32_t NextState(std::int32_t s) { return (MULTIPLIER * s + INCREMENT) % MODULUS; }
  // Makes one congruential step and returns the new state.
  std::int32_t Advance() { return state_ = NextState(state_); }

  // Folds the seed in and fills the 97 slots, then picks the first call's slot.
  void FillTable() {
    initialise_ = false;
    state_ = (state_ + INCREMENT) % MODULUS;
    for (int slot = 1; slot <= TABLE_SIZE; ++slot) table_[static_cast<std::size_t>(slot)] = EntryFor(Advance());
    nextSlot_ = SlotFor(Advance());
  }

  // The slot to read lies outside the table, which cannot happen while the
  // state comes from the sequence (a seed from 0 up). Reading on would touch
  // memory outside the table, so the program ends with a message instead.
  [[noreturn]] static void GuardFired();

  std::int32_t state_ = 0;
  std::int32_t nextSlot_ = 1;  // the slot that the next call reads
  std::array<Entry, TABLE_SIZE + 1> table_{};  // slots 1 to 97
  bool initialise_ = true;
};

}  // namespace gridwalks
