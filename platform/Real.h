#pragma once
// Real: the programs' floating-point number. It computes in a 64-bit double but
// keeps the range of the 6-byte real the programs were written for: a result
// above REAL_MAX in magnitude is the run-time error 205, a result below
// REAL_MIN in magnitude becomes 0, a division by zero is the run-time error 200.
// Every operation is inline and checks only its own result.

#include <cmath>
#include <cstdint>

#include "ProgramStop.h"

namespace platform {

// Largest 6-byte real: (2 - 2^-39) * 2^126, about 1.7E+38.
inline constexpr double REAL_MAX = 0x1.fffffffffep+126;
// Smallest positive 6-byte real: 2^-128, about 2.9E-39.
inline constexpr double REAL_MIN = 0x1p-128;

class Real {
 public:
  constexpr Real() = default;

  // Returns the real for a double, checked against the range.
  static Real Of(double value) { return Real(Checked(value)); }
  // Returns the real for an integer (exact for every 32-bit value).
  static Real FromInt(std::int64_t value) { return Of(static_cast<double>(value)); }

  constexpr double Value() const { return value_; }

  friend Real operator+(Real a, Real b) { return Of(a.value_ + b.value_); }
  friend Real operator-(Real a, Real b) { return Of(a.value_ - b.value_); }
  friend Real operator*(Real a, Real b) { return Of(a.value_ * b.value_); }
  friend Real operator/(Real a, Real b) {
    if (b.value_ == 0.0) [[unlikely]] RuntimeError(DIVISION_BY_ZERO);
    return Of(a.value_ / b.value_);
  }
  Real operator-() const { return Real(-value_); }
  Real& operator+=(Real b) { return *this = *this + b; }
  Real& operator-=(Real b) { return *this = *this - b; }
  Real& operator*=(Real b) { return *this = *this * b; }
  Real& operator/=(Real b) { return *this = *this / b; }

  friend constexpr bool operator==(Real a, Real b) { return a.value_ == b.value_; }
  friend constexpr bool operator<(Real a, Real b) { return a.value_ < b.value_; }
  friend constexpr bool operator>(Real a, Real b) { return a.value_ > b.value_; }
  friend constexpr bool operator<=(Real a, Real b) { return a.value_ <= b.value_; }
  friend constexpr bool operator>=(Real a, Real b) { return a.value_ >= b.value_; }

  // Returns the natural logarithm; a value of 0 or less is the run-time error 207.
  Real Ln() const {
    if (!(value_ > 0.0)) RuntimeError(INVALID_FLOAT_OPERATION);
    return Of(std::log(value_));
  }
  // Returns the square root; a negative value is the run-time error 207.
  Real Sqrt() const {
    if (value_ < 0.0) RuntimeError(INVALID_FLOAT_OPERATION);
    return Of(std::sqrt(value_));
  }
  // Returns the value truncated towards zero; one beyond 32 bits is the run-time error 207.
  std::int32_t Trunc() const {
    if (!(std::fabs(value_) < 2147483648.0)) RuntimeError(INVALID_FLOAT_OPERATION);
    return static_cast<std::int32_t>(value_);
  }

 private:
  constexpr explicit Real(double value) : value_(value) {}

  static double Checked(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude > REAL_MAX || std::isnan(value)) [[unlikely]] RuntimeError(REAL_OVERFLOW);
    if (magnitude < REAL_MIN) [[unlikely]] return 0.0;
    return value;
  }

  double value_ = 0.0;
};

}  // namespace platform
