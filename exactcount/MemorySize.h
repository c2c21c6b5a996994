#pragma once
// Memory sizes as the count's --max-memory takes them: a whole number of
// bytes, or of KiB, MiB, GiB or TiB with the suffix K, M, G or T (either
// case): 4G, 512M, 65536.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace exactcount {

// Returns the bytes the text names, or nothing when it names no size of at
// least one byte that fits in 64 bits.
std::optional<std::uint64_t> ParseMemorySize(std::string_view text);

// Returns the size in the largest unit that writes it exactly: "4G", "1536M", "1000 bytes".
std::string MemorySizeName(std::uint64_t bytes);

}  // namespace exactcount
