#pragma once
// A second, independent account of how the console reads answers from typed
// text, for the number reader's fuzzer to compare against: lines of at most
// 126 characters (a CR before the line feed belongs to the line end), answers
// separated by blanks and tabs, empty lines passed over, and the integer and
// real syntax with its limits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// What one read gives: a value, the invalid-number stop, or the end of input.
struct ReadOutcome {
  enum class Kind { Value, InvalidNumber, EndOfInput } kind = Kind::EndOfInput;
  std::int64_t integer = 0;  // integer reads; the character for a character read
  double real = 0;           // real reads
};

// Returns the integer a token spells, or nothing when it is no valid integer.
std::optional<std::int32_t> ReferenceInteger(std::string_view token);
// Returns the real a token spells within the real range (0 below it), or nothing.
std::optional<double> ReferenceReal(std::string_view token);

class ReferenceReader {
 public:
  explicit ReferenceReader(std::string_view script);

  ReadOutcome ReadInteger(bool keepRest);
  ReadOutcome ReadShortInteger(bool keepRest);
  ReadOutcome ReadReal(bool keepRest);
  ReadOutcome ReadCharacter();
  ReadOutcome WaitForLine();

 private:
  // Makes the next line the present one; false at the end of input.
  bool LoadLine();
  // Returns the next token, or nothing at the end of input.
  std::optional<std::string> NextToken();

  std::vector<std::string> lines_;
  std::size_t nextLine_ = 0;
  std::string line_;
  std::size_t at_ = 0;
  bool pending_ = false;
};

}  // namespace fuzzing
