// Reading and writing memory sizes.

#include "MemorySize.h"

#include <array>
#include <cctype>
#include <charconv>

namespace exactcount {
namespace {

// Converts memory sizes between text and bytes through one table of suffixes and shifts, ordered
// largest first so that naming a size meets the largest exact unit first.
struct Unit {
  char suffix;
  int shift;
};
constexpr std::array<Unit, 4> UNITS = {{{'T', 40}, {'G', 30}, {'M', 20}, {'K', 10}}};

}  // namespace

std::optional<std::uint64_t> ParseMemorySize(std::string_view text) {
  int shift = 0;
  if (!text.empty()) {
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    for (const Unit& unit : UNITS) {
      if (last == unit.suffix) {
        shift = unit.shift;
        text.remove_suffix(1);
      }
    }
  }
  // A suffix alone, such as K, has been stripped to nothing here.
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Checked before the shift, which would drop high bits: with G, shift 30, the largest value
  // accepted is 2^34 - 1.
  if (value == 0 || value > (~std::uint64_t{0} >> shift)) return std::nullopt;
  return value << shift;
}

std::string MemorySizeName(std::uint64_t bytes) {
  for (const Unit& unit : UNITS) {
    const std::uint64_t size = std::uint64_t{1} << unit.shift;
    // A remainder rules a unit out: 1536 is no multiple of 1024, so it is written in bytes.
    if (bytes >= size && bytes % size == 0) return std::to_string(bytes / size) + unit.suffix;
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace exactcount
