#pragma once
// The largest weights of a set of trials, as many as the tail fit of the
// whole run can ask for. Keeping the K largest is exact and mergeable: the K
// largest of a union are the K largest of the parts' K largest, so a run, any
// split of it into blocks or shards, and any order of merging keep the same
// values.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace estimate {

class LargestWeights {
 public:
  LargestWeights() = default;
  explicit LargestWeights(std::size_t capacity) : capacity_(capacity) {}

  // Takes one weight; keeps it when it is among the `capacity` largest taken so far.
  void Add(double x) {
    if (heap_.size() < capacity_) {
      heap_.push_back(x);
      std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
    } else if (capacity_ != 0 && x > heap_.front()) {
      std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
      heap_.back() = x;
      std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
    }
  }

  // Takes the weights kept by another set; the capacity becomes the larger of the two.
  void Merge(const LargestWeights& other) {
    capacity_ = std::max(capacity_, other.capacity_);
    for (const double x : other.heap_) Add(x);
  }

  // Returns the `count` largest of the weights kept, with capacity `count`.
  LargestWeights Largest(std::size_t count) const {
    LargestWeights largest(count);
    for (const double x : heap_) largest.Add(x);
    return largest;
  }

  // Returns how many weights are kept at most.
  std::size_t Capacity() const { return capacity_; }
  // Returns the weights kept, largest first.
  std::vector<double> Descending() const {
    std::vector<double> sorted = heap_;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    return sorted;
  }

  // Two sets are equal when they keep the same weights at the same capacity.
  friend bool operator==(const LargestWeights& a, const LargestWeights& b) {
    return a.capacity_ == b.capacity_ && a.Descending() == b.Descending();
  }

 private:
  std::size_t capacity_ = 0;
  std::vector<double> heap_;  // a min-heap: the smallest kept weight first
};

}  // namespace estimate
