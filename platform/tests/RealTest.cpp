/*
 * Checks Real at the limits of its arithmetic. StopCode turns a ProgramStop into its exit code, so
 * the tests can compare 205 for overflow, 200 for division by zero and 207 for an argument outside
 * a function's domain.
 */
#include "Real.h"

#include <gtest/gtest.h>

#include "ProgramStop.h"
#include "StopCode.h"

namespace {

using platform::Real;

using testing_support::StopCode;

TEST(PlatformReal, RangeOfTheSixByteReal) {
  const Real big = Real::Of(1e38);
  EXPECT_EQ(StopCode([&] { (void)(big * Real::Of(2.0)); }), 205);
  EXPECT_EQ(StopCode([&] { (void)(big + big); }), 205);
  EXPECT_EQ(StopCode([&] { (void)(Real::Of(10.0) / Real::Of(1e-38)); }), 205);
  EXPECT_EQ(StopCode([&] { (void)Real::Of(1e300); }), 205);
  EXPECT_EQ((big + Real::Of(5e37)).Value(), 1.5e38);  // still in range
  EXPECT_EQ((Real::Of(1e-30) * Real::Of(1e-10)).Value(), 0.0);  // too small: 0
  EXPECT_EQ((Real::Of(-1e-30) / Real::Of(1e10)).Value(), 0.0);
  EXPECT_EQ((Real::Of(3e-39) * Real::Of(1.0)).Value(), 3e-39);
}

TEST(PlatformReal, DivisionByZeroAndDomainErrors) {
  EXPECT_EQ(StopCode([] { (void)(Real::Of(1.0) / Real()); }), 200);
  // Zero over zero counts as a division by zero, not as a domain error.
  EXPECT_EQ(StopCode([] { (void)(Real() / Real()); }), 200);
  EXPECT_EQ(StopCode([] { (void)Real().Ln(); }), 207);
  EXPECT_EQ(StopCode([] { (void)Real::Of(-4.0).Sqrt(); }), 207);
  // 3e9 exceeds 2147483647, the largest signed 32-bit integer.
  EXPECT_EQ(StopCode([] { (void)Real::Of(3e9).Trunc(); }), 207);
  EXPECT_DOUBLE_EQ(Real::Of(100.0).Ln().Value() / Real::Of(10.0).Ln().Value(), 2.0);
  EXPECT_EQ(Real::Of(-7.9).Trunc(), -7);
}

TEST(PlatformReal, ErrorStopText) {
  // The offset is the error code itself in four hexadecimal digits: 106 is 6 * 16 + 10, so 006A.
  EXPECT_EQ(platform::RuntimeErrorText(106), "Runtime error 106 at 0000:006A.");
  EXPECT_EQ(platform::RuntimeErrorText(200), "Runtime error 200 at 0000:00C8.");
  EXPECT_EQ(platform::RuntimeErrorText(205), "Runtime error 205 at 0000:00CD.");
}

}  // namespace
