// Blocks from malloc when small, from mmap with huge pages asked for when large.

#include "LeanBlock.h"

#include <sys/mman.h>

#include <cstdlib>

namespace exactcount {
namespace {

// From this size a block is mapped on its own (and kept for reuse when freed).
constexpr std::size_t MAP_FROM_BYTES = std::size_t{64} << 10;
// From this size a mapped block is aligned to a huge page, and asks for huge pages.
constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{1} << 21;

// Returns anonymous memory of the bytes, from a huge page's bound when
// they fill one, or nullptr.
void* MapAligned(std::size_t bytes) {
  if (bytes < HUGE_PAGE_BYTES) {
    void* small = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return small == MAP_FAILED ? nullptr : small;
  }
  void* mapped = mmap(nullptr, bytes + HUGE_PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
  if (aligned > start) munmap(mapped, aligned - start);
  const std::uintptr_t end = start + bytes + HUGE_PAGE_BYTES;
  if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
  void* data = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(data, bytes, MADV_HUGEPAGE);
#endif
  return data;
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
      if (!budget.DropKept()) return MemoryRefusal::Budget;
    for (;;) {
      data = mapped ? MapAligned(bytes) : std::malloc(bytes);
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
