#pragma once
// The bytes that the frontier arrays of one count may hold at once, taken and
// given back by any thread, and the most held so far; and the large blocks
// given back, kept mapped for the next that asks for as many bytes (a step
// asks for the same slab sizes cell after cell, and fresh pages cost the
// system a fault each). Kept blocks count as held until they are dropped.

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace exactcount {

// Who refused memory: nobody, the budget, or the system.
enum class MemoryRefusal { None, Budget, System };

class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t limitBytes) : limit_(limitBytes) {}
  ~MemoryBudget() { DropKept(); }
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // Returns true and counts the bytes as held when they fit in the budget.
  bool Take(std::uint64_t bytes) {
    std::uint64_t held = held_.load(std::memory_order_relaxed);
    do {
      if (bytes > limit_ - held) return false;
    } while (!held_.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    Use(bytes);
    return true;
  }
  // Hands back bytes taken before (and in use).
  void Give(std::uint64_t bytes) {
    held_.fetch_sub(bytes, std::memory_order_relaxed);
    inUse_.fetch_sub(bytes, std::memory_order_relaxed);
  }

  // Returns the bytes held now.
  std::uint64_t Held() const { return held_.load(std::memory_order_relaxed); }
  // Returns the most bytes held at once so far, those kept for reuse not counted.
  std::uint64_t Peak() const { return peak_.load(std::memory_order_relaxed); }
  std::uint64_t Limit() const { return limit_; }

  // Keeps a mapped block of the bytes, still held, for Reuse, when its size
  // is a whole number of 64 KiB (the sizes that slabs and tables come in)
  // and the blocks kept stay within the bytes in use (or 64 MiB): a step
  // frees about as much as the next one asks for, in the same sizes. Else
  // unmaps it and gives its bytes back.
  void Keep(void* data, std::size_t bytes) {
    {
      const std::lock_guard lock(keptMutex_);
      const std::uint64_t inUse = inUse_.load(std::memory_order_relaxed) - bytes;
      if (bytes % (std::size_t{64} << 10) == 0 && keptBytes_ + bytes <= std::max<std::uint64_t>(inUse, 64 << 20)) {
        kept_.push_back(Kept{data, bytes, age_});
        keptBytes_ += bytes;
        inUse_.fetch_sub(bytes, std::memory_order_relaxed);
        return;
      }
    }
    munmap(data, bytes);
    Give(bytes);
  }
  // Returns a kept block of exactly the bytes, held on, or nullptr.
  void* Reuse(std::size_t bytes) {
    const std::lock_guard lock(keptMutex_);
    for (std::size_t k = kept_.size(); k-- > 0;) {
      if (kept_[k].bytes != bytes) continue;
      void* data = kept_[k].data;
      kept_[k] = kept_.back();
      kept_.pop_back();
      keptBytes_ -= bytes;
      Use(bytes);
      return data;
    }
    return nullptr;
  }
  // Starts the next age (a step across a cell), and unmaps the blocks kept
  // before the last age began and not reused since: sizes that the steps
  // have outgrown.
  void Age() {
    const std::lock_guard lock(keptMutex_);
    ++age_;
    std::size_t left = 0;
    for (const Kept& block : kept_) {
      if (block.age + 1 >= age_) {
        kept_[left++] = block;
        continue;
      }
      munmap(block.data, block.bytes);
      held_.fetch_sub(block.bytes, std::memory_order_relaxed);
      keptBytes_ -= block.bytes;
    }
    kept_.resize(left);
  }
  // Unmaps every kept block and gives its bytes back; returns whether there was any.
  bool DropKept() {
    const std::lock_guard lock(keptMutex_);
    const bool any = !kept_.empty();
    for (const Kept& block : kept_) {
      munmap(block.data, block.bytes);
      held_.fetch_sub(block.bytes, std::memory_order_relaxed);
    }
    kept_.clear();
    keptBytes_ = 0;
    return any;
  }

 private:
  // Counts the bytes as in use, and the peak.
  void Use(std::uint64_t bytes) {
    const std::uint64_t now = inUse_.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::uint64_t peak = peak_.load(std::memory_order_relaxed);
    while (now > peak && !peak_.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
  }

  std::atomic<std::uint64_t> inUse_{0};  // held, less what is kept
  std::mutex keptMutex_;
  // A block kept for reuse, and the age it was kept in.
  struct Kept {
    void* data;
    std::size_t bytes;
    std::uint64_t age;
  };
  std::vector<Kept> kept_;
  std::uint64_t keptBytes_ = 0;
  std::uint64_t age_ = 0;
  std::uint64_t limit_;
  std::atomic<std::uint64_t> held_{0};
  std::atomic<std::uint64_t> peak_{0};
};

}  // namespace exactcount
