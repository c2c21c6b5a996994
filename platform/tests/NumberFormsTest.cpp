#include "NumberForms.h"

#include <gtest/gtest.h>

namespace {

using platform::Real;

TEST(PlatformNumberForms, Scientific) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, " 0.0000000000E+00"},
      {1.0, " 1.0000000000E+00"},
      {-1.0, "-1.0000000000E+00"},
      {0.5, " 5.0000000000E-01"},
      {2.0, " 2.0000000000E+00"},
      {1234.5, " 1.2345000000E+03"},
      {-0.000123, "-1.2300000000E-04"},
      {1.0 / 3.0, " 3.3333333333E-01"},
      {2.0 / 3.0, " 6.6666666667E-01"},
      {99999999999.5, " 1.0000000000E+11"},      // carry out of the first digit
      {9.99999999995, " 1.0000000000E+01"},      // just above the tie in binary: rounds up
      {100000000000.5, " 1.0000000000E+11"},     // exact tie, the 5 rounds up
      {100000000001.5, " 1.0000000000E+11"},     // twelfth digit 1: down
      {1.7e38, " 1.7000000000E+38"},
      {3e-39, " 3.0000000000E-39"},
      {8.5e-10, " 8.5000000000E-10"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ScientificForm(Real::Of(c.value)), c.text) << c.value;
}

TEST(PlatformNumberForms, ScientificRoundsOnTheExactValue) {
  // The double just below 1.00000000005 is 1.00000000004999978...: below the
  // tie at the twelfth digit, though a 12-digit rendering would show a 5 there.
  EXPECT_EQ(platform::ScientificForm(Real::Of(1.0000000000499998)), " 1.0000000000E+00");
  // The double nearest 1.00000000005 lies just above the tie.
  EXPECT_EQ(platform::ScientificForm(Real::Of(1.00000000005)), " 1.0000000001E+00");
}

TEST(PlatformNumberForms, Fixed) {
  struct Case {
    double value;
    int width, decimals;
    const char* text;
  };
  const Case cases[] = {
      {0.0, 4, 1, " 0.0"},
      {0.0, 3, 0, "  0"},
      {100.0, 3, 0, "100"},
      {33.3333, 3, 0, " 33"},
      {66.5, 3, 0, " 67"},         // a 5 rounds the magnitude up
      {-66.5, 3, 0, "-67"},
      {82.64462809917, 4, 1, "82.6"},
      {9.96, 4, 1, "10.0"},
      {99.96, 4, 1, "100.0"},      // wider than the field: written in full
      {0.05, 4, 1, " 0.1"},
      {0.04, 4, 1, " 0.0"},
      {-2.5, 4, 1, "-2.5"},
      {17.3456, 6, 2, " 17.35"},
      {0.004, 6, 2, "  0.00"},
      {123456789012345.0, 6, 2, "123456789010000.00"},  // 11 digits, then zeros
      {12345678901.49, 4, 1, "12345678901.0"},
      {12345678901.5, 4, 1, "12345678902.0"},
      {99999999999.5, 3, 0, "100000000000"},
      {1e20, 3, 0, "100000000000000000000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::FixedForm(Real::Of(c.value), c.width, c.decimals), c.text) << c.value;
}

TEST(PlatformNumberForms, Integers) {
  EXPECT_EQ(platform::IntegerForm(0), "0");
  EXPECT_EQ(platform::IntegerForm(-1, 5), "   -1");
  EXPECT_EQ(platform::IntegerForm(63, 4), "  63");
  EXPECT_EQ(platform::IntegerForm(123456, 4), "123456");
  EXPECT_EQ(platform::IntegerForm(-2147483647), "-2147483647");
}

}  // namespace
