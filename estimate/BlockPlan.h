#pragma once
// How a run's trials fall into blocks and shards. Trial i lies in block
// i / BLOCK_TRIALS; block b belongs to shard b mod N. A block is the unit of
// work handed to a thread, of a shard, and of stopping early.

#include <cstdint>

namespace estimate {

inline constexpr std::uint64_t BLOCK_TRIALS = 65536;

struct BlockPlan {
  std::uint64_t trials = 0;      // trials of the whole run, all shards together
  std::uint64_t shardIndex = 0;  // K of --shard K/N
  std::uint64_t shardCount = 1;  // N of --shard K/N; 1 without sharding

  // Returns the number of blocks of the whole run.
  std::uint64_t Blocks() const { return trials / BLOCK_TRIALS + (trials % BLOCK_TRIALS != 0 ? 1 : 0); }
  // Returns the number of blocks of this shard.
  std::uint64_t ShardBlocks() const {
    const std::uint64_t blocks = Blocks();
    return blocks > shardIndex ? (blocks - shardIndex - 1) / shardCount + 1 : 0;
  }
  // Returns the block that is the j-th of this shard.
  std::uint64_t ShardBlock(std::uint64_t j) const { return shardIndex + j * shardCount; }
  // Returns the first trial of a block.
  static std::uint64_t FirstTrial(std::uint64_t block) { return block * BLOCK_TRIALS; }
  // Returns the number of trials of a block.
  std::uint64_t BlockTrials(std::uint64_t block) const {
    const std::uint64_t first = FirstTrial(block);
    return trials - first < BLOCK_TRIALS ? trials - first : BLOCK_TRIALS;
  }
  // Returns the number of trials of this shard.
  std::uint64_t ShardTrials() const {
    const std::uint64_t blocks = ShardBlocks();
    if (blocks == 0) return 0;
    return (blocks - 1) * BLOCK_TRIALS + BlockTrials(ShardBlock(blocks - 1));
  }
};

}  // namespace estimate
