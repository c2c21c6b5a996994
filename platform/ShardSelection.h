#pragma once
// The shard a run takes on the command line, "K/N": shard K of N, counted
// from 0. The estimate and count modes both split their work so.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct ShardSelection {
  std::uint64_t index;  // K
  std::uint64_t count;  // N
};

// Returns a shard "K/N" with 0 <= K < N, or nothing with the problem in
// words (which does not name the option; the caller does).
std::optional<ShardSelection> ParseShard(const std::string& text, std::string& problem);

}  // namespace platform
