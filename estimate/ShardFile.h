#pragma once
// A shard's result as one checksummed line of JSON, holding every exact sum
// as hexadecimal text so that merging the shards of a run gives the very sums
// of one run of all its trials; and the merge, which first checks that the
// shards belong together.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "RunParameters.h"
#include "RunSums.h"

namespace estimate {

struct ShardResult {
  RunParameters parameters;
  std::uint64_t shardIndex = 0;
  std::uint64_t shardCount = 1;
  RunSums sums;
  bool stoppedEarly = false;
  double seconds = 0;
};

// A shard file that is malformed, or shards that do not belong together.
struct ShardError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The largest shard file read: real ones hold a few hundred bytes, so a
// larger file is no shard, and is refused without being read whole.
inline constexpr std::size_t MAX_SHARD_FILE_BYTES = 1 << 20;

// Returns the shard as one JSON object.
nlohmann::ordered_json ShardJson(const ShardResult& shard);

// Returns the shard as the line of a shard file: its JSON object on one line
// with its checksum.
std::string ShardLine(const ShardResult& shard);

// Returns the shard a JSON object describes; throws ShardError naming what is wrong.
ShardResult ShardFromJson(const nlohmann::ordered_json& json);

// Returns the shard that a line of a shard file holds; throws ShardError
// naming what is wrong (not JSON, a checksum that does not match, or as
// ShardFromJson).
ShardResult ParseShardLine(std::string_view line);

// Returns the shard the file holds; throws ShardError naming what is wrong
// (too large, not JSON, a checksum that does not match, or as ShardFromJson).
ShardResult ReadShardFile(const std::string& path);

struct MergedRun {
  RunParameters parameters;
  RunSums sums;
  bool stoppedEarly = false;
  double seconds = 0;         // the shards' run times added up
  double longestSeconds = 0;  // the longest shard's run time
  std::uint64_t shardsMerged = 0;
  std::uint64_t shardCount = 0;  // of the run
};

// Returns the merge of the shards of one run of the given program; throws ShardError when they
// come from different runs, when a shard is given twice, when one is missing (unless partial:
// the merge then holds the shards given), or when their sums together leave the exact range.
MergedRun MergeShards(const std::string& program, const std::vector<ShardResult>& shards, bool partial = false);

}  // namespace estimate
