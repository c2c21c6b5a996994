/*
 * Checks a token's syntax by hand and gives nothing unless the whole token fits. ParseInteger
 * builds its value digit by digit, testing the limit at each step; ParseReal only walks the
 * syntax, then leaves the conversion to strtod and applies the real range to its result.
 */
#include "NumberParsing.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "Real.h"

namespace platform {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view token) {
  if (token.empty()) return std::nullopt;
  std::uint64_t value = 0;
  if (token[0] == '$') {
    if (token.size() == 1) return std::nullopt;
    for (char c : token.substr(1)) {
      const int digit = HexValue(c);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint64_t>(digit);
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    // The 32-bit pattern is reinterpreted as signed, so $FFFFFFFF gives -1 and $80000000 gives
    // -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  const bool negative = token[0] == '-';
  if (token[0] == '+' || token[0] == '-') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  for (char c : token) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked on the magnitude before the sign is applied, so the negation cannot overflow and
    // -2147483648 is refused in decimal.
    if (value > 2147483647u) return std::nullopt;
  }
  const auto magnitude = static_cast<std::int32_t>(value);
  return negative ? -magnitude : magnitude;
}

std::optional<double> ParseReal(std::string_view token) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < token.size() && IsDigit(token[i])) ++i, ++digits;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && IsDigit(token[i])) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together: "5." and ".5" pass, "." does not.
  if (digits == 0) return std::nullopt;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    int exponent = 0;
    std::size_t exponentDigits = 0;
    while (i < token.size() && IsDigit(token[i])) {
      exponent = exponent * 10 + (token[i] - '0');
      // Stopping here also keeps the int from overflowing on a long run of digits.
      if (exponent > 63) return std::nullopt;
      ++i, ++exponentDigits;
    }
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != token.size()) return std::nullopt;
  const std::string text(token);
  const double value = std::strtod(text.c_str(), nullptr);
  if (std::fabs(value) > REAL_MAX) return std::nullopt;
  if (std::fabs(value) < REAL_MIN) return 0.0;
  return value;
}

}  // namespace platform
