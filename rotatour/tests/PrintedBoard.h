#pragma once
// Reads the numbered board back out of a transcript, checking its layout:
// each row a run of 5-character fields holding right-aligned integers, then a
// line end and an empty line.

#include <gtest/gtest.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rotatour_testing {

// Returns value written right-aligned in a field of 5 characters.
inline std::string Field(int value) {
  const std::string digits = std::to_string(value);
  return std::string(digits.size() < 5 ? 5 - digits.size() : 0, ' ') + digits;
}

// Returns the board text for the numbers of its squares in row order.
inline std::string BoardText(const std::vector<int>& numbers, int rowLength) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    text += Field(numbers[i]);
    if ((i + 1) % static_cast<std::size_t>(rowLength) == 0) text += "\r\n\r\n";
  }
  return text;
}

// Reads a board of rows by rowLength from text at pos and moves pos behind
// it; returns the numbers in square order, or nothing (with a test failure)
// when the layout is wrong.
inline std::optional<std::vector<int>> ReadBoard(std::string_view text, std::size_t& pos, int rows, int rowLength) {
  std::vector<int> numbers;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < rowLength; ++c) {
      if (pos + 5 > text.size()) {
        ADD_FAILURE() << "board cut short in row " << r;
        return std::nullopt;
      }
      const std::string field(text.substr(pos, 5));
      const std::size_t first = field.find_first_not_of(' ');
      int value = 0;
      const char* end = field.data() + field.size();
      const bool parsed = first != std::string::npos &&
                          std::from_chars(field.data() + first, end, value).ptr == end;
      if (!parsed || Field(value) != field) {
        ADD_FAILURE() << "row " << r << ", column " << c << ": bad field \"" << field << "\"";
        return std::nullopt;
      }
      numbers.push_back(value);
      pos += 5;
    }
    if (text.substr(pos, 4) != "\r\n\r\n") {
      ADD_FAILURE() << "row " << r << " not followed by a line end and an empty line";
      return std::nullopt;
    }
    pos += 4;
  }
  return numbers;
}

}  // namespace rotatour_testing
