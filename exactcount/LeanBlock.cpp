// Blocks from malloc when small, from mmap with huge pages asked for when large.

#include "LeanBlock.h"

#include <sys/mman.h>

#include <cstdlib>

namespace exactcount {
namespace {

// From this size a block is mapped on its own (and kept for reuse when freed).
constexpr std::size_t MAP_FROM_BYTES = std::size_t{64} << 10;

// Returns anonymous memory of the bytes, or nullptr: from a huge page's
// bound when they fill one (HUGE_PAGE_BYTES), from the budget's reserved
// range where it has room.
void* MapAligned(MemoryBudget& budget, std::size_t bytes) {
  if (bytes < HUGE_PAGE_BYTES) {
    void* small = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return small == MAP_FAILED ? nullptr : small;
  }
  void* reserved = budget.FreshAddresses(bytes);
  return reserved != nullptr ? reserved : MapHugePages(bytes, 0);
}

}  // namespace

LeanBlock& LeanBlock::operator=(LeanBlock&& other) noexcept {
  if (this != &other) {
    Free();
    data_ = other.data_;
    bytes_ = other.bytes_;
    mapped_ = other.mapped_;
    budget_ = other.budget_;
    other.data_ = nullptr;
    other.bytes_ = 0;
    other.budget_ = nullptr;
  }
  return *this;
}

MemoryRefusal LeanBlock::Allocate(MemoryBudget& budget, std::size_t bytes) {
  Free();
  if (bytes == 0) return MemoryRefusal::None;
  const bool mapped = bytes >= MAP_FROM_BYTES;
  void* data = mapped ? budget.Reuse(bytes) : nullptr;
  if (data == nullptr) {
    // Blocks kept for reuse give way to the one asked for.
    while (!budget.Take(bytes))
      if (!budget.DropKeptFor(bytes)) return MemoryRefusal::Budget;
    for (;;) {
      data = mapped ? MapAligned(budget, bytes) : std::malloc(bytes);
      if (data != nullptr || !budget.DropKept()) break;
    }
    if (data == nullptr) {
      budget.Give(bytes);
      return MemoryRefusal::System;
    }
  }
  data_ = data;
  bytes_ = bytes;
  mapped_ = mapped;
  budget_ = &budget;
  return MemoryRefusal::None;
}

void LeanBlock::Free() {
  if (data_ == nullptr) return;
  if (mapped_) {
    budget_->Keep(data_, bytes_);
  } else {
    std::free(data_);
    budget_->Give(bytes_);
  }
  data_ = nullptr;
  bytes_ = 0;
  budget_ = nullptr;
}

}  // namespace exactcount
