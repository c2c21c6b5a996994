#pragma once
// How a run's trials fall into blocks and shards. Trial i lies in block
// i / blockTrials; block b belongs to shard b mod N. A block is the unit of
// work handed to a thread, of a shard, and of stopping early. Walks come in
// blocks of BLOCK_TRIALS; runs of the frontier method, each thousands of
// times a walk's work, in smaller ones (FrontierBlockTrials).

#include <bit>
#include <cstdint>

#include "RunParameters.h"

namespace estimate {

inline constexpr std::uint64_t BLOCK_TRIALS = 65536;

// Returns the runs of a block of the frontier method keeping `keep` states:
// at most BLOCK_TRIALS states kept in all, at least one run, and a power of
// two, so that the trace's points at 2^k runs fall on the ends of blocks.
constexpr std::uint64_t FrontierBlockTrials(int keep) {
  return keep >= static_cast<int>(BLOCK_TRIALS) ? 1
                                                 : std::bit_floor(BLOCK_TRIALS / static_cast<std::uint64_t>(keep < 1 ? 1 : keep));
}

// Returns the trials of a block of a run with the parameters.
inline std::uint64_t BlockTrialsOf(const RunParameters& parameters) {
  return parameters.method == EstimateMethod::Frontier ? FrontierBlockTrials(parameters.keep) : BLOCK_TRIALS;
}

struct BlockPlan {
  std::uint64_t trials = 0;      // trials of the whole run, all shards together
  std::uint64_t shardIndex = 0;  // K of --shard K/N
  std::uint64_t shardCount = 1;  // N of --shard K/N; 1 without sharding
  std::uint64_t blockTrials = BLOCK_TRIALS;  // trials of a block, at least 1

  // Returns the number of blocks of the whole run.
  std::uint64_t Blocks() const { return trials / blockTrials + (trials % blockTrials != 0 ? 1 : 0); }
  // Returns the number of blocks of this shard.
  std::uint64_t ShardBlocks() const {
    const std::uint64_t blocks = Blocks();
    return blocks > shardIndex ? (blocks - shardIndex - 1) / shardCount + 1 : 0;
  }
  // Returns the block that is the j-th of this shard.
  std::uint64_t ShardBlock(std::uint64_t j) const { return shardIndex + j * shardCount; }
  // Returns the first trial of a block.
  std::uint64_t FirstTrial(std::uint64_t block) const { return block * blockTrials; }
  // Returns the number of trials of a block.
  std::uint64_t BlockTrials(std::uint64_t block) const {
    const std::uint64_t first = FirstTrial(block);
    return trials - first < blockTrials ? trials - first : blockTrials;
  }
  // Returns the number of trials of this shard.
  std::uint64_t ShardTrials() const {
    const std::uint64_t blocks = ShardBlocks();
    if (blocks == 0) return 0;
    return (blocks - 1) * blockTrials + BlockTrials(ShardBlock(blocks - 1));
  }
};

}  // namespace estimate
