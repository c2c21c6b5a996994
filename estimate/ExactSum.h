#pragma once
// An exact, order-independent sum of non-negative doubles and of their exact
// products with small integers and with themselves.
//
// The sum is a fixed-point integer of WORDS 64-bit words whose lowest bit is
// worth 2^LOWEST_BIT_EXPONENT. That lowest bit is the smallest bit of the
// square of the smallest subnormal double (2^-1074 squared), and the top lies
// above 2^(2048 + 64), so the square of any finite double, added up to 2^64
// times, is held without rounding. Every addition is exact, so the result
// depends only on the multiset of values added, never on their order, and two
// sums can be merged exactly. Rounding happens once, when the sum is read.

#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace estimate {

// A finite double >= 0 as mantissa * 2^exponent, read from its bits once for several sums.
struct SplitDouble {
  std::uint64_t mantissa;  // up to 53 bits
  int exponent;            // at least -1074, the weight of the lowest subnormal bit

  explicit SplitDouble(double value) {
    assert(std::isfinite(value) && value >= 0);
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    exponent = biased == 0 ? -1074 : biased - 1075;
  }
};

class ExactSum {
 public:
  __extension__ typedef unsigned __int128 Uint128;

  static constexpr int LOWEST_BIT_EXPONENT = -2148;
  static constexpr int WORDS = 67;  // 4288 bits: up to 2^2139

  // Adds a finite double >= 0.
  void Add(double value) { Add(SplitDouble(value)); }
  // Adds value * factor exactly, for a finite double value >= 0.
  void AddProduct(double value, std::uint32_t factor) { AddProduct(SplitDouble(value), factor); }
  // Adds value * value exactly, for a finite double value >= 0.
  void AddSquare(double value) { AddSquare(SplitDouble(value)); }
  // The same for a value split already.
  void Add(const SplitDouble& value) { AddShifted(value.mantissa, 0, value.exponent); }
  void AddProduct(const SplitDouble& value, std::uint32_t factor) {
    const Uint128 product = static_cast<Uint128>(value.mantissa) * factor;
    AddShifted(static_cast<std::uint64_t>(product), static_cast<std::uint64_t>(product >> 64), value.exponent);
  }
  void AddSquare(const SplitDouble& value) {
    const Uint128 square = static_cast<Uint128>(value.mantissa) * value.mantissa;
    AddShifted(static_cast<std::uint64_t>(square), static_cast<std::uint64_t>(square >> 64), 2 * value.exponent);
  }
  // Adds value * 2^exponent exactly, for exponent >= LOWEST_BIT_EXPONENT.
  void AddScaled(Uint128 value, int exponent) {
    AddShifted(static_cast<std::uint64_t>(value), static_cast<std::uint64_t>(value >> 64), exponent);
  }
  // Adds another sum; throws std::overflow_error should the total leave the range.
  void Merge(const ExactSum& other);

  // Returns the sum rounded to the nearest double (ties to even); +inf beyond the double range.
  double ToDouble() const;
  // Returns the sum rounded to the nearest long double (to at most 64 bits of mantissa).
  long double ToLongDouble() const;
  // Returns true when nothing but zeros has been added.
  bool IsZero() const;

  // Returns the fixed-point integer as lower-case hexadecimal without leading zeros ("0" for zero).
  std::string ToHex() const;
  // Returns the sum whose fixed-point integer the hexadecimal text gives; throws std::invalid_argument
  // for text that is not hexadecimal or does not fit.
  static ExactSum FromHex(const std::string& text);

  friend bool operator==(const ExactSum&, const ExactSum&) = default;

 private:
  // Adds the 128-bit integer (high, low) times 2^exponent; exponent >= LOWEST_BIT_EXPONENT.
  void AddShifted(std::uint64_t low, std::uint64_t high, int exponent) {
    const int position = exponent - LOWEST_BIT_EXPONENT;
    const int index = position / 64;
    const int shift = position % 64;
    if (shift == 0) {
      AddWord(index, low);
      AddWord(index + 1, high);
      return;
    }
    AddWord(index, low << shift);
    AddWord(index + 1, (low >> (64 - shift)) | (high << shift));
    AddWord(index + 2, high >> (64 - shift));
  }
  // Adds a word at the given index and carries upwards.
  void AddWord(int index, std::uint64_t word) {
    while (word != 0) {
      if (index >= WORDS) throw std::overflow_error("exact sum beyond its range");
      const std::uint64_t before = words_[index];
      words_[index] = before + word;
      word = words_[index] < before ? 1 : 0;
      ++index;
    }
  }
  // Returns the index of the highest set bit, or -1 for zero.
  int HighestBit() const;
  // Returns `count` (1 to 64) bits starting at bit `first` (bits below 0 read as 0).
  std::uint64_t BitsFrom(int first, int count) const;
  // Returns true when any bit below `bit` is set.
  bool AnyBitBelow(int bit) const;
  // Returns the sum rounded to `digits` bits of mantissa with no result below 2^minExponent
  // precision, as the pair (mantissa, exponent) with value mantissa * 2^exponent.
  void Round(int digits, int minExponent, std::uint64_t& mantissa, int& exponent) const;

  std::array<std::uint64_t, WORDS> words_{};  // least significant first
};

}  // namespace estimate
