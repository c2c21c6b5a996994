#pragma once
// A block of memory of exactly the bytes asked for, charged to a memory
// budget. Large blocks come straight from the system as anonymous pages,
// with huge pages asked for (madvise) where the system gives them: the
// frontier's arrays are read and written all over, and huge pages spare the
// address translation most of its misses.

#include <cstddef>
#include <cstdint>

#include "MemoryBudget.h"

namespace exactcount {

class LeanBlock {
 public:
  LeanBlock() = default;
  LeanBlock(const LeanBlock&) = delete;
  LeanBlock& operator=(const LeanBlock&) = delete;
  LeanBlock(LeanBlock&& other) noexcept { *this = static_cast<LeanBlock&&>(other); }
  LeanBlock& operator=(LeanBlock&& other) noexcept;
  ~LeanBlock() { Free(); }

  // Frees what the block held and takes the bytes from the budget, then
  // from the system; returns who refused, or None when the block holds them.
  MemoryRefusal Allocate(MemoryBudget& budget, std::size_t bytes);
  // Frees the memory and hands its bytes back to the budget.
  void Free();

  // Returns the block's memory.
  void* Data() const { return data_; }
  std::size_t Bytes() const { return bytes_; }

 private:
  void* data_ = nullptr;
  std::size_t bytes_ = 0;
  bool mapped_ = false;
  MemoryBudget* budget_ = nullptr;
};

// Returns the block's memory as an array of T.
template <typename T>
inline T* ArrayOf(const LeanBlock& block) {
  return static_cast<T*>(block.Data());
}

}  // namespace exactcount
