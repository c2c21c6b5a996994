#pragma once
// What the count writes: the number in full and in scientific form with the
// time and the widest frontier, or one JSON object.

#include <gmpxx.h>

#include <string>

#include "GridSize.h"
#include "PathCount.h"

namespace exactcount {

// Returns the number in scientific form with 6 significant digits, as
// printf's %.5e writes it ("1.56876e+24"), a 5 in the seventh digit rounding up.
std::string ScientificForm(const mpz_class& number);

// Returns the two lines of text for a finished count, each ending in a line feed:
//   1568758030464750013214100
//   about 1.56876e+24 in 0.071 s, 19426 states at the widest frontier
std::string CountText(const CountRun& run);

// Returns one JSON object and a line feed for a finished count of the
// program's paths: program, grid ("11x11"), count (a decimal string),
// seconds and states.
std::string CountJson(const std::string& program, const GridSize& grid, const CountRun& run);

}  // namespace exactcount
