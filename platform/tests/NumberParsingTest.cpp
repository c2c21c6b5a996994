/*
 * Checks ParseInteger and ParseReal on tables of tokens, each paired with the value expected or
 * with nullopt where the token must be refused. The comparison is between optionals, so a refusal
 * and a result of 0 are told apart. A last test holds ParseReal to the exact double, with no
 * tolerance.
 */
#include "NumberParsing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

TEST(PlatformNumberParsing, Integers) {
  struct Case {
    const char* token;
    std::optional<std::int32_t> value;
  };
  // Hexadecimal digits give a 32-bit pattern, so $FFFFFFFF is -1, while a decimal magnitude stops
  // at 2147483647 on both sides. Leading zeros do not count: the nine digits of $000000010 give
  // 16, but $100000000 needs a 33rd bit.
  const Case cases[] = {
      {"0", 0},
      {"+17", 17},
      {"-5", -5},
      {"007", 7},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483647", -2147483647},
      {"-2147483648", std::nullopt},  // magnitude above 2^31 - 1
      {"99999999999999999999", std::nullopt},
      {"$7FFF", 32767},
      {"$ff", 255},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$000000010", 16},
      {"$100000000", std::nullopt},
      {"$", std::nullopt},
      {"-$5", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"1.5", std::nullopt},
      {"12a", std::nullopt},
      {"1e3", std::nullopt},
      {"$G", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ParseInteger(c.token), c.value) << c.token;
}

TEST(PlatformNumberParsing, Reals) {
  struct Case {
    const char* token;
    std::optional<double> value;
  };
  // Too large a value is refused but too small a one becomes 0. An exponent beyond 63 is refused
  // in either direction, so 1e-64 gives nullopt where 1e-39 gives 0.0.
  const Case cases[] = {
      {"0.5", 0.5},
      {"-0.5", -0.5},
      {"+.25", 0.25},
      {"3.", 3.0},
      {".5", 0.5},
      {"7", 7.0},
      {"1e3", 1000.0},
      {"1E-3", 0.001},
      {"2.5e+2", 250.0},
      {"1e63", std::nullopt},   // beyond the real range
      {"1e38", 1e38},
      {"1e39", std::nullopt},
      {"-1.7e38", -1.7e38},
      {"3e-39", 3e-39},          // just inside: 2.9E-39 is the smallest
      {"1e-39", 0.0},            // below the range: 0
      {"1e64", std::nullopt},    // exponent beyond 63
      {"1e-64", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {".", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"1.2.3", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"$10", std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ParseReal(c.token), c.value) << c.token;
}

TEST(PlatformNumberParsing, RealDigitsAreRoundedCorrectly) {
  // The nearest double to 0.1 and to a long digit string, as the compiler's own literals give them.
  EXPECT_EQ(platform::ParseReal("0.1"), 0.1);
  EXPECT_EQ(platform::ParseReal("0.30000000000000004"), 0.30000000000000004);
  // Taken as a whole number these 18 digits exceed 2^53, so a double cannot gather them exactly
  // before scaling.
  EXPECT_EQ(platform::ParseReal("123456789.123456789"), 123456789.123456789);
}

}  // namespace
