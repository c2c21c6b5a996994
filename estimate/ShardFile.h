#pragma once
// A shard's result as JSON, holding every exact sum as hexadecimal text so
// that merging the shards of a run gives the very sums of one run of all its
// trials; and the merge, which first checks that the shards belong together.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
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

// Returns the shard as one JSON object.
nlohmann::ordered_json ShardJson(const ShardResult& shard);

// Returns the shard a JSON object describes; throws ShardError naming what is wrong.
ShardResult ShardFromJson(const nlohmann::json& json);

struct MergedRun {
  RunParameters parameters;
  RunSums sums;
  bool stoppedEarly = false;
  double seconds = 0;  // the shards' run times added up
};

// Returns the merge of the shards of one run of the given program; throws ShardError when they
// come from different runs, when a shard is missing or given twice, or when one holds more or
// fewer trials than its blocks.
MergedRun MergeShards(const std::string& program, const std::vector<ShardResult>& shards);

}  // namespace estimate
