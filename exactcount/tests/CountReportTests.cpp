// The count's text and JSON, and its progress line.

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CountProgressText.h"
#include "CountReport.h"

namespace exactcount {
namespace {

TEST(ScientificForm, WritesSixSignificantDigitsAsPrintfDoes) {
  // Below 2^53 a double holds the number exactly; these have no tie in the seventh digit.
  for (const long long value : {1LL, 7LL, 12LL, 184LL, 8512LL, 123456LL, 1262816LL, 575780564LL, 789360053252LL,
                                999999LL, 9999994LL, 3266598486981642LL}) {
    // The widest text here, such as 3.26660e+15, takes 11 characters and its terminating null.
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.5e", static_cast<double>(value));
    // GMP's C++ class has no constructor from long long, so the value goes in as decimal text.
    EXPECT_EQ(ScientificForm(mpz_class(std::to_string(value))), expected) << value;
  }
}

TEST(ScientificForm, RoundsHalfUpAndCarriesIntoTheExponent) {
  EXPECT_EQ(ScientificForm(0), "0.00000e+00");
  // The seventh digit is an exact tie: half up gives 1.23457, where rounding half to even would
  // give 1.23456. That is why this value is not compared with printf above.
  EXPECT_EQ(ScientificForm(1234565), "1.23457e+06");
  // Rounding 999999|5 up yields 1000000, one digit too many, so the mantissa becomes 1.00000 and
  // the exponent goes from 6 to 7.
  EXPECT_EQ(ScientificForm(9999995), "1.00000e+07");
  EXPECT_EQ(ScientificForm(mpz_class("1568758030464750013214100")), "1.56876e+24");
  // 2^511 has 154 digits, so the exponent takes three digits where smaller ones are padded to two.
  EXPECT_EQ(ScientificForm(mpz_class(1) << 511), "6.70390e+153");
}

TEST(CountReport, TextHasTheDigitsThenTheScientificFormTimeAndStates) {
  const CountRun run{CountOutcome::Done, mpz_class("1568758030464750013214100"), 19426, 0.0712};
  EXPECT_EQ(CountText(run),
            "1568758030464750013214100\n"
            "about 1.56876e+24 in 0.071 s, 19426 states at the widest frontier\n");
}

TEST(CountReport, JsonHoldsTheCountAsADecimalString) {
  const CountRun run{CountOutcome::Done, mpz_class("1250023126495954268253052"), 19426, 0.25, 2, 3, 1234567};
  const std::string text = CountJson("deadwalk", GridSize{11, 11}, run);
  ASSERT_EQ(text.back(), '\n');
  // The first newline is also the last character, so the whole object stays on one line.
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  const nlohmann::json object = nlohmann::json::parse(text);
  // The exact size makes a newly added field fail here until it is checked too.
  EXPECT_EQ(object.size(), 7u);
  EXPECT_EQ(object.at("program"), "deadwalk");
  EXPECT_EQ(object.at("grid"), "11x11");
  // The count is beyond 2^64, so a reader that takes JSON numbers as doubles would lose its low
  // digits.
  EXPECT_EQ(object.at("count"), "1250023126495954268253052");
  EXPECT_EQ(object.at("seconds"), 0.25);
  EXPECT_EQ(object.at("states"), 19426);
  EXPECT_EQ(object.at("peak_bytes"), 1234567);
  EXPECT_EQ(object.at("passes"), 2);
}

// Returns the progress of a one-pass count with 3 MiB held.
CountProgress At(int cellsDone, int cellsTotal, std::size_t states) {
  // Pass 1 of 1 leaves the pass out of the text.
  return CountProgress{cellsDone, cellsTotal, states, std::uint64_t{3} << 20, 1, 1};
}

TEST(CountProgressText, FitsAnyWidthDroppingItsLastPartsFirst) {
  const CountProgress where{200, 400, 123456789, std::uint64_t{5} << 30, 2, 3};
  // Half of pass 2 of 3 in 500 s: half the work done, 500 s (8 min) left.
  const std::string full = "deadwalk count 20x20: pass 2 of 3, cell 200 of 400, 123456789 states, 5.0G held, about 8 min left";
  // A text must be shorter than the width, so the full one needs its size plus 1. Time, memory and
  // states go as whole parts; at 30 the remaining 50 characters are cut to 29.
  const std::vector<std::pair<int, std::string>> table = {
      {200, full},
      {static_cast<int>(full.size()) + 1, full},
      {static_cast<int>(full.size()), full.substr(0, full.find(", about"))},
      {72, "deadwalk count 20x20: pass 2 of 3, cell 200 of 400, 123456789 states"},
      {60, "deadwalk count 20x20: pass 2 of 3, cell 200 of 400"},
      {30, "deadwalk count 20x20: pass 2 "},
      {2, "d"},
      {1, ""},
      {0, ""},
  };
  for (const auto& [width, text] : table) {
    EXPECT_EQ(CountProgressText("deadwalk count 20x20", where, 500, width), text) << width;
    // At width 0 the empty text is not shorter than the width, hence the bound of at least 1.
    EXPECT_LT(static_cast<int>(CountProgressText("deadwalk count 20x20", where, 500, width).size()), std::max(width, 1))
        << width;
  }
}

TEST(CountProgressText, SaysNoTimeLeftAtTheStartAndTheTimeLeftOnceKnown) {
  // Scaling 2 s for one cell would predict 798 s, yet no time is shown this early.
  EXPECT_EQ(CountProgressText("count", CountProgress{1, 400, 3, 1024, 1, 1}, 2, 80), "count: cell 1 of 400, 3 states, 1.0K held");
  // 2.2 s for 11 of 196 cells: 37 s for the other 185.
  EXPECT_EQ(CountProgressText("pathwalk count 14x14", At(11, 196, 600), 2.2, 200),
            "pathwalk count 14x14: cell 11 of 196, 600 states, 3.0M held, about 37 s left");
}

}  // namespace
}  // namespace exactcount
