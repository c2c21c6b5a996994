#pragma once
// The successors a thread files during a step, under the partition each
// hashes to: chains of blocks of keys and source places, carved out of
// slabs of the thread's own, apart for each range of partitions. A slab
// goes back to the memory budget as soon as the last of its blocks has been
// merged, by whichever thread merged it; the merge takes the partitions in
// order, so the slabs of a range go back as it ends, and the successors
// already summed hold no memory while the rest are.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "LeanBlock.h"

namespace exactcount {

// A slab of successor blocks, freed with its last block.
struct SuccessorSlab {
  LeanBlock memory;
  std::atomic<std::size_t> live{1};  // blocks not yet freed, and one while its arena carves from it
};

// Drops one hold on the slab; frees it with the last.
inline void ReleaseSlab(SuccessorSlab* slab) {
  if (slab->live.fetch_sub(1, std::memory_order_acq_rel) == 1) delete slab;
}

// One thread's slabs, carved into blocks.
class SlabArena {
 public:
  SlabArena(MemoryBudget& budget, std::size_t slabBytes) : budget_(budget), slabBytes_(slabBytes) {}
  ~SlabArena() {
    if (slab_ != nullptr) ReleaseSlab(slab_);
  }
  SlabArena(const SlabArena&) = delete;
  SlabArena& operator=(const SlabArena&) = delete;

  // Returns room for the bytes (a multiple of 16, at most the slab's size)
  // held in *slab for the caller, or nullptr when memory was refused, and why.
  std::byte* Carve(std::size_t bytes, SuccessorSlab** slab, MemoryRefusal& refusal) {
    if (slab_ == nullptr || used_ + bytes > slabBytes_) {
      if (slab_ != nullptr) ReleaseSlab(slab_);
      slab_ = new SuccessorSlab;
      refusal = slab_->memory.Allocate(budget_, slabBytes_);
      if (refusal != MemoryRefusal::None) {
        delete slab_;
        slab_ = nullptr;
        return nullptr;
      }
      used_ = 0;
    }
    std::byte* room = ArrayOf<std::byte>(slab_->memory) + used_;
    used_ += bytes;
    slab_->live.fetch_add(1, std::memory_order_relaxed);
    *slab = slab_;
    return room;
  }

 private:
  MemoryBudget& budget_;
  std::size_t slabBytes_;
  SuccessorSlab* slab_ = nullptr;
  std::size_t used_ = 0;
};

// The ranges of partitions whose successors a thread files in slabs apart.
inline constexpr int SUCCESSOR_RANGE_BITS = 3;

// One thread's arenas, one for each range of consecutive partitions.
class RangedArenas {
 public:
  // Arenas for the 2^partitionBits partitions, in at most
  // 2^SUCCESSOR_RANGE_BITS ranges.
  RangedArenas(MemoryBudget& budget, std::size_t slabBytes, int partitionBits)
      : shift_(partitionBits > SUCCESSOR_RANGE_BITS ? partitionBits - SUCCESSOR_RANGE_BITS : 0) {
    for (std::size_t range = 0; range < (std::size_t{1} << (partitionBits - shift_)); ++range)
      arenas_.push_back(std::make_unique<SlabArena>(budget, slabBytes));
  }

  // Returns the arena of the partition's range.
  SlabArena& For(std::size_t partition) { return *arenas_[partition >> shift_]; }

 private:
  int shift_;
  std::vector<std::unique_ptr<SlabArena>> arenas_;
};

// The successors filed by one thread under one partition, each with a tag:
// the place of its source state, or its count itself.
template <typename Key, typename Tag = std::uint32_t>
class SuccessorChain {
 public:
  // The head of a block; its keys and then their tags follow.
  struct Block {
    Block* next;
    SuccessorSlab* slab;
    std::size_t filled;
    std::size_t pad;  // keeps the keys 16-byte aligned
  };
  static_assert(sizeof(Block) % 16 == 0);

  SuccessorChain() = default;
  SuccessorChain(const SuccessorChain&) = delete;
  SuccessorChain& operator=(const SuccessorChain&) = delete;
  SuccessorChain(SuccessorChain&& other) noexcept : first_(other.first_), last_(other.last_), total_(other.total_) {
    other.first_ = other.last_ = nullptr;
  }
  ~SuccessorChain() { Free(); }

  // Returns the bytes of a block of the given capacity.
  static std::size_t BlockBytes(std::size_t capacity) {
    return (sizeof(Block) + capacity * (sizeof(Key) + sizeof(Tag)) + 15) / 16 * 16;
  }

  // Files a successor and its tag in blocks of `capacity`; returns who refused memory for a new block, or None.
  MemoryRefusal Push(Key key, Tag tag, SlabArena& arena, std::size_t capacity) {
    Block* last = last_;
    if (last == nullptr || last->filled == capacity) {
      const MemoryRefusal refusal = AddBlock(arena, capacity);
      if (refusal != MemoryRefusal::None) return refusal;
      last = last_;
    }
    const std::size_t filled = last->filled;
    Keys(last)[filled] = key;
    Tags(last, capacity)[filled] = tag;
    last->filled = filled + 1;
    ++total_;
    return MemoryRefusal::None;
  }

  std::size_t Total() const { return total_; }
  Block* First() const { return first_; }
  static Key* Keys(Block* block) { return reinterpret_cast<Key*>(block + 1); }
  // The tags of a block of the capacity (a power of two, so they stay aligned).
  static Tag* Tags(Block* block, std::size_t capacity) {
    return reinterpret_cast<Tag*>(Keys(block) + capacity);
  }

  // Frees every block.
  void Free() {
    for (Block* block = first_; block != nullptr;) {
      Block* next = block->next;
      ReleaseSlab(block->slab);
      block = next;
    }
    first_ = last_ = nullptr;
    total_ = 0;
  }

 private:
  // Adds an empty block of the capacity at the end; returns who refused
  // memory for it, or None. Kept out of line, so that Push stays small
  // enough to inline.
  [[gnu::noinline]] MemoryRefusal AddBlock(SlabArena& arena, std::size_t capacity) {
    SuccessorSlab* slab = nullptr;
    MemoryRefusal refusal = MemoryRefusal::None;
    std::byte* room = arena.Carve(BlockBytes(capacity), &slab, refusal);
    if (room == nullptr) return refusal;
    Block* block = new (room) Block{nullptr, slab, 0, 0};
    (last_ == nullptr ? first_ : last_->next) = block;
    last_ = block;
    return MemoryRefusal::None;
  }

  Block* first_ = nullptr;
  Block* last_ = nullptr;
  std::size_t total_ = 0;
};

}  // namespace exactcount
