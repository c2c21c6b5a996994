/*
 * Passes on an inner input's lines until the line count runs out, and cuts positive integer tokens
 * so that their sum over all lines stays within one budget.
 */
#include "BoundedInput.h"

#include <algorithm>

#include "NumberParsing.h"

namespace fuzzing {
namespace {

// The characters that separate the tokens of an answer line.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<std::string> BoundedInput::ReadLine(platform::WaitHook* hook) {
  if (linesLeft_ == 0) return std::nullopt;
  --linesLeft_;
  std::optional<std::string> line = inner_.ReadLine(hook);
  // A negative budget must leave here: the minimum taken in CutIntegers would turn positive
  // answers negative.
  if (!line || budget_ < 0) return line;
  return CutIntegers(*line);
}

std::string BoundedInput::CutIntegers(const std::string& line) {
  std::string result;
  std::size_t at = 0;
  while (at < line.size()) {
    if (IsBlank(line[at])) {
      result += line[at++];
      continue;
    }
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    const std::string token = line.substr(start, at - start);
    const std::optional<std::int32_t> value = platform::ParseInteger(token);
    if (!value || *value <= 0) {
      result += token;
      continue;
    }
    // With 24 left, "20 10" becomes "20 4", and later positive integers read 0.
    const std::int64_t allowed = std::min<std::int64_t>(*value, budget_);
    budget_ -= allowed;
    result += allowed == *value ? token : std::to_string(allowed);
  }
  return result;
}

}  // namespace fuzzing
