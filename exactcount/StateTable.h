#pragma once
// The frontier states after a number of cells, each with its count of partial
// paths: an open-addressing hash table with linear probing, its entries (key
// and count side by side, so an addition touches one place in memory) in one
// block whose size is a power of two. Once filled, the table is packed, to be
// read in order as the states of the next step. Its memory comes out of a budget; a
// table that cannot grow within it says so and takes no more states.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "MemoryBudget.h"
#include "WideCount.h"

namespace exactcount {

template <typename Key, int LIMBS>
class StateTable {
 public:
  struct Entry {
    Key key;
    WideCount<LIMBS> count;
  };
  // No state has every plug at START_PLUG, so the all-ones key marks an empty slot.
  static constexpr Key EMPTY = static_cast<Key>(~static_cast<Key>(0));

  explicit StateTable(MemoryBudget& budget) : budget_(budget) {}
  StateTable(const StateTable&) = delete;
  StateTable& operator=(const StateTable&) = delete;
  ~StateTable() { Release(); }

  // Empties the table and makes room for about the given number of states;
  // returns false when that room is beyond the budget.
  bool Reset(std::size_t states) {
    const std::size_t wanted = CapacityFor(states);
    if (capacity_ < wanted || capacity_ > 8 * wanted) {
      Release();
      if (!Allocate(wanted)) return false;
    }
    Clear();
    return true;
  }

  // Adds the count to the state's count, entering the state if it is new;
  // returns false when the table had to grow and the budget refused (the
  // state is in, but the table takes no more). A count that no longer fits
  // sets Overflowed().
  bool Add(Key key, const WideCount<LIMBS>& count) {
    for (std::size_t i = SlotOf(key);; i = (i + 1) & mask_) {
      Entry& entry = slots_[i];
      if (entry.key == key) {
        overflowed_ |= AddCount(entry.count, count);
        return true;
      }
      if (entry.key == EMPTY) {
        entry.key = key;
        entry.count = count;
        return ++size_ <= growAt_ || Grow();
      }
    }
  }

  // Asks for the state's first slot to be brought into the cache.
  void Prefetch(Key key) const { __builtin_prefetch(&slots_[SlotOf(key)], 1); }

  // Moves the states into the first Size() slots, in slot order, without a
  // branch on which slots are empty. The table then serves only to be read
  // through Packed(), until the next Reset.
  void Pack() {
    Entry* slots = slots_.get();
    std::size_t packed = 0;
    for (std::size_t i = 0; i < capacity_; ++i) {
      slots[packed] = slots[i];
      packed += slots[i].key != EMPTY;
    }
  }

  // The states after Pack(), Size() of them.
  const Entry* Packed() const { return slots_.get(); }

  // Frees the slots and hands them back to the budget; the table is then
  // unusable until the next Reset.
  void Release() {
    if (!slots_) return;
    budget_.Give(static_cast<std::uint64_t>(capacity_) * sizeof(Entry));
    slots_.reset();
    capacity_ = 0;
    size_ = 0;
  }

  std::size_t Capacity() const { return capacity_; }
  std::size_t Size() const { return size_; }
  // Returns true when an addition carried out of the top limb since the last Reset.
  bool Overflowed() const { return overflowed_; }

 private:
  static constexpr std::size_t MIN_CAPACITY = 16;

  // Returns the capacity at which the states fill at most two thirds of the slots.
  static std::size_t CapacityFor(std::size_t states) {
    std::size_t capacity = MIN_CAPACITY;
    while (capacity < states + states / 2) capacity *= 2;
    return capacity;
  }

  // Returns the first slot to probe for the key: the top bits of a multiplicative hash.
  std::size_t SlotOf(Key key) const {
    std::uint64_t folded = static_cast<std::uint64_t>(key);
    if constexpr (sizeof(Key) > sizeof(std::uint64_t))
      folded ^= static_cast<std::uint64_t>(key >> 64) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>((folded * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  // Takes the slots from the budget; returns false when it refuses.
  bool Allocate(std::size_t capacity) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(capacity) * sizeof(Entry);
    if (!budget_.Take(bytes)) return false;
    slots_.reset(new (std::nothrow) Entry[capacity]);
    if (!slots_) {
      budget_.Give(bytes);
      return false;
    }
    capacity_ = capacity;
    mask_ = capacity - 1;
    growAt_ = capacity / 4 * 3;
    shift_ = 64;
    for (std::size_t c = capacity; c > 1; c /= 2) --shift_;
    return true;
  }

  // Empties every slot.
  void Clear() {
    for (std::size_t i = 0; i < capacity_; ++i) slots_[i].key = EMPTY;
    size_ = 0;
    overflowed_ = false;
  }

  // Moves the entries into twice the slots; returns false when the budget
  // refuses. Kept out of line, so that Add stays small enough to inline.
  [[gnu::noinline]] bool Grow() {
    std::unique_ptr<Entry[]> old = std::move(slots_);
    const std::size_t oldCapacity = capacity_;
    if (!Allocate(2 * oldCapacity)) {
      slots_ = std::move(old);
      growAt_ = capacity_;  // the table is full as far as Add is concerned
      return false;
    }
    budget_.Give(static_cast<std::uint64_t>(oldCapacity) * sizeof(Entry));
    for (std::size_t i = 0; i < capacity_; ++i) slots_[i].key = EMPTY;
    for (std::size_t i = 0; i < oldCapacity; ++i) {
      const Entry& entry = old[i];
      if (entry.key == EMPTY) continue;
      std::size_t j = SlotOf(entry.key);
      while (slots_[j].key != EMPTY) j = (j + 1) & mask_;
      slots_[j] = entry;
    }
    return true;
  }

  MemoryBudget& budget_;
  std::unique_ptr<Entry[]> slots_;
  std::size_t capacity_ = 0;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
  std::size_t growAt_ = 0;
  int shift_ = 64;
  bool overflowed_ = false;
};

}  // namespace exactcount
