#pragma once
// Typed lines for a fuzzed dialogue, with the work they can ask for bounded:
// at most a fixed number of lines reach the program, and the positive integer
// answers together may not exceed a budget (a larger answer is cut down to
// what is left of it, and once it is spent every positive answer reads 0).
// That keeps the samplers' trial counts small, so that every input runs in
// milliseconds, while malformed numbers pass unchanged.

#include <cstdint>
#include <optional>
#include <string>

#include "LineInput.h"

namespace fuzzing {

struct InputLimits {
  std::size_t maxLines;         // lines handed on before the input ends
  std::int64_t integerBudget;   // the sum of all positive integer answers; negative for no limit
};

class BoundedInput final : public platform::LineInput {
 public:
  BoundedInput(platform::LineInput& inner, const InputLimits& limits)
      : inner_(inner), linesLeft_(limits.maxLines), budget_(limits.integerBudget) {}

  // Returns the next line of the inner input, its integer answers cut to the budget.
  std::optional<std::string> ReadLine(platform::WaitHook* hook) override;

 private:
  // Returns the line with every positive integer token cut to what the budget leaves.
  std::string CutIntegers(const std::string& line);

  platform::LineInput& inner_;
  std::size_t linesLeft_;
  std::int64_t budget_;
};

}  // namespace fuzzing
