#pragma once
// The forms in which the programs write numbers.

#include <cstdint>
#include <string>

#include "Real.h"

namespace platform {

// Returns the real written without a width: 17 characters, a blank or "-",
// one digit, a point, ten digits, "E", the exponent's sign and two digits.
// Rounded to 11 significant digits on the exact value, a 5 in the twelfth digit
// rounding the magnitude up.
std::string ScientificForm(Real value);

// Returns the real written with width w and d decimals: "-" for a negative
// value, the integer digits (a single 0 for none), a point and d digits when d
// is above 0. Rounded to d decimals, half up; at most 11 significant digits come
// from the value and further digits are written as 0. Padded on the left with
// blanks to w characters, never cut.
std::string FixedForm(Real value, int width, int decimals);

// Returns an integer in decimal, padded on the left with blanks to width, never cut.
std::string IntegerForm(std::int64_t value, int width = 0);

}  // namespace platform
