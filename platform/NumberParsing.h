#pragma once
// The syntax of numeric answers. A token is the run of characters that the
// console took up to the next blank or line end.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Returns the integer a token spells: an optional "+" or "-" and decimal digits
// of magnitude at most 2^31 - 1, or "$" and hexadecimal digits whose value fits
// in 32 bits, taken as a two's-complement pattern. Anything else gives nothing.
std::optional<std::int32_t> ParseInteger(std::string_view token);

// Returns the real a token spells: an optional sign, digits with an optional
// decimal point (leading or trailing allowed), and optionally "E" or "e" with an
// optional sign and an exponent from -63 to 63. The digits are converted with
// correct rounding; a value beyond the real range gives nothing, one below it 0.
std::optional<double> ParseReal(std::string_view token);

}  // namespace platform
