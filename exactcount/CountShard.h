#pragma once
// A count split across machines: shard K of N counts the residues of its
// share of the count's primes (every N-th, from the K-th) and writes them as
// one checksummed line of JSON; the merge joins the shards of one count by
// the Chinese remainder theorem, once it has made sure they belong together,
// and checks the join with the spare prime.
//
// A shard file holds, in this order: format ("gridpaths count shard 1"),
// program, grid ("RxC"), paths ("all" or "deadwalk-reachable"), shard and
// shards (K and N), primes (the count's primes, the spare among them),
// indices (this shard's, into the table of CountPrimes), moduli (those
// primes, as decimal strings), residues (decimal strings), seconds, states
// (the widest frontier), and the checksum.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "GridSize.h"
#include "PathCount.h"

namespace exactcount {

inline constexpr const char* COUNT_SHARD_FORMAT = "gridpaths count shard 1";
// The largest count shard file read: real ones hold a few hundred bytes.
inline constexpr std::size_t MAX_COUNT_SHARD_BYTES = 1 << 16;

struct CountShard {
  std::string program;
  GridSize grid;
  PathSet paths = PathSet::AllPaths;
  std::uint64_t shard = 0;   // K
  std::uint64_t shards = 1;  // N
  int primes = 0;            // all the count's primes, the spare among them
  std::vector<int> indices;  // this shard's primes
  std::vector<std::uint64_t> residues;
  double seconds = 0;
  std::size_t states = 0;
};

// A shard file that is malformed, or shards that do not belong together.
struct CountShardError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Returns the indices of the primes of shard `shard` of `shards` for a count of `primes` primes.
std::vector<int> ShardPrimeIndices(int primes, std::uint64_t shard, std::uint64_t shards);

// Returns the shard as the line of a shard file.
std::string CountShardLine(const CountShard& shard);

// Returns the shard that a line of a shard file holds; throws CountShardError naming what is wrong.
CountShard ParseCountShardLine(std::string_view line);

// Returns the shard the file holds; throws CountShardError naming what is wrong.
CountShard ReadCountShardFile(const std::string& path);

// Returns the count that the shards of one count of the program make up
// (seconds: the shards' added up; states: the widest of theirs); throws
// CountShardError when they come from different counts or another program,
// when a shard is missing or given twice, or when the spare prime disagrees.
CountRun MergeCountShards(const std::string& program, const std::vector<CountShard>& shards);

}  // namespace exactcount
