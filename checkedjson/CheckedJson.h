#pragma once
// One JSON object on one line, sealed with a checksum: the last field,
// "sha256", holds the SHA-256 (lower-case hexadecimal) of the line's text
// without that field, that is of the object's compact dump in its own order.
// Reading such a line back refuses it when its checksum does not match, so a
// result file damaged on its way between machines is never read as a result.
// Files are read with a bound on their size (never read whole when larger)
// and on the nesting of their JSON.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace checkedjson {

// The field that holds the checksum, always the object's last.
inline constexpr const char* CHECKSUM_FIELD = "sha256";
// The deepest nesting of arrays and objects a checked line may have (the
// object itself is depth 1).
inline constexpr int MAX_DEPTH = 8;

// A file or a line that is not a checked JSON object: too large, not JSON,
// too deeply nested, without its checksum or with one that does not match.
struct CheckedJsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Returns the SHA-256 of the text as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view text);

// Returns the object as one line of JSON with its checksum as the last field,
// ending in a line feed. The object must be a JSON object without a field of
// the checksum's name.
std::string CheckedLine(const nlohmann::ordered_json& object);

// Returns the object that the text (one checked line, a line feed after it
// allowed) holds, without its checksum field, in its fields' order; throws
// CheckedJsonError naming what is wrong.
nlohmann::ordered_json ParseCheckedLine(std::string_view text);

// Returns the whole content of the file when it holds at most maxBytes bytes;
// throws CheckedJsonError when it cannot be opened or read ("cannot read:
// <reason>") or is larger ("larger than N bytes"), reading no more than
// maxBytes + 1 bytes of it.
std::string ReadBoundedFile(const std::string& path, std::size_t maxBytes);

// Returns the object of the checked line the file holds, as ParseCheckedLine;
// the file is read with ReadBoundedFile.
nlohmann::ordered_json ReadCheckedFile(const std::string& path, std::size_t maxBytes);

}  // namespace checkedjson
