// Reading "K/N": two runs of decimal digits about a slash.

#include "ShardSelection.h"

#include <charconv>
#include <string_view>

namespace platform {
namespace {

// Returns the number that the whole text spells in decimal digits, if it fits in 64 bits.
std::optional<std::uint64_t> ReadDigits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ShardSelection> ParseShard(const std::string& text, std::string& problem) {
  const std::size_t slash = text.find('/');
  const std::string_view whole(text);
  const std::optional<std::uint64_t> index = slash == std::string::npos ? std::nullopt : ReadDigits(whole.substr(0, slash));
  const std::optional<std::uint64_t> count = slash == std::string::npos ? std::nullopt : ReadDigits(whole.substr(slash + 1));
  if (!index || !count || *count == 0 || *index >= *count) {
    problem = "must be K/N with 0 <= K < N (shards 0/4 to 3/4 make up a run), not '" + text + "'";
    return std::nullopt;
  }
  return ShardSelection{*index, *count};
}

}  // namespace platform
