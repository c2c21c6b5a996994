#pragma once
// The bytes that the frontier arrays of one count may hold at once, taken and
// given back by any thread, and the most held so far; and the large blocks
// given back, kept mapped for the next that asks for as many bytes (a step
// asks for the same slab sizes cell after cell, and fresh pages cost the
// system a fault each). Kept blocks count as held until they are dropped.
//
// The blocks of whole huge pages come from one range of addresses reserved
// for the count, and their pages go back to the system without unmapping
// them, their addresses kept for the next block of their size: a mapping
// made or unmapped while other threads fault pages in waits for them all,
// and on many threads that cost milliseconds a block.

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace exactcount {

// The bytes of a huge page: blocks of whole ones come from the budget's reserved range.
inline constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{1} << 21;

// Returns anonymous memory of the bytes from a huge page's bound, huge
// pages asked for (the rest of the mapping around it unmapped), mapped with
// the extra flags, or nullptr.
inline void* MapHugePages(std::size_t bytes, int extraFlags) {
  void* mapped = mmap(nullptr, bytes + HUGE_PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | extraFlags, -1, 0);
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

// Who refused memory: nobody, the budget, or the system.
enum class MemoryRefusal { None, Budget, System };

class MemoryBudget {
 public:
  // The ages a kept block waits for reuse.
  static constexpr std::uint64_t KEPT_AGES = 4;

  explicit MemoryBudget(std::uint64_t limitBytes) : limit_(limitBytes) {}
  ~MemoryBudget() {
    DropKept();
    if (range_ != nullptr) munmap(range_, rangeBytes_);
  }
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
  // and the blocks kept stay within the most bytes in use so far (or 64
  // MiB): a step frees about as much as it and the next one ask for, in
  // the same sizes, much of it only as it ends (a slab of successors goes
  // with the last of its blocks merged), so that within the bytes in use at
  // the time a wide step would map fresh blocks as another thread hands
  // back the same. Else gives its memory back to the system, and its bytes.
  void Keep(void* data, std::size_t bytes) {
    {
      const std::lock_guard lock(keptMutex_);
      if (bytes % (std::size_t{64} << 10) == 0 && keptBytes_ + bytes <= std::max<std::uint64_t>(peak_.load(std::memory_order_relaxed), 64 << 20)) {
        kept_.push_back(Kept{data, bytes, age_});
        keptBytes_ += bytes;
        inUse_.fetch_sub(bytes, std::memory_order_relaxed);
        return;
      }
    }
    Release(data, bytes);
    Give(bytes);
  }
  // Returns a kept block of exactly the bytes, held on, or nullptr.
  void* Reuse(std::size_t bytes) {
    const std::lock_guard lock(keptMutex_);
    void* data = TakeOfBytes(kept_, bytes);
    if (data != nullptr) {
      keptBytes_ -= bytes;
      Use(bytes);
    }
    return data;
  }
  // Starts the next age (a step across a cell), and gives back to the
  // system the blocks kept and not reused for the last four ages: sizes
  // that the steps have outgrown. Four, so that the narrower frontiers at
  // the end of a row do not give back what the next row takes again.
  void Age() {
    const std::lock_guard lock(keptMutex_);
    ++age_;
    std::size_t left = 0;
    for (const Kept& block : kept_) {
      if (block.age + KEPT_AGES > age_) {
        kept_[left++] = block;
        continue;
      }
      DropLocked(block);
    }
    kept_.resize(left);
  }
  // Gives kept blocks back to the system, and their bytes, the longest kept
  // first, until the bytes fit within the limit beside those held or none
  // is left; returns whether there was any. The rest stay for reuse: a
  // step near the limit would else fault in afresh all the blocks it frees
  // and takes again.
  bool DropKeptFor(std::uint64_t bytes) {
    const std::lock_guard lock(keptMutex_);
    const bool any = !kept_.empty();
    while (!kept_.empty() && bytes > limit_ - std::min(limit_, held_.load(std::memory_order_relaxed))) {
      std::size_t oldest = 0;
      for (std::size_t k = 1; k < kept_.size(); ++k)
        if (kept_[k].age < kept_[oldest].age) oldest = k;
      const Kept block = kept_[oldest];
      kept_[oldest] = kept_.back();
      kept_.pop_back();
      DropLocked(block);
    }
    return any;
  }
  // Gives every kept block back to the system, and its bytes; returns whether there was any.
  bool DropKept() {
    const std::lock_guard lock(keptMutex_);
    const bool any = !kept_.empty();
    for (const Kept& block : kept_) DropLocked(block);
    kept_.clear();
    return any;
  }

  // Returns addresses for a block of the bytes (whole huge pages), their
  // pages to be faulted in, from the range reserved for the count, or
  // nullptr when the range has no room (or could not be reserved). The
  // range is reserved at the first call, twice the budget or 4 TiB at most
  // of addresses, no memory.
  void* FreshAddresses(std::size_t bytes) {
    const std::lock_guard lock(keptMutex_);
    if (void* data = TakeOfBytes(bare_, bytes)) return data;
    if (range_ == nullptr && !reserveTried_) {
      reserveTried_ = true;
      const std::uint64_t most = std::min<std::uint64_t>(limit_, std::uint64_t{1} << 41);
      rangeBytes_ = static_cast<std::size_t>((2 * most + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES);
      range_ = static_cast<std::byte*>(MapHugePages(rangeBytes_, MAP_NORESERVE));
      if (range_ == nullptr) return nullptr;
    }
    const std::size_t span = (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    if (range_ == nullptr || span > rangeBytes_ - rangeUsed_) return nullptr;
    void* data = range_ + rangeUsed_;
    rangeUsed_ += span;
    return data;
  }

  // Gives a mapped block's memory back to the system: in the reserved
  // range its pages are dropped and its addresses kept, else it is unmapped.
  void Release(void* data, std::size_t bytes) {
    const std::lock_guard lock(keptMutex_);
    ReleaseLocked(data, bytes);
  }

 private:
  // Returns the addresses of a block of exactly the bytes taken out of the
  // list (the last such), or nullptr when it has none.
  template <class Block>
  static void* TakeOfBytes(std::vector<Block>& blocks, std::size_t bytes) {
    for (std::size_t k = blocks.size(); k-- > 0;) {
      if (blocks[k].bytes != bytes) continue;
      void* data = blocks[k].data;
      blocks[k] = blocks.back();
      blocks.pop_back();
      return data;
    }
    return nullptr;
  }
  // Release, under keptMutex_.
  void ReleaseLocked(void* data, std::size_t bytes) {
    auto* start = static_cast<std::byte*>(data);
    if (range_ != nullptr && start >= range_ && start < range_ + rangeBytes_) {
      madvise(data, bytes, MADV_DONTNEED);
      bare_.push_back(Bare{data, bytes});
    } else {
      munmap(data, bytes);
    }
  }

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
  // Gives a kept block back to the system, and its bytes, under keptMutex_;
  // the caller takes it out of kept_.
  void DropLocked(const Kept& block) {
    ReleaseLocked(block.data, block.bytes);
    held_.fetch_sub(block.bytes, std::memory_order_relaxed);
    keptBytes_ -= block.bytes;
  }
  // Addresses in the reserved range whose pages were given back.
  struct Bare {
    void* data;
    std::size_t bytes;
  };
  std::vector<Bare> bare_;
  std::byte* range_ = nullptr;  // the reserved range, or nullptr
  std::size_t rangeBytes_ = 0;
  std::size_t rangeUsed_ = 0;  // from its start, by blocks and bare addresses
  bool reserveTried_ = false;
  std::uint64_t keptBytes_ = 0;
  std::uint64_t age_ = 0;
  std::uint64_t limit_;
  std::atomic<std::uint64_t> held_{0};
  std::atomic<std::uint64_t> peak_{0};
};

}  // namespace exactcount
