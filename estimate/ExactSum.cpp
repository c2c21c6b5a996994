/*
 * Does the multi-word arithmetic of the fixed-point sum: merging with carries, reading bits out,
 * and converting to floating point and hexadecimal. Both floating-point conversions go through
 * Round, which finds the leading bit, cuts out the mantissa and rounds by the bits beneath it;
 * ldexp then applies the scale. The hexadecimal pair copies the words' own digits, so it rounds
 * nothing.
 */
#include "ExactSum.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace estimate {

void ExactSum::Merge(const ExactSum& other) {
  std::uint64_t carry = 0;
  for (int i = 0; i < WORDS; ++i) {
    // Two 64-bit words and a carry of at most 1 fit easily in 128 bits, so the high half is the
    // next carry, 0 or 1.
    const Uint128 total = static_cast<Uint128>(words_[i]) + other.words_[i] + carry;
    words_[i] = static_cast<std::uint64_t>(total);
    carry = static_cast<std::uint64_t>(total >> 64);
  }
  if (carry != 0) throw std::overflow_error("exact sum beyond its range");
}

bool ExactSum::IsZero() const {
  for (const std::uint64_t word : words_) {
    if (word != 0) return false;
  }
  return true;
}

int ExactSum::HighestBit() const {
  for (int i = WORDS - 1; i >= 0; --i) {
    // The zero test must come first, as __builtin_clzll is undefined for 0. Example: words_[1] ==
    // 1 gives 64 + 63 - 63 = 64.
    if (words_[i] != 0) return i * 64 + 63 - __builtin_clzll(words_[i]);
  }
  return -1;
}

std::uint64_t ExactSum::BitsFrom(int first, int count) const {
  std::uint64_t bits = 0;
  for (int k = 0; k < count; ++k) {
    const int bit = first + k;
    if (bit < 0 || bit >= WORDS * 64) continue;
    bits |= ((words_[bit / 64] >> (bit % 64)) & 1U) << k;
  }
  return bits;
}

bool ExactSum::AnyBitBelow(int bit) const {
  if (bit <= 0) return false;
  const int index = bit / 64;
  for (int i = 0; i < index; ++i) {
    if (words_[i] != 0) return true;
  }
  const int shift = bit % 64;
  // At a multiple of 64 no partial word remains, and testing shift first keeps words_[index]
  // unread when bit is the full 4288.
  return shift != 0 && (words_[index] & ((std::uint64_t{1} << shift) - 1)) != 0;
}

void ExactSum::Round(int digits, int minExponent, std::uint64_t& mantissa, int& exponent) const {
  const int highest = HighestBit();
  if (highest < 0) {
    mantissa = 0;
    exponent = 0;
    return;
  }
  int first = highest - digits + 1;
  // For a double the floor is bit -1074 + 2148 = 1074, so a subnormal result keeps fewer digits
  // here and is not rounded a second time by ldexp. A sum wholly below the floor gets mantissa 0,
  // which the round bit may still raise to 1.
  if (first < minExponent - LOWEST_BIT_EXPONENT) first = minExponent - LOWEST_BIT_EXPONENT;
  if (first <= 0) {  // every bit fits: no rounding
    mantissa = BitsFrom(0, highest + 1);
    exponent = LOWEST_BIT_EXPONENT;
    return;
  }
  mantissa = BitsFrom(first, highest - first + 1);
  exponent = first + LOWEST_BIT_EXPONENT;
  const bool roundBit = BitsFrom(first - 1, 1) != 0;
  const bool sticky = AnyBitBelow(first - 1);
  // A round bit with nothing below it is an exact tie and goes to the even mantissa: 101|1 becomes
  // 110, while 100|1 stays 100.
  if (roundBit && (sticky || (mantissa & 1U) != 0)) {
    ++mantissa;
    if (mantissa == 0) {  // carried out of 64 bits
      mantissa = std::uint64_t{1} << 63;
      exponent += 1;
    }
  }
}

double ExactSum::ToDouble() const {
  std::uint64_t mantissa = 0;
  int exponent = 0;
  Round(DBL_MANT_DIG, DBL_MIN_EXP - DBL_MANT_DIG, mantissa, exponent);
  return std::ldexp(static_cast<double>(mantissa), exponent);
}

long double ExactSum::ToLongDouble() const {
  // Round returns the mantissa in 64 bits, so wider long double formats are held to that.
  constexpr int DIGITS = LDBL_MANT_DIG < 64 ? LDBL_MANT_DIG : 64;
  std::uint64_t mantissa = 0;
  int exponent = 0;
  Round(DIGITS, LDBL_MIN_EXP - LDBL_MANT_DIG, mantissa, exponent);
  return std::ldexp(static_cast<long double>(mantissa), exponent);
}

std::string ExactSum::ToHex() const {
  static constexpr char DIGITS[] = "0123456789abcdef";
  const int highest = HighestBit();
  if (highest < 0) return "0";
  std::string text;
  for (int nibble = highest / 4; nibble >= 0; --nibble) {
    text += DIGITS[(words_[nibble / 16] >> (nibble % 16 * 4)) & 0xF];
  }
  return text;
}

ExactSum ExactSum::FromHex(const std::string& text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(WORDS) * 16) {
    throw std::invalid_argument("not an exact sum: '" + text.substr(0, 40) + "'");
  }
  ExactSum sum;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Reads from the end, so digit i weighs 16^i; each nibble is written once, which is why OR
    // suffices.
    const char c = text[text.size() - 1 - i];
    std::uint64_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint64_t>(c - 'a' + 10);
    } else {
      throw std::invalid_argument("not an exact sum: '" + text.substr(0, 40) + "'");
    }
    sum.words_[i / 16] |= digit << (i % 16 * 4);
  }
  return sum;
}

}  // namespace estimate
