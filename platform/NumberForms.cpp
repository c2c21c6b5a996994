#include "NumberForms.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

constexpr int SIGNIFICANT_DIGITS = 11;

// Adds one unit at the last place of the decimal digit string; returns whether
// the carry ran out of the first digit (the digits are then all 0).
bool IncrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  return true;
}

std::string PadLeft(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace

std::string ScientificForm(Real value) {
  const double v = value.Value();
  const char sign = v < 0 ? '-' : ' ';
  std::string digits = "00000000000";
  int exponent = 0;
  if (v != 0.0) {
    // Every value in the real range has fewer than 200 significant digits, so
    // this prints its exact decimal expansion: d.ddd...e+XX.
    char text[256];
    std::snprintf(text, sizeof text, "%.199e", std::fabs(v));
    std::string all;
    const char* p = text;
    for (; *p != 'e'; ++p)
      if (*p != '.') all += *p;
    exponent = std::atoi(p + 1);
    digits = all.substr(0, SIGNIFICANT_DIGITS);
    if (all[SIGNIFICANT_DIGITS] >= '5' && IncrementDigits(digits)) {
      digits = "10000000000";
      ++exponent;
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "%c%c.%sE%c%02d", sign, digits[0], digits.substr(1).c_str(),
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return text;
}

std::string FixedForm(Real value, int width, int decimals) {
  const double v = value.Value();
  // The exact expansion: every value in the real range has fewer than 200 decimals.
  char text[512];
  std::snprintf(text, sizeof text, "%.200f", std::fabs(v));
  std::string digits;
  std::size_t pointAt = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '.')
      pointAt = digits.size();
    else
      digits += *p;
  }
  // Keep d decimals, but no more than 11 significant digits.
  std::size_t keep = pointAt + static_cast<std::size_t>(decimals);
  const std::size_t firstSignificant = digits.find_first_not_of('0');
  if (firstSignificant != std::string::npos && firstSignificant + SIGNIFICANT_DIGITS < keep)
    keep = firstSignificant + SIGNIFICANT_DIGITS;
  const bool roundUp = keep < digits.size() && digits[keep] >= '5';
  std::string kept = digits.substr(0, keep);
  kept.resize(pointAt + static_cast<std::size_t>(decimals), '0');
  if (roundUp) {
    std::string head = kept.substr(0, keep);
    if (IncrementDigits(head)) {
      head.insert(0, 1, '1');
      ++pointAt;
      kept.insert(0, 1, '0');
    }
    kept.replace(0, head.size(), head);
  }
  std::string integer = kept.substr(0, pointAt);
  const std::size_t nonZero = integer.find_first_not_of('0');
  integer = nonZero == std::string::npos ? "0" : integer.substr(nonZero);
  std::string out = v < 0 ? "-" : "";
  out += integer;
  if (decimals > 0) {
    // Appended piece by piece: no temporary string is built for the decimals.
    out += '.';
    out.append(kept, pointAt, static_cast<std::size_t>(decimals));
  }
  return PadLeft(out, width);
}

std::string IntegerForm(std::int64_t value, int width) { return PadLeft(std::to_string(value), width); }

}  // namespace platform
