// Writing a finished count as text or JSON.

#include "CountReport.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace exactcount {

std::string ScientificForm(const mpz_class& number) {
  constexpr int DIGITS = 6;
  std::string digits = number.get_str();
  int exponent = static_cast<int>(digits.size()) - 1;
  if (number == 0) exponent = 0;
  if (digits.size() > DIGITS) {
    mpz_class scale;
    // The count 1568758030464750013214100 has 25 digits, so the scale is 10^19 and the leading
    // digits are 156875, rounded to 156876 by the rest.
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, digits.size() - DIGITS);
    mpz_class leading = number / scale;
    // Doubling the remainder compares it with half the scale in whole numbers, so no digit is lost
    // to floating point.
    if (2 * (number - leading * scale) >= scale) ++leading;
    digits = leading.get_str();
    if (digits.size() > DIGITS) {  // 999999.5 and up rounds to 1000000
      // The digit cut off is a zero, so only the exponent has to make up for it.
      digits.resize(DIGITS);
      ++exponent;
    }
  }
  // Pads short numbers: 42 becomes "420000" and is written 4.20000e+01.
  digits.resize(DIGITS, '0');
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, "e+%02d", exponent);
  return digits.substr(0, 1) + "." + digits.substr(1) + exponentText;
}

std::string CountText(const CountRun& run) {
  char timing[96];
  std::snprintf(timing, sizeof timing, " in %.3f s, %zu %s at the widest frontier\n", run.seconds, run.widestStates,
                run.widestStates == 1 ? "state" : "states");
  return run.count.get_str() + "\n" + "about " + ScientificForm(run.count) + timing;
}

std::string CountJson(const std::string& program, const GridSize& grid, const CountRun& run) {
  nlohmann::ordered_json object;
  object["program"] = program;
  object["grid"] = GridName(grid);
  // A string, since readers that take JSON numbers as doubles would lose digits past 2^53.
  object["count"] = run.count.get_str();
  object["seconds"] = run.seconds;
  object["states"] = run.widestStates;
  object["peak_bytes"] = run.peakBytes;
  object["passes"] = run.passes;
  return object.dump() + "\n";
}

}  // namespace exactcount
