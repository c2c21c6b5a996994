/*
 * Checks that ExactSum gathers doubles, squares and products without rounding, so neither order
 * nor grouping shows in the result, and that it rounds once, when read as a double or long double.
 * Sums are compared whole or as hex text where every bit counts, and with floating-point
 * arithmetic where the rounding is tested. Texts that are no sum and totals beyond the range must
 * throw.
 */
#include "ExactSum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace estimate {
namespace {

// Values of wildly different sizes, from the smallest subnormal to near the top of the range.
std::vector<double> MixedValues() {
  std::vector<double> values = {0x1p-1074, 0x1p-1022, 1e-300, 0.1, 1, 3.7, 0x1p53, 1e16, 1e150, 1e300, DBL_MAX / 8};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-1070, 1000);
  // The factor stays below 7 and the power at or below 2^1000, so no value overflows. The fixed
  // seed makes each call return the same values.
  for (int i = 0; i < 40; ++i) values.push_back(std::exp2(exponent(random)) * (1 + static_cast<double>(i) / 7));
  return values;
}

// Returns the exact sum of the values and their squares and products with 1000.
ExactSum SumOf(const std::vector<double>& values) {
  ExactSum sum;
  for (const double v : values) {
    sum.Add(v);
    // The cap keeps each square at or below about 1e300; 1e300 and DBL_MAX / 8 both add the square
    // of 1e150.
    sum.AddSquare(std::min(v, 1e150));
    sum.AddProduct(v, 1000);
  }
  return sum;
}

TEST(ExactSumTest, AnyOrderAndAnySplitGiveTheSameBits) {
  std::vector<double> values = MixedValues();
  const ExactSum reference = SumOf(values);
  std::mt19937 random(11);
  for (int round = 0; round < 30; ++round) {
    std::shuffle(values.begin(), values.end(), random);
    EXPECT_EQ(SumOf(values), reference);
    // The split can be 0, which merges everything into an empty sum; the back part holds at least
    // one value.
    const std::size_t split = random() % values.size();
    ExactSum front = SumOf({values.begin(), values.begin() + static_cast<std::ptrdiff_t>(split)});
    front.Merge(SumOf({values.begin() + static_cast<std::ptrdiff_t>(split), values.end()}));
    EXPECT_EQ(front, reference);
  }
  EXPECT_EQ(reference.ToHex(), SumOf(MixedValues()).ToHex());
}

TEST(ExactSumTest, SumOfTwoRoundsLikeTheHardwareAddition) {
  // The exact sum of two doubles rounded to nearest (ties to even) is what a + b gives, also
  // in the subnormal range; the same holds for long double.
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> exponent(-1074, 1020);
  // Gaps up to 70 bits exceed a double's 53, so b ranges from overlapping a to lying wholly below
  // its last bit.
  std::uniform_int_distribution<int> gap(0, 70);
  for (int i = 0; i < 20000; ++i) {
    const double a = std::exp2(exponent(random)) * (1 + static_cast<double>(random() % 1000) / 999);
    const double b = std::ldexp(a, -gap(random)) * (1 + static_cast<double>(random() % 3) / 4);
    ExactSum sum;
    sum.Add(a);
    sum.Add(b);
    ASSERT_EQ(sum.ToDouble(), a + b) << a << " + " << b;
    ASSERT_EQ(sum.ToLongDouble(), static_cast<long double>(a) + static_cast<long double>(b)) << a << " + " << b;
  }
}

TEST(ExactSumTest, TiesRoundToEvenAndAnyLowerBitBreaksThem) {
  // From 2^53 on doubles lie 2 apart, so 2^53 + 1 is halfway between two of them and goes to the
  // even mantissa, 2^53.
  ExactSum tie;
  tie.Add(0x1p53);
  tie.Add(1);
  EXPECT_EQ(tie.ToDouble(), 0x1p53);
  ExactSum aboveTie = tie;
  aboveTie.Add(0x1p-1074);  // far below, yet it decides the rounding
  EXPECT_EQ(aboveTie.ToDouble(), 0x1p53 + 2);
  EXPECT_EQ(ExactSum().ToDouble(), 0);
  EXPECT_TRUE(ExactSum().IsZero());
  EXPECT_FALSE(tie.IsZero());
}

TEST(ExactSumTest, SquaresAndProductsAreExact) {
  ExactSum smallest;
  smallest.AddSquare(0x1p-1074);
  EXPECT_EQ(smallest.ToHex(), "1");  // the lowest bit: 2^-2148
  ExactSum one;
  one.Add(1);
  // One is 2^2148 units of the lowest bit, hence a 1 and 537 zero digits.
  EXPECT_EQ(one.ToHex(), "1" + std::string(2148 / 4, '0'));

  ExactSum largest;
  largest.AddSquare(DBL_MAX);
  // The square, nearly 2^2048, is beyond a double but not beyond the sum, so only the reading
  // becomes infinite.
  EXPECT_EQ(largest.ToDouble(), INFINITY);
  EXPECT_EQ(largest.ToLongDouble(), static_cast<long double>(DBL_MAX) * DBL_MAX);

  const double x = 1.2345678901234567e200;
  ExactSum product;
  product.AddProduct(x, 1023);
  ExactSum repeated;
  for (int i = 0; i < 1023; ++i) repeated.Add(x);
  EXPECT_EQ(product, repeated);
  ExactSum square;
  square.AddSquare(x);
  EXPECT_EQ(square.ToLongDouble(), static_cast<long double>(x) * x);
}

TEST(ExactSumTest, HexTextRoundTripsAndRejectsWhatIsNotASum) {
  const ExactSum sum = SumOf(MixedValues());
  EXPECT_EQ(ExactSum::FromHex(sum.ToHex()), sum);
  EXPECT_EQ(ExactSum::FromHex("0"), ExactSum());
  for (const std::string& bad : std::vector<std::string>{"", "12g4", "-1", "0x12", "ABC", std::string(ExactSum::WORDS * 16 + 1, '1')}) {
    EXPECT_THROW(ExactSum::FromHex(bad), std::invalid_argument) << bad;
  }
}

TEST(ExactSumTest, LeavingTheRangeThrowsInsteadOfWrapping) {
  // With every bit set, one more bit carries through all the words above it and out of the top.
  ExactSum full = ExactSum::FromHex(std::string(ExactSum::WORDS * 16, 'f'));
  EXPECT_THROW(full.Add(0x1p-1074), std::overflow_error);
  ExactSum other = ExactSum::FromHex("1");
  ExactSum fullAgain = ExactSum::FromHex(std::string(ExactSum::WORDS * 16, 'f'));
  EXPECT_THROW(fullAgain.Merge(other), std::overflow_error);
}

}  // namespace
}  // namespace estimate
