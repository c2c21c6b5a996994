// The frontier programme. The cells are taken row by row; the frontier runs
// below the cells done in the current row and below the whole row above
// elsewhere, and is crossed by width + 1 plugs: plug c is the edge down out
// of cell c of the row done last in that column, except the plug just after
// the current cell, which is the edge into it from the left. How a state
// steps across a cell is the cell rule (CellRule.h).
//
// A state's count is the number of ways to lay path pieces on the cells done
// that cross the frontier as the state says, with no cycle, every node of
// degree 0 or 2 but the start (degree 1), and every piece that does not run
// back to the start open at both ends. Once the target, the last cell, is
// done, the empty state counts the corner-to-corner paths. Each count is
// held as residues modulo the primes of the pass.
//
// A cell is stepped in two rounds over all threads, without locks:
//   scatter: every thread steps a share of the states and files each
//     successor (its key and where its source state is) under the
//     partition its key hashes to, in blocks of its own;
//   merge: every partition, taken by one thread, is summed in a hash table
//     small enough for the core's own cache and written out exactly sized.
// The partitions so written are the next frontier. The residues are the
// same whatever the threads, so the count is too.

#include "FrontierCount.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "CellRule.h"
#include "CountPrimes.h"
#include "LeanBlock.h"
#include "MemoryBudget.h"
#include "SuccessorSlabs.h"
#include "WorkerPool.h"

namespace exactcount {
namespace {

using Clock = std::chrono::steady_clock;

// How many states a thread steps between looks at the cancel flag.
constexpr std::size_t CHECK_EVERY = 4096;
// Frontiers of fewer states are stepped on one thread: waking the others costs more.
constexpr std::size_t PARALLEL_FROM_STATES = std::size_t{1} << 14;
// The bytes of successors a partition is sized for: its merge table stays in
// the core's cache. 18x18's widest steps, at 547K a partition of 4,096, took
// a tenth longer split into twice as many: the scatter lost more than the
// merge gained.
constexpr std::size_t PARTITION_BYTES = std::size_t{640} << 10;
// The most partitions, as bits: the place of a source state is its
// partition in these bits and its index in the rest of 32 (parts of up to
// 2^18 states, 4G states in all). Small partitions keep the slabs small as
// well, as a slab holds a few partitions' rooms: at 20x20 on 12 threads,
// 16,384 partitions leave less of the slabs unused than 4,096 (the arrays
// at their most 10.80 GiB against 11.25), at the same speed; 19x19 holds
// 7.0 GiB against 11.4, a twentieth slower.
constexpr int MOST_PARTITION_BITS = 14;
// The fewest partitions per thread where several run, so that they share the work evenly.
constexpr std::size_t PARTITIONS_PER_THREAD = 8;
// The most bytes of a frontier stepped on one thread straight into one merge
// table; larger ones are filed by partition, each merged in the core's cache.
constexpr std::size_t DIRECT_MOST_BYTES = std::size_t{16} << 20;
// The fewest states of a frontier stepped straight into one table whose
// successors' slots are fetched ahead: below, the table stays in the core's
// cache and fetching costs more than it spares.
constexpr std::size_t FETCH_AHEAD_FROM_STATES = std::size_t{1} << 16;
// The most residues a pass holds per state whose additions are unrolled.
constexpr int MOST_FIXED_LANES = 8;

// Returns the hash whose top bits choose the first slot of a folded key in a merge table.
inline std::uint64_t SlotHash(std::uint64_t folded) { return (folded ^ (folded >> 29)) * 0xBF58476D1CE4E5B9ull; }

// Returns the number of residues per state: the fixed number, or when that
// is 0, the pass's.
template <int LANES>
inline int LaneCount(int passLanes) {
  return LANES > 0 ? LANES : passLanes;
}

// The states of a part of the frontier: keys, and for each key its
// residues side by side, in slabs of the frontier.
template <typename Key>
struct FrontierPart {
  Key* keys = nullptr;
  std::uint64_t* residues = nullptr;
  std::size_t size = 0;
};

// The frontier: its parts, the partitions of the step that made it, and
// the slabs that hold them, the keys apart from the residues (a step is done
// with the keys first).
template <typename Key>
struct Frontier {
  std::vector<FrontierPart<Key>> parts;
  int partBits = 0;  // parts.size() is 2^partBits
  std::vector<LeanBlock> keySlabs, residueSlabs;
  std::size_t States() const {
    std::size_t states = 0;
    for (const FrontierPart<Key>& part : parts) states += part.size;
    return states;
  }
};

// The most rooms for parts a slab is made to hold, and the fewest slabs a
// thread is to fill with the parts it writes. A part is written in room for
// every successor of its partition, which at the widest frontiers is a
// large share of a slab of 4 MiB (a sixth at 20x20): with slabs of four
// rooms or more, the end of a slab, where the next room does not fit, is a
// small share of it, and so is a thread's last slab, part empty, of all it
// writes.
constexpr std::size_t ROOMS_A_SLAB = 4;
constexpr std::size_t SLABS_A_THREAD = 8;

// Returns how many rooms for parts a slab is made to hold where the threads
// write the parts of the partitions: ROOMS_A_SLAB where each thread fills
// SLABS_A_THREAD slabs so, fewer (at least 1) where it writes fewer parts.
inline std::size_t RoomsASlab(std::size_t partitions, int threads) {
  const std::size_t partsAThread = partitions / static_cast<std::size_t>(std::max(threads, 1));
  return std::clamp<std::size_t>(partsAThread / SLABS_A_THREAD, 1, ROOMS_A_SLAB);
}

// One thread's slabs for the parts it writes, each array carved exactly
// sized from the present slab.
class PartArena {
 public:
  // Slabs of at least `slabBytes`, and of `rooms` times the room that opens them.
  PartArena(MemoryBudget& budget, std::size_t slabBytes, std::size_t rooms)
      : budget_(budget), slabBytes_(slabBytes), rooms_(rooms) {}

  // Returns room for the bytes, or nullptr when memory was refused, and why.
  std::byte* Carve(std::size_t bytes, MemoryRefusal& refusal) {
    bytes = (bytes + 15) / 16 * 16;
    if (slabs_.empty() || used_ + bytes > slabs_.back().Bytes()) {
      // A slab larger than the step's is a power of two too, and so taken
      // again by the parts of the next steps, whose rooms are about as large.
      std::size_t slabBytes = slabBytes_;
      while (slabBytes < rooms_ * bytes) slabBytes *= 2;
      slabs_.emplace_back();
      refusal = slabs_.back().Allocate(budget_, slabBytes);
      if (refusal != MemoryRefusal::None) {
        slabs_.pop_back();
        return nullptr;
      }
      used_ = 0;
    }
    std::byte* room = ArrayOf<std::byte>(slabs_.back()) + used_;
    used_ += bytes;
    last_ = bytes;
    return room;
  }
  // Gives back the end of the last room carved, of which only `bytes` are kept.
  void Keep(std::size_t bytes) {
    used_ -= last_ - (bytes + 15) / 16 * 16;
    last_ = 0;
  }
  // Hands the slabs over to the frontier.
  void MoveInto(std::vector<LeanBlock>& slabs) {
    for (LeanBlock& slab : slabs_) slabs.push_back(std::move(slab));
    slabs_.clear();
  }

 private:
  MemoryBudget& budget_;
  std::size_t slabBytes_;
  std::size_t rooms_;
  std::vector<LeanBlock> slabs_;
  std::size_t used_ = 0;
  std::size_t last_ = 0;  // the bytes of the last room carved
};

// Returns the place of state `index` of part `part` in 32 bits.
inline std::uint32_t SourcePlace(std::size_t part, std::size_t index, int partBits) {
  return static_cast<std::uint32_t>((part << (32 - partBits)) | index);
}

// What a count carries from cell to cell besides its states.
struct PassRun {
  const CellPlan& plan;
  const CountLimits& limits;
  MemoryBudget& budget;
  WorkerPool& pool;
  std::vector<std::uint64_t> primes;  // this pass's
  std::uint64_t& stepped;             // the states stepped across cells so far, all passes
  std::size_t& widest;
  int pass;
  int passes;
  int primesLeft = 0;  // not counted yet, this pass's among them
  bool widened = false;  // the counts were widened into residues
  std::uint64_t exactLimit = 0;  // the least of the primes: counts below it are their own residues
  std::size_t slabBytes = std::size_t{64} << 10;  // of the slabs of the steps so far: it only grows, so that freed slabs fit the next
  std::size_t directStates = 0;  // held by the arrays of the direct steps so far: it only grows, so that freed arrays fit the next
  bool wholeFirst = true;        // the first cells hold the counts whole, in one word
  double successorsPerState = 0;  // filed in the last step scattered, a state stepped from
  CountOutcome stop = CountOutcome::Done;
  std::atomic<bool> halt{false};
  std::atomic<int> refusal{static_cast<int>(MemoryRefusal::None)};

  // Returns true when a thread must stop its share now: cancelled, or
  // memory refused.
  bool Halting() {
    if (limits.cancel && limits.cancel->load(std::memory_order_relaxed)) halt.store(true, std::memory_order_relaxed);
    return halt.load(std::memory_order_relaxed);
  }
  // Notes that memory was refused, and halts every thread.
  void Refuse(MemoryRefusal why) {
    int none = static_cast<int>(MemoryRefusal::None);
    refusal.compare_exchange_strong(none, static_cast<int>(why));
    halt.store(true, std::memory_order_relaxed);
  }
  // Notes why the count stops, once a step has halted.
  void NoteStop() {
    const auto why = static_cast<MemoryRefusal>(refusal.load());
    if (why == MemoryRefusal::Budget)
      stop = CountOutcome::OverBudget;
    else if (why == MemoryRefusal::System)
      stop = CountOutcome::SystemRefused;
    else
      stop = CountOutcome::Cancelled;
  }
  // Tells the progress callback, if any, the cells done and the states now.
  void Report(int cellsDone, std::size_t states) const {
    if (limits.progress)
      limits.progress(CountProgress{cellsDone, static_cast<int>(plan.cells.size()), states, budget.Held(), pass, passes});
  }
};

// A thread's table for summing one partition's successors, kept from cell
// to cell. Its slots hold keys and the index of each key's state in the
// arrays of the part being written, where the states are entered in the
// order they come and their counts summed, so that the part is written as
// the partition is summed. EXACT tables hold each count itself in one lane
// and note a sum that reaches the limit, below which a count is its own
// residue modulo every prime of the pass; the others add residues modulo
// the primes.
template <typename Key, int LANES, bool EXACT>
class MergeTable {
 public:
  // No state has every plug at START_PLUG, so the all-ones key marks an empty slot.
  static constexpr Key EMPTY = static_cast<Key>(~static_cast<Key>(0));

  MergeTable(MemoryBudget& budget, const std::vector<std::uint64_t>& primes, std::uint64_t limit)
      : budget_(budget),
        primes_(primes),
        limit_(limit),
        lanes_(EXACT ? 1 : LaneCount<LANES>(static_cast<int>(primes.size()))) {}
  MergeTable(const MergeTable&) = delete;
  MergeTable& operator=(const MergeTable&) = delete;

  // Returns true when a sum since the last Reset reached the limit (EXACT tables only).
  bool Reached() const { return reached_; }
  // Returns the states entered since the last Reset.
  std::size_t Size() const { return size_; }

  // Empties the table, makes room for about `states` states, and enters
  // the states from now on into the arrays, which hold `most` of them;
  // returns who refused memory, or None.
  MemoryRefusal Reset(std::size_t states, Key* keys, std::uint64_t* residues, std::size_t most) {
    std::size_t capacity = 16;
    while (capacity < states + states / 2) capacity *= 2;
    const MemoryRefusal refusal = Make(capacity);
    if (refusal != MemoryRefusal::None) return refusal;
    std::fill(ArrayOf<Key>(slotKeys_), ArrayOf<Key>(slotKeys_) + used_, EMPTY);
    size_ = 0;
    reached_ = false;
    keys_ = keys;
    residues_ = residues;
    most_ = most;
    return MemoryRefusal::None;
  }

  // Asks for the cache lines of the key's first slot, ahead of its Add.
  void Prefetch(Key key) const {
    const std::size_t i = static_cast<std::size_t>(SlotHash(FoldKey(key)) >> shift_);
    __builtin_prefetch(ArrayOf<Key>(slotKeys_) + i);
    __builtin_prefetch(ArrayOf<std::uint32_t>(slotStates_) + i);
  }

  // Enters the states from now on into these arrays, which hold `most` of
  // them and the states entered so far, copied over.
  void MoveArrays(Key* keys, std::uint64_t* residues, std::size_t most) {
    keys_ = keys;
    residues_ = residues;
    most_ = most;
  }
  // Returns how many more states the arrays hold.
  std::size_t Room() const { return most_ - size_; }

  // Adds the residues to the key's, entering the key if it is new; returns
  // who refused memory when the table had to grow, or None.
  MemoryRefusal Add(Key key, const std::uint64_t* residues) {
    return AddAll(&key, 1, [residues](std::size_t) { return residues; });
  }

  // Adds the residues of each of the `count` keys, those of keys[j] at
  // residuesOf(j), as Add does; returns who refused memory, or None. The
  // table's state is held in locals while it adds: the stores into the
  // arrays could otherwise be taken to change it, and it read again for
  // every key.
  template <typename ResiduesOf>
  MemoryRefusal AddAll(const Key* keys, std::size_t count, ResiduesOf residuesOf) {
    constexpr int FIXED = EXACT ? 1 : LANES;
    const int lanes = EXACT ? 1 : LaneCount<LANES>(lanes_);
    const auto width = static_cast<std::size_t>(lanes);
    std::uint64_t fixedPrimes[FIXED > 0 ? FIXED : 1];
    if constexpr (FIXED > 0 && !EXACT)
      for (int l = 0; l < FIXED; ++l) fixedPrimes[l] = primes_[static_cast<std::size_t>(l)];
    const std::uint64_t* primes = FIXED > 0 ? fixedPrimes : primes_.data();
    const std::uint64_t limit = limit_;
    bool reached = reached_;
    Key* slotKeys = ArrayOf<Key>(slotKeys_);
    std::uint32_t* slotStates = ArrayOf<std::uint32_t>(slotStates_);
    std::size_t mask = used_ - 1;
    std::size_t full = used_ / 4 * 3;
    int shift = shift_;
    Key* stateKeys = keys_;
    std::uint64_t* stateResidues = residues_;
    std::size_t size = size_;
    for (std::size_t j = 0; j < count; ++j) {
      const Key key = keys[j];
      const std::uint64_t* residues = residuesOf(j);
      for (std::size_t i = static_cast<std::size_t>(SlotHash(FoldKey(key)) >> shift);; i = (i + 1) & mask) {
        if (slotKeys[i] == key) {
          std::uint64_t* sum = stateResidues + slotStates[i] * width;
          if constexpr (EXACT) {
            // Both below the limit, under 2^62: the sum fits.
            sum[0] += residues[0];
            reached |= sum[0] >= limit;
          } else {
            for (int l = 0; l < lanes; ++l) sum[l] = AddModulo(sum[l], residues[l], primes[l]);
          }
          break;
        }
        if (slotKeys[i] == EMPTY) {
          // Every successor enters at most one state: the arrays hold them all.
          slotKeys[i] = key;
          slotStates[i] = static_cast<std::uint32_t>(size);
          stateKeys[size] = key;
          std::uint64_t* entered = stateResidues + size * width;
          for (int l = 0; l < lanes; ++l) entered[l] = residues[l];
          if (++size > full) {
            size_ = size;
            const MemoryRefusal refusal = Grow();
            if (refusal != MemoryRefusal::None) return refusal;
            slotKeys = ArrayOf<Key>(slotKeys_);
            slotStates = ArrayOf<std::uint32_t>(slotStates_);
            mask = used_ - 1;
            full = used_ / 4 * 3;
            shift = shift_;
          }
          break;
        }
      }
    }
    size_ = size;
    reached_ = reached;
    return MemoryRefusal::None;
  }

 private:
  // Makes the table `capacity` slots (a power of two), its memory kept for
  // the next partitions unless far too large; returns who refused memory, or None.
  MemoryRefusal Make(std::size_t capacity) {
    if (capacity > capacity_ || 8 * capacity < capacity_) {
      slotKeys_.Free();
      slotStates_.Free();
      capacity_ = 0;
      MemoryRefusal refusal = slotKeys_.Allocate(budget_, capacity * sizeof(Key));
      if (refusal == MemoryRefusal::None) refusal = slotStates_.Allocate(budget_, capacity * sizeof(std::uint32_t));
      if (refusal != MemoryRefusal::None) return refusal;
      capacity_ = capacity;
    }
    used_ = capacity;
    shift_ = 64;
    for (std::size_t c = capacity; c > 1; c /= 2) --shift_;
    return MemoryRefusal::None;
  }

  // Enters the states into twice the slots; returns who refused memory, or
  // None. Kept out of line, so that Add stays small enough to inline.
  [[gnu::noinline]] MemoryRefusal Grow() {
    capacity_ = 0;
    const MemoryRefusal refusal = Make(2 * used_);
    if (refusal != MemoryRefusal::None) return refusal;
    Key* slotKeys = ArrayOf<Key>(slotKeys_);
    std::uint32_t* slotStates = ArrayOf<std::uint32_t>(slotStates_);
    std::fill(slotKeys, slotKeys + used_, EMPTY);
    for (std::size_t k = 0; k < size_; ++k) {
      std::size_t i = static_cast<std::size_t>(SlotHash(FoldKey(keys_[k])) >> shift_);
      while (slotKeys[i] != EMPTY) i = (i + 1) & (used_ - 1);
      slotKeys[i] = keys_[k];
      slotStates[i] = static_cast<std::uint32_t>(k);
    }
    return MemoryRefusal::None;
  }

  MemoryBudget& budget_;
  const std::vector<std::uint64_t>& primes_;
  std::uint64_t limit_;
  int lanes_;
  bool reached_ = false;
  LeanBlock slotKeys_, slotStates_;
  std::size_t capacity_ = 0;  // slots allocated
  std::size_t used_ = 0;      // slots in use, a power of two
  std::size_t size_ = 0;      // states entered
  int shift_ = 64;
  Key* keys_ = nullptr;  // the arrays of the part being written
  std::uint64_t* residues_ = nullptr;
  std::size_t most_ = 0;
};

// Returns the number of partition bits for the next frontier from a frontier of n states.
int PartitionBits(std::size_t n, std::size_t bytesPerState, int threads) {
  int bits = 0;
  while (bits < MOST_PARTITION_BITS && ((2 * n * bytesPerState) >> bits) > PARTITION_BYTES) ++bits;
  if (threads > 1)
    while (bits < MOST_PARTITION_BITS && (std::size_t{1} << bits) < PARTITIONS_PER_THREAD * static_cast<std::size_t>(threads))
      ++bits;
  return bits;
}

// Returns the bytes of the slabs for a step from n states on the threads
// into the partitions, each state of `stateBytes`: a power of two, with
// about eight slabs of successors a thread (up to 4 MiB), and `rooms` times
// the room for the states a partition may write. One size serves the
// successors and the states written, so that the slabs of successors merged
// and of a frontier stepped from are taken again.
std::size_t SlabBytesFor(std::size_t n, std::size_t keyBytes, std::size_t stateBytes, int threads, std::size_t partitions,
                         std::size_t rooms) {
  const std::size_t successorBytes = 2 * n * (keyBytes + sizeof(std::uint32_t));
  const std::size_t partitionBytes = 2 * n / partitions * stateBytes;
  std::size_t slabBytes = std::size_t{64} << 10;
  while ((slabBytes < (std::size_t{4} << 20) && slabBytes * 8 * static_cast<std::size_t>(threads) < successorBytes) ||
         slabBytes < rooms * partitionBytes)
    slabBytes *= 2;
  return slabBytes;
}

// How a step across a cell ended.
enum class StepEnd {
  Done,     // the next frontier is made
  Reached,  // an EXACT step took a count to the limit: nothing made, the frontier kept
  Stopped,  // the count stops, for the reason in run.stop
};

// The merge tables of a pass, one a thread, kept from cell to cell.
template <typename Key, int LANES, bool EXACT>
using MergeTables = std::vector<std::unique_ptr<MergeTable<Key, LANES, EXACT>>>;

// Steps every state of `from` across the cell into `to`, freeing `from` on
// the way (but when an EXACT step reaches the limit); returns how it ended.
template <typename Key, int LANES, bool EXACT>
StepEnd StepCell(Frontier<Key>& from, Frontier<Key>& to, int cell, PassRun& run, MergeTables<Key, LANES, EXACT>& tables) {
  const CellStep step = StepAcross(run.plan, cell);
  const int lanes = EXACT ? 1 : LaneCount<LANES>(static_cast<int>(run.primes.size()));
  const auto width = static_cast<std::size_t>(lanes);
  const std::size_t n = from.States();
  const int threads = n < PARALLEL_FROM_STATES ? 1 : run.pool.Threads();
  const int bits = PartitionBits(n, sizeof(Key) + width * sizeof(std::uint64_t), threads);
  const std::size_t partitions = std::size_t{1} << bits;
  const int sourceBits = from.partBits;
  for (const FrontierPart<Key>& part : from.parts)
    if (part.size >> (32 - sourceBits) != 0) throw std::length_error("a frontier part too large to place in 32 bits");
  run.budget.Age();

  // Scatter: the successors of each part, filed by partition.
  // An exact step files each successor with the count of its source, read
  // in order here, so that its merge reads no source state; the others file
  // the source's place, and the merge reads its residues there.
  using Tag = std::conditional_t<EXACT, std::uint64_t, std::uint32_t>;
  using Chain = SuccessorChain<Key, Tag>;
  std::size_t blockCapacity = 64;
  while (blockCapacity < 8192 && blockCapacity * 4 * static_cast<std::size_t>(threads) * partitions < 2 * n) blockCapacity *= 2;
  const std::size_t rooms = RoomsASlab(partitions, threads);
  run.slabBytes = std::max({run.slabBytes, SlabBytesFor(n, sizeof(Key), width * sizeof(std::uint64_t), threads, partitions, rooms),
                            Chain::BlockBytes(blockCapacity)});
  const std::size_t slabBytes = run.slabBytes;
  std::vector<Chain> chains(static_cast<std::size_t>(threads) * partitions);
  std::atomic<std::size_t> nextPart{0};
  run.pool.Run(threads, [&](int t) {
    RangedArenas arenas(run.budget, slabBytes, bits);
    Chain* mine = chains.data() + static_cast<std::size_t>(t) * partitions;
    for (std::size_t p; (p = nextPart.fetch_add(1, std::memory_order_relaxed)) < from.parts.size();) {
      const FrontierPart<Key>& part = from.parts[p];
      const Key* keys = part.keys;
      for (std::size_t i = 0; i < part.size; ++i) {
        if (i % CHECK_EVERY == 0 && run.Halting()) return;
        Tag tag;
        if constexpr (EXACT)
          tag = part.residues[i];
        else
          tag = SourcePlace(p, i, sourceBits);
        StepKey(keys[i], step, [&](Key next) {
          const std::size_t q = bits == 0 ? 0 : static_cast<std::size_t>(KeyHash(next) >> (64 - bits));
          const MemoryRefusal refusal = mine[q].Push(next, tag, arenas.For(q), blockCapacity);
          if (refusal == MemoryRefusal::None) return true;
          run.Refuse(refusal);
          return false;
        });
      }
    }
  });
  if (run.halt) {
    run.NoteStop();
    return StepEnd::Stopped;
  }
  run.successorsPerState = 0;
  for (const Chain& chain : chains) run.successorsPerState += static_cast<double>(chain.Total());
  run.successorsPerState /= static_cast<double>(std::max<std::size_t>(n, 1));
  // An exact step that reaches the limit is stepped again from the same keys.
  if (!EXACT) from.keySlabs.clear();

  // Merge: each partition summed on its own and written out exactly sized.
  to.parts.clear();
  to.parts.resize(partitions);
  to.partBits = bits;
  while (tables.size() < static_cast<std::size_t>(threads))
    tables.push_back(std::make_unique<MergeTable<Key, LANES, EXACT>>(run.budget, run.primes, run.exactLimit));
  std::atomic<std::size_t> nextPartition{0};
  std::atomic<bool> reached{false};
  const std::uint32_t indexMask = sourceBits == 0 ? ~std::uint32_t{0} : (std::uint32_t{1} << (32 - sourceBits)) - 1;
  const FrontierPart<Key>* parts = from.parts.data();
  std::mutex slabsMutex;
  run.pool.Run(threads, [&](int t) {
    MergeTable<Key, LANES, EXACT>& table = *tables[static_cast<std::size_t>(t)];
    PartArena keyArena(run.budget, slabBytes, rooms), residueArena(run.budget, slabBytes, rooms);
    // The slabs written go to the next frontier whatever happens.
    struct HandOver {
      PartArena &keys, &residues;
      Frontier<Key>& to;
      std::mutex& mutex;
      ~HandOver() {
        const std::lock_guard lock(mutex);
        keys.MoveInto(to.keySlabs);
        residues.MoveInto(to.residueSlabs);
      }
    } handOver{keyArena, residueArena, to, slabsMutex};
    for (std::size_t q; (q = nextPartition.fetch_add(1, std::memory_order_relaxed)) < partitions;) {
      if (run.Halting() || (EXACT && reached.load(std::memory_order_relaxed))) return;
      // Successors repeat: a partition's states are about as many as the
      // states it came from, and fewer than half its successors; the table
      // grows should they be more.
      std::size_t successors = 0;
      for (int u = 0; u < threads; ++u) successors += chains[static_cast<std::size_t>(u) * partitions + q].Total();
      if (successors == 0) continue;
      // The part is written in room for every successor, its end given back after.
      MemoryRefusal refusal = MemoryRefusal::None;
      Key* partKeys = reinterpret_cast<Key*>(keyArena.Carve(successors * sizeof(Key), refusal));
      auto* partResidues = partKeys == nullptr ? nullptr
                                               : reinterpret_cast<std::uint64_t*>(
                                                     residueArena.Carve(successors * width * sizeof(std::uint64_t), refusal));
      if (partResidues == nullptr) return run.Refuse(refusal);
      refusal = table.Reset(std::max(n >> bits, successors / 2), partKeys, partResidues, successors);
      if (refusal != MemoryRefusal::None) return run.Refuse(refusal);
      for (int u = 0; u < threads; ++u) {
        Chain& chain = chains[static_cast<std::size_t>(u) * partitions + q];
        for (typename Chain::Block* block = chain.First(); block != nullptr; block = block->next) {
          const Key* keys = Chain::Keys(block);
          const Tag* tags = Chain::Tags(block, blockCapacity);
          const std::size_t filled = block->filled;
          if constexpr (EXACT) {
            refusal = table.AddAll(keys, filled, [tags](std::size_t j) { return tags + j; });
          } else {
            // Returns where the residues of the source at the place are.
            const auto residuesAt = [parts, sourceBits, indexMask, width](std::uint32_t place) {
              const FrontierPart<Key>& part = parts[sourceBits == 0 ? 0 : place >> (32 - sourceBits)];
              return part.residues + (place & indexMask) * width;
            };
            constexpr std::size_t AHEAD = 16;
            refusal = table.AddAll(keys, filled, [&residuesAt, tags, filled, width](std::size_t j) {
              if (j + AHEAD < filled) {
                // A source's residues may run into the next cache line.
                const std::uint64_t* ahead = residuesAt(tags[j + AHEAD]);
                __builtin_prefetch(ahead);
                if (width > 1) __builtin_prefetch(ahead + width - 1);
              }
              return residuesAt(tags[j]);
            });
          }
          if (refusal != MemoryRefusal::None) return run.Refuse(refusal);
        }
        chain.Free();
      }
      if (EXACT && table.Reached()) {
        reached.store(true, std::memory_order_relaxed);
        return;
      }
      to.parts[q] = FrontierPart<Key>{partKeys, partResidues, table.Size()};
      keyArena.Keep(table.Size() * sizeof(Key));
      residueArena.Keep(table.Size() * width * sizeof(std::uint64_t));
    }
  });
  if (run.halt) {
    run.NoteStop();
    return StepEnd::Stopped;
  }
  if (EXACT && reached) {
    to = Frontier<Key>{};
    return StepEnd::Reached;
  }
  from = Frontier<Key>{};
  run.stepped += n;
  return StepEnd::Done;
}

// Returns the bytes of a block for at least `bytes`: a whole number of
// 64 KiB and of an eighth of the power of two below, so that the blocks of a
// frontier that grows slowly come in few sizes, taken again from cell to
// cell, and hold at most an eighth more than asked for.
inline std::size_t RoomBytes(std::size_t bytes) {
  std::size_t grain = std::size_t{64} << 10;
  while (grain * 16 <= bytes) grain *= 2;
  return std::max(grain, (bytes + grain - 1) / grain * grain);
}

// Returns true when a step from n states of `bytesPerState` goes on one
// thread straight into one merge table: the frontier is stepped on one
// thread, and small enough that its table, its slots fetched ahead, is
// summed faster than partitions filed and merged.
inline bool StepsDirect(std::size_t n, std::size_t bytesPerState, const PassRun& run) {
  return run.limits.directSteps && (n < PARALLEL_FROM_STATES || run.pool.Threads() == 1) &&
         n * bytesPerState <= DIRECT_MOST_BYTES;
}

// Steps every state of `from` across the cell into `to` on this thread, each
// successor summed into one merge table as it comes: the source states are
// read in order and no successor is filed, which spares a pass over memory
// where one partition takes the whole next frontier. Frees `from` (but when
// an EXACT step reaches the limit); returns how it ended.
template <typename Key, int LANES, bool EXACT>
StepEnd StepCellDirect(Frontier<Key>& from, Frontier<Key>& to, int cell, PassRun& run,
                       MergeTables<Key, LANES, EXACT>& tables) {
  const CellStep step = StepAcross(run.plan, cell);
  const auto width = static_cast<std::size_t>(EXACT ? 1 : LaneCount<LANES>(static_cast<int>(run.primes.size())));
  const std::size_t n = from.States();
  run.budget.Age();
  if (tables.empty()) tables.push_back(std::make_unique<MergeTable<Key, LANES, EXACT>>(run.budget, run.primes, run.exactLimit));
  MergeTable<Key, LANES, EXACT>& table = *tables.front();
  // The next frontier is written in blocks that grow as it does, copied over.
  LeanBlock keyBlock, residueBlock;
  // Returns who refused memory, or None, once the arrays hold at least `states` states.
  const auto makeRoom = [&](std::size_t states) {
    const std::size_t most = RoomBytes(std::max(states, run.directStates) * sizeof(Key)) / sizeof(Key);
    run.directStates = most;
    LeanBlock keys, residues;
    MemoryRefusal refusal = keys.Allocate(run.budget, most * sizeof(Key));
    if (refusal == MemoryRefusal::None) refusal = residues.Allocate(run.budget, most * width * sizeof(std::uint64_t));
    if (refusal != MemoryRefusal::None) return refusal;
    if (keyBlock.Data() != nullptr) {
      std::copy_n(ArrayOf<Key>(keyBlock), table.Size(), ArrayOf<Key>(keys));
      std::copy_n(ArrayOf<std::uint64_t>(residueBlock), table.Size() * width, ArrayOf<std::uint64_t>(residues));
    }
    table.MoveArrays(ArrayOf<Key>(keys), ArrayOf<std::uint64_t>(residues), most);
    keyBlock = std::move(keys);
    residueBlock = std::move(residues);
    return MemoryRefusal::None;
  };
  // Where the table has left the core's cache, each successor waits in a
  // ring while its slot is fetched, and is summed AHEAD successors later.
  constexpr std::size_t AHEAD = 16;
  const bool fetchAhead = n >= FETCH_AHEAD_FROM_STATES;
  struct Waiting {
    Key key;
    const std::uint64_t* source;
  };
  Waiting ring[AHEAD] = {};
  std::size_t next = 0, waiting = 0, successors = 0;
  // A frontier grows by a few per cent a cell, at most twice.
  MemoryRefusal refusal = table.Reset(n, nullptr, nullptr, 0);
  if (refusal == MemoryRefusal::None) refusal = makeRoom(n + n / 8 + AHEAD + 2);
  for (std::size_t p = 0, stepped = 0; p < from.parts.size() && refusal == MemoryRefusal::None; ++p) {
    const FrontierPart<Key>& part = from.parts[p];
    for (std::size_t i = 0; i < part.size && refusal == MemoryRefusal::None; ++i, ++stepped) {
      if (stepped % CHECK_EVERY == 0 && run.Halting()) break;
      // A state enters at most two states, and those waiting as many as they are.
      if (table.Room() < AHEAD + 2 && (refusal = makeRoom(table.Size() + table.Size() / 2 + AHEAD + 2)) != MemoryRefusal::None)
        break;
      const std::uint64_t* source = part.residues + i * width;
      StepKey(part.keys[i], step, [&](Key successor) {
        ++successors;
        Waiting now{successor, source};
        if (fetchAhead) {
          // The successor takes its place in the ring, and the oldest is summed now.
          table.Prefetch(successor);
          std::swap(now, ring[next]);
          next = (next + 1) % AHEAD;
          if (waiting < AHEAD) return ++waiting, true;
        }
        refusal = table.Add(now.key, now.source);
        return refusal == MemoryRefusal::None;
      });
    }
  }
  // The oldest waits at `next` once the ring is full, else at its start.
  for (std::size_t k = waiting == AHEAD ? next : 0; waiting > 0 && refusal == MemoryRefusal::None; --waiting, k = (k + 1) % AHEAD)
    refusal = table.Add(ring[k].key, ring[k].source);
  if (refusal != MemoryRefusal::None) run.Refuse(refusal);
  if (run.halt) {
    run.NoteStop();
    return StepEnd::Stopped;
  }
  // The table's slots hold about as many bytes a successor as filing it would.
  run.successorsPerState = static_cast<double>(successors) / static_cast<double>(std::max<std::size_t>(n, 1));
  if (EXACT && table.Reached()) return StepEnd::Reached;
  to.parts.assign(1, FrontierPart<Key>{ArrayOf<Key>(keyBlock), ArrayOf<std::uint64_t>(residueBlock), table.Size()});
  to.partBits = 0;
  to.keySlabs.push_back(std::move(keyBlock));
  to.residueSlabs.push_back(std::move(residueBlock));
  from = Frontier<Key>{};
  run.stepped += n;
  return StepEnd::Done;
}

// Steps the frontier across the cells from `cell` on, advancing `cell`;
// returns Done once the last is stepped, Reached when an EXACT step would
// take a count to the limit (the frontier that before `cell`), or Stopped.
template <typename Key, int LANES, bool EXACT>
StepEnd StepCells(Frontier<Key>& frontier, int& cell, PassRun& run) {
  MergeTables<Key, LANES, EXACT> tables;
  const int cells = static_cast<int>(run.plan.cells.size());
  for (; cell < cells; ++cell) {
    const std::size_t states = frontier.States();
    if (run.limits.maxStatesStepped > 0 && run.stepped + states > run.limits.maxStatesStepped) {
      run.stop = CountOutcome::WorkLimit;
      return StepEnd::Stopped;
    }
    Frontier<Key> next;
    const std::size_t width = EXACT ? 1 : static_cast<std::size_t>(LaneCount<LANES>(static_cast<int>(run.primes.size())));
    const StepEnd end = StepsDirect(states, sizeof(Key) + width * sizeof(std::uint64_t), run)
                            ? StepCellDirect<Key, LANES, EXACT>(frontier, next, cell, run, tables)
                            : StepCell<Key, LANES, EXACT>(frontier, next, cell, run, tables);
    if (end != StepEnd::Done) return end;
    frontier = std::move(next);
    const std::size_t now = frontier.States();
    run.widest = std::max(run.widest, now);
    run.Report(cell + 1, now);
  }
  return StepEnd::Done;
}

// Gives every state of the frontier, whose counts are held exactly in one
// lane, the residues of its count in `lanes` lanes: the count itself in each,
// as it is below every prime of the pass; returns who refused memory, or
// None. A refusal leaves the frontier as it was.
template <typename Key>
MemoryRefusal Widen(Frontier<Key>& frontier, std::size_t lanes, MemoryBudget& budget, std::size_t slabBytes) {
  PartArena arena(budget, slabBytes, RoomsASlab(frontier.parts.size(), 1));
  std::vector<std::uint64_t*> wide(frontier.parts.size(), nullptr);
  for (std::size_t p = 0; p < frontier.parts.size(); ++p) {
    const FrontierPart<Key>& part = frontier.parts[p];
    if (part.size == 0) continue;
    MemoryRefusal refusal = MemoryRefusal::None;
    wide[p] = reinterpret_cast<std::uint64_t*>(arena.Carve(part.size * lanes * sizeof(std::uint64_t), refusal));
    if (wide[p] == nullptr) return refusal;
    for (std::size_t i = 0; i < part.size; ++i) std::fill_n(wide[p] + i * lanes, lanes, part.residues[i]);
  }
  for (std::size_t p = 0; p < frontier.parts.size(); ++p)
    if (wide[p] != nullptr) frontier.parts[p].residues = wide[p];
  std::vector<LeanBlock> slabs;
  arena.MoveInto(slabs);
  frontier.residueSlabs = std::move(slabs);
  return MemoryRefusal::None;
}

// Returns the count of the outcome that a refusal of memory gives.
CountOutcome RefusedOutcome(MemoryRefusal refusal) {
  return refusal == MemoryRefusal::Budget ? CountOutcome::OverBudget : CountOutcome::SystemRefused;
}

// Returns the bytes a state that a step of the lanes holds at the least
// when its successors, `successors` a state, file the place of their
// source, keys of `keyBytes`: at the end of the scatter the states stepped
// from and the successors; at the end of the merge the residues of the
// states stepped from, the states stepped to (about as many) and the
// successors of the last range of partitions.
double StepBytesAtLeast(std::size_t lanes, double successors, std::size_t keyBytes) {
  const double residues = 8.0 * static_cast<double>(lanes);
  const double filed = successors * static_cast<double>(keyBytes + sizeof(std::uint32_t));
  const double scattered = static_cast<double>(keyBytes) + residues + filed;
  const double merged = residues + static_cast<double>(keyBytes) + residues + filed / (1 << SUCCESSOR_RANGE_BITS);
  return std::max(scattered, merged);
}

// The bytes that the arrays of the steps after a widening take beyond
// those the frontier then holds at the least, as a share of them: the ends
// of slabs and blocks left unused, the merge tables, and the frontier's
// growth after. At 20x20 in passes of 3 lanes on 12 threads the widest
// frontier's steps held 12 per cent more than the frontier at the widening
// at the least (it had 3.5 per cent more states): 10.80 GiB, so that 3
// lanes fit in 12 GB (12e9 bytes).
constexpr double CARVING_ROOM = 1.15;

// Returns the most lanes, from 1 to `most`, that the steps after the
// widening of a frontier of `states` could hold within the budget's limit,
// from the bytes a state such a step holds at the least and the room that
// carving takes: a pass of more would be refused in its first steps.
std::size_t LanesThatFit(std::size_t states, double successors, std::size_t keyBytes, std::uint64_t limit, std::size_t most) {
  std::size_t lanes = most;
  while (lanes > 1 && static_cast<double>(states) * StepBytesAtLeast(lanes, successors, keyBytes) * CARVING_ROOM >
                          static_cast<double>(limit))
    --lanes;
  return lanes;
}

// Sets the residues of the paths, `width` of them, from the empty state of
// the frontier after the target, whose residues are `held` a state (1: the
// count itself, every prime's residue).
template <typename Key>
void ReadPaths(const Frontier<Key>& frontier, std::size_t width, std::size_t held, std::vector<std::uint64_t>& residues) {
  residues.assign(width, 0);
  for (const FrontierPart<Key>& part : frontier.parts)
    for (std::size_t i = 0; i < part.size; ++i)
      if (part.keys[i] == Key{0})
        for (std::size_t l = 0; l < width; ++l) residues[l] = part.residues[i * held + (held == 1 ? 0 : l)];
}

// Steps the widened frontier across the cells from `cell` on with the
// additions unrolled for the pass's number of residues; returns Done or Stopped.
template <typename Key>
StepEnd StepResidueCells(Frontier<Key>& frontier, int cell, PassRun& run) {
  switch (run.primes.size()) {
    case 1: return StepCells<Key, 1, false>(frontier, cell, run);
    case 2: return StepCells<Key, 2, false>(frontier, cell, run);
    case 3: return StepCells<Key, 3, false>(frontier, cell, run);
    case 4: return StepCells<Key, 4, false>(frontier, cell, run);
    case 5: return StepCells<Key, 5, false>(frontier, cell, run);
    case 6: return StepCells<Key, 6, false>(frontier, cell, run);
    case 7: return StepCells<Key, 7, false>(frontier, cell, run);
    case 8: return StepCells<Key, 8, false>(frontier, cell, run);
    default: return StepCells<Key, 0, false>(frontier, cell, run);
  }
  static_assert(MOST_FIXED_LANES == 8);
}

// Runs the pass over every cell, the first ones (when run.wholeFirst) with
// exact counts in one lane for as long as every count stays below each
// prime of the pass, then with the residues; returns the outcome and, when
// done, sets the residues of the paths. Where the counts are widened into
// residues, the pass keeps as many of its primes as the steps after could
// hold (LanesThatFit), and fewer while the widening itself is refused: the
// primes it gives up are left to the next passes, and the cells counted
// whole are not counted again for this one.
template <typename Key>
CountOutcome RunPass(PassRun& run, std::vector<std::uint64_t>& residues) {
  Frontier<Key> frontier;
  {
    // Before the first cell the frontier is empty, and one way leads there.
    frontier.keySlabs.emplace_back();
    frontier.residueSlabs.emplace_back();
    MemoryRefusal refusal = frontier.keySlabs.back().Allocate(run.budget, sizeof(Key));
    if (refusal == MemoryRefusal::None) refusal = frontier.residueSlabs.back().Allocate(run.budget, sizeof(std::uint64_t));
    if (refusal != MemoryRefusal::None) return RefusedOutcome(refusal);
    FrontierPart<Key> first{ArrayOf<Key>(frontier.keySlabs.back()), ArrayOf<std::uint64_t>(frontier.residueSlabs.back()), 1};
    first.keys[0] = Key{0};
    first.residues[0] = 1;
    frontier.parts.push_back(first);
  }
  run.widest = std::max<std::size_t>(run.widest, 1);
  int cell = 0;
  StepEnd end = run.wholeFirst ? StepCells<Key, 1, true>(frontier, cell, run) : StepEnd::Reached;
  if (end == StepEnd::Stopped) return run.stop;
  if (end == StepEnd::Done) {
    ReadPaths(frontier, run.primes.size(), 1, residues);
    return CountOutcome::Done;
  }
  if (run.wholeFirst) {
    const std::size_t lanes = LanesThatFit(frontier.States(), run.successorsPerState, sizeof(Key), run.budget.Limit(), run.primes.size());
    run.primes.resize(lanes);
  }
  for (;;) {
    const MemoryRefusal refusal = Widen(frontier, run.primes.size(), run.budget, run.slabBytes);
    if (refusal == MemoryRefusal::None) break;
    if (!run.wholeFirst || run.primes.size() == 1) return RefusedOutcome(refusal);
    run.primes.pop_back();
  }
  run.widened = true;
  run.passes = run.pass - 1 + (run.primesLeft + static_cast<int>(run.primes.size()) - 1) / static_cast<int>(run.primes.size());
  end = StepResidueCells(frontier, cell, run);
  if (end == StepEnd::Stopped) return run.stop;
  ReadPaths(frontier, run.primes.size(), run.primes.size(), residues);
  return CountOutcome::Done;
}

}  // namespace

template <typename Key>
ResidueRun ResiduesOnPlan(const CellPlan& plan, const std::vector<int>& primeIndices, const CountLimits& limits) {
  const Clock::time_point started = Clock::now();
  const std::vector<std::uint64_t>& table = CountPrimes();
  for (int index : primeIndices)
    if (index < 0 || index >= MOST_PRIMES) throw std::invalid_argument("a prime index out of the table");
  ResidueRun result{CountOutcome::Done, {}, 0, 0, 0, 0, 0};
  MemoryBudget budget(limits.maxMemoryBytes);
  WorkerPool pool(std::max(1, limits.jobs));
  std::uint64_t stepped = 0;
  const int all = static_cast<int>(primeIndices.size());
  int perPass = limits.primesPerPass > 0 ? std::min(limits.primesPerPass, all) : all;
  bool wholeFirst = true;
  for (int done = 0; done < all && result.outcome == CountOutcome::Done;) {
    const int remaining = all - done;
    const int passes = result.passes + (remaining + perPass - 1) / perPass;
    PassRun run{plan, limits, budget, pool, {}, stepped, result.widestStates, result.passes + 1, passes};
    run.wholeFirst = wholeFirst;
    run.primesLeft = remaining;
    for (int k = done; k < done + std::min(perPass, remaining); ++k)
      run.primes.push_back(table[static_cast<std::size_t>(primeIndices[static_cast<std::size_t>(k)])]);
    run.exactLimit = *std::min_element(run.primes.begin(), run.primes.end());
    std::vector<std::uint64_t> residues;
    CountOutcome outcome;
    try {
      outcome = RunPass<Key>(run, residues);
    } catch (const std::bad_alloc&) {
      outcome = CountOutcome::SystemRefused;
    }
    // The next passes take no more primes than this one kept at its widening.
    perPass = static_cast<int>(run.primes.size());
    const bool refused = outcome == CountOutcome::OverBudget || outcome == CountOutcome::SystemRefused;
    if (refused && perPass > 1 && (run.widened || !wholeFirst)) {
      // Memory first: the same primes again, fewer at a time.
      perPass = (perPass + 1) / 2;
      continue;
    }
    if (refused && wholeFirst) {
      // Whole counts file 8 bytes a successor, and step a cell again when
      // one reaches the least prime, so they may hold more than the
      // residues do, and as many whatever the primes (a refusal before the
      // widening, or of one prime a pass): residues from the first cell on.
      wholeFirst = false;
      continue;
    }
    result.outcome = outcome;
    if (outcome != CountOutcome::Done) break;
    result.residues.insert(result.residues.end(), residues.begin(), residues.end());
    done += static_cast<int>(run.primes.size());
    ++result.passes;
    result.mostPrimesAPass = std::max(result.mostPrimesAPass, static_cast<int>(run.primes.size()));
  }
  if (result.outcome != CountOutcome::Done) result.residues.clear();
  result.peakBytes = budget.Peak();
  result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  return result;
}

template ResidueRun ResiduesOnPlan<std::uint64_t>(const CellPlan&, const std::vector<int>&, const CountLimits&);
template ResidueRun ResiduesOnPlan<WideKey>(const CellPlan&, const std::vector<int>&, const CountLimits&);

}  // namespace exactcount
