#pragma once
// The bytes that the frontier tables of one count may hold at once.

#include <cstdint>

namespace exactcount {

class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t limitBytes) : limit_(limitBytes) {}

  // Returns true and counts the bytes as held when they fit in the budget.
  bool Take(std::uint64_t bytes) {
    if (bytes > limit_ - held_) return false;
    held_ += bytes;
    return true;
  }
  // Hands back bytes taken before.
  void Give(std::uint64_t bytes) { held_ -= bytes; }

 private:
  std::uint64_t limit_;
  std::uint64_t held_ = 0;
};

}  // namespace exactcount
