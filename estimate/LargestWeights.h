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

  // Takes one weight; keeps it when it may be among the `capacity` largest taken so far. A trial
  // costs a comparison and at most an append: the surplus is cut once it reaches the capacity again.
  void Add(double x) {
    if (capacity_ == 0 || (kept_.size() >= capacity_ && x <= floor_)) return;
    kept_.push_back(x);
    if (kept_.size() >= 2 * capacity_) Trim();
  }

  // Takes the weights kept by another set; the capacity becomes the larger of the two.
  void Merge(const LargestWeights& other) {
    // A floor set for a smaller capacity bounds too high for a larger one: it waits for the next cut.
    if (other.capacity_ > capacity_) floor_ = 0;
    capacity_ = std::max(capacity_, other.capacity_);
    for (const double x : other.kept_) Add(x);
  }

  // Returns the `count` largest of the weights kept, with capacity `count`.
  LargestWeights Largest(std::size_t count) const {
    LargestWeights largest(count);
    for (const double x : kept_) largest.Add(x);
    return largest;
  }

  // Returns how many weights are kept at most.
  std::size_t Capacity() const { return capacity_; }
  // Returns the weights kept, largest first.
  std::vector<double> Descending() const {
    std::vector<double> sorted = kept_;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    if (sorted.size() > capacity_) sorted.resize(capacity_);
    return sorted;
  }

  // Two sets are equal when they keep the same weights at the same capacity.
  friend bool operator==(const LargestWeights& a, const LargestWeights& b) {
    return a.capacity_ == b.capacity_ && a.Descending() == b.Descending();
  }

 private:
  // Keeps the `capacity` largest and sets the floor at the smallest of them.
  void Trim() {
    std::nth_element(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(capacity_ - 1), kept_.end(),
                     std::greater<>());
    kept_.resize(capacity_);
    floor_ = *std::min_element(kept_.begin(), kept_.end());
  }

  std::size_t capacity_ = 0;
  std::vector<double> kept_;  // the largest, unordered, and up to as many again not yet cut
  double floor_ = 0;          // once kept_ is full: no weight at or below it can enter the largest
};

}  // namespace estimate
