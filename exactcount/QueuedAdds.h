#pragma once
// Additions into a state table, each held back for a few others after its
// slot was asked for from memory: the frontier tables outgrow the caches,
// and so a step would otherwise wait on nearly every addition.

#include <cstddef>

namespace exactcount {

template <typename Table, typename Key, typename Count, std::size_t DEPTH = 16>
class QueuedAdds {
 public:
  explicit QueuedAdds(Table& table) : table_(table) {}

  // Queues the addition of the count (which must stay put until it is done)
  // to the state's count; returns false when an addition done to make room
  // found the table out of budget.
  bool Add(Key key, const Count& count) {
    bool fine = true;
    Pending& slot = queue_[next_];
    if (queued_ == DEPTH)
      fine = table_.Add(slot.key, *slot.count);
    else
      ++queued_;
    table_.Prefetch(key);
    slot = {key, &count};
    next_ = (next_ + 1) % DEPTH;
    return fine;
  }

  // Returns the states in the table, not counting those queued.
  std::size_t States() const { return table_.Size(); }

  // Does every queued addition; returns false when the table ran out of budget.
  bool Flush() {
    bool fine = true;
    for (; queued_ > 0 && fine; --queued_) {
      const Pending& slot = queue_[(next_ + DEPTH - queued_) % DEPTH];
      fine = table_.Add(slot.key, *slot.count);
    }
    queued_ = 0;
    return fine;
  }

 private:
  struct Pending {
    Key key;
    const Count* count;
  };
  Table& table_;
  Pending queue_[DEPTH];
  std::size_t next_ = 0;    // where the next addition goes, after the oldest is done
  std::size_t queued_ = 0;  // additions waiting
};

}  // namespace exactcount
