/*
 * Turns command-line argument text into checked values. On bad input each parser returns nothing
 * and puts a message in problem; on success problem is left as it was. ParseDigits is the shared
 * base for whole numbers: trials, grid sides and seeds go through it, and ParseKeep reuses
 * ParseTrials and then narrows the range. Trials are worked out on decimal digits rather than in
 * floating point, so large values stay exact.
 */
#include "ArgumentForms.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "FrontierSampler.h"

namespace estimate {

namespace {

constexpr std::uint64_t MAX_TRIALS = std::numeric_limits<std::int64_t>::max();

// Returns the decimal integer that the whole of text is (digits only), if it fits in 64 bits.
std::optional<std::uint64_t> ParseDigits(const std::string& text) {
  // The largest 64-bit value has 20 digits. Longer text is refused even when the extra digits are
  // leading zeros.
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With value
    // 1844674407370955161, digit 5 passes and gives 2^64 - 1, while digit 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::optional<std::uint64_t> ParseTrials(const std::string& text, std::string& problem) {
  const std::string bad = "must be a whole number from 1 to 2^63 - 1 (such as 1000000 or 1e6), not '" +
                          text + "'";
  if (!text.empty() && text[0] == '-') {
    problem = bad;
    return std::nullopt;
  }
  // digits [. digits] [e [+] digits]
  std::size_t at = 0;
  std::string digits;  // integer and fraction digits together
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) digits += text[at++];
  std::size_t fractionDigits = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      digits += text[at++];
      ++fractionDigits;
    }
  }
  std::uint64_t exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && text[at] == '+') ++at;
    // ParseDigits must accept the whole rest of the text, so "1e" and "1e5x" fail here. The cap of
    // 40 keeps the digit count below small.
    const std::optional<std::uint64_t> written = ParseDigits(text.substr(at));
    if (!written || *written > 40) {
      problem = bad;
      return std::nullopt;
    }
    exponent = *written;
    at = text.size();
  }
  if (digits.empty() || at != text.size()) {
    problem = bad;
    return std::nullopt;
  }
  // Drop the fraction's digits against the exponent; what is left over must be zeros.
  while (fractionDigits > 0 && exponent > 0) {
    // Each step moves the decimal point one place right. "2.5e6" has digits "25", one fraction
    // digit and exponent 6; it leaves exponent 5, so five zeros are appended to give 2500000.
    --fractionDigits;
    --exponent;
  }
  while (fractionDigits > 0) {
    // For "1.50e1" one fraction digit is left over, the 0, and dropping it gives 15; "1.5" stops
    // here.
    if (digits.back() != '0') {
      problem = bad;
      return std::nullopt;
    }
    digits.pop_back();
    --fractionDigits;
  }
  // Leading zeros must go before the length check, or they would count as magnitude. Text of zeros
  // only keeps value 0 and is refused below.
  const std::size_t firstNonZero = digits.find_first_not_of('0');
  std::uint64_t value = 0;
  if (firstNonZero != std::string::npos) {
    digits.erase(0, firstNonZero);
    if (digits.size() + exponent > 19) {
      problem = bad;
      return std::nullopt;
    }
    digits.append(exponent, '0');
    // At most 19 digits always fit in 64 bits, so the result can be dereferenced unchecked; values
    // above MAX_TRIALS are caught next.
    value = *ParseDigits(digits);
  }
  if (value == 0 || value > MAX_TRIALS) {
    problem = bad;
    return std::nullopt;
  }
  return value;
}

std::optional<double> ParseBias(const std::string& text, std::string& problem) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double bias = std::strtod(begin, &end);
  // strtod skips leading white space and stops at the first character it can't use, so both cases
  // are tested here.
  if (text.empty() || end != begin + text.size() || std::isspace(static_cast<unsigned char>(text[0]))) {
    problem = "must be a number, not '" + text + "'";
    return std::nullopt;
  }
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(bias > -1 && bias < 1)) {
    problem = "must lie strictly between -1 and 1 (the step weights are 1 + bias and 1 - bias), not " + text;
    return std::nullopt;
  }
  return bias;
}

std::optional<GridSize> ParseGrid(const std::string& text, std::string& problem) {
  const std::size_t cross = text.find_first_of("xX");
  const std::string bad = "must be RxC with at least 2 rows and 2 columns and at most " +
                          std::to_string(MAX_GRID_NODES) + " nodes, not '" + text + "'";
  if (cross == std::string::npos) {
    problem = bad;
    return std::nullopt;
  }
  const std::optional<std::uint64_t> rows = ParseDigits(text.substr(0, cross));
  const std::optional<std::uint64_t> cols = ParseDigits(text.substr(cross + 1));
  // Each side is bounded before the product is taken, because a product such as 2^32 * 2^32 would
  // wrap to 0 and pass.
  if (!rows || !cols || *rows < 2 || *cols < 2 || *rows > MAX_GRID_NODES || *cols > MAX_GRID_NODES ||
      *rows * *cols > MAX_GRID_NODES) {
    problem = bad;
    return std::nullopt;
  }
  return GridSize{static_cast<int>(*rows), static_cast<int>(*cols)};
}

std::optional<int> ParseKeep(const std::string& text, std::string& problem) {
  std::string unused;
  // The message from ParseTrials states the wrong range for this option, so it is discarded.
  const std::optional<std::uint64_t> keep = ParseTrials(text, unused);
  if (!keep || *keep > static_cast<std::uint64_t>(sampledfrontier::MAX_KEEP)) {
    problem = "must be a whole number from 1 to " + std::to_string(sampledfrontier::MAX_KEEP) + ", not '" + text + "'";
    return std::nullopt;
  }
  return static_cast<int>(*keep);
}

std::optional<EstimateMethod> ParseMethod(const std::string& text, std::string& problem) {
  if (text == "walk") return EstimateMethod::Walk;
  if (text == "frontier") return EstimateMethod::Frontier;
  problem = "must be walk or frontier, not '" + text + "'";
  return std::nullopt;
}

std::optional<std::uint64_t> ParseSeed(const std::string& text, std::string& problem) {
  const std::optional<std::uint64_t> seed = ParseDigits(text);
  if (!seed) problem = "must be a whole number from 0 to 2^64 - 1, not '" + text + "'";
  return seed;
}

}  // namespace estimate
