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
    if (held_ > peak_) peak_ = held_;
    return true;
  }
  // Hands back bytes taken before.
  void Give(std::uint64_t bytes) { held_ -= bytes; }

  std::uint64_t Limit() const { return limit_; }
  std::uint64_t Held() const { return held_; }
  // Returns the most bytes held at once.
  std::uint64_t Peak() const { return peak_; }

 private:
  std::uint64_t limit_;
  std::uint64_t held_ = 0;
  std::uint64_t peak_ = 0;
};

}  // namespace exactcount
