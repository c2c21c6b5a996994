// Runs build/bin/rotatour through pipes, as a user's script would.

#include <gtest/gtest.h>

#include <string>

#include "PrintedBoard.h"
#include "ProgramPipe.h"

namespace {

using testing_support::ProgramResult;
using testing_support::RunProgram;

const std::string ASKED =
    " Number of rows  Length of rows (should be even) Input slowness of display (small integer) ";
const std::string ANOTHER = " Another run? (y/n)";
const std::string REFUSAL = "Boards need at least 3 rows and 3 columns, at most 501 squares, and not 3 by 3.\r\n";
constexpr double TIME_BOUND_SECONDS = 20;

// No seed is passed to the program, so the tests below check the layout of its output and not
// particular tours. A run over the time bound counts as a failure, but its result is still
// returned.
ProgramResult RunBinary(const std::string& input) {
  ProgramResult result = RunProgram(PROGRAM_PATH, input, TIME_BOUND_SECONDS);
  EXPECT_FALSE(result.timedOut) << "input \"" << input << '"';
  return result;
}

// Returns the number of times needle occurs in text.
int Occurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  // Moving on by one character counts overlapping matches too: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

TEST(RotatourProgram, FullRunPrintsTheBoardAndThePicture) {
  const ProgramResult result = RunBinary("8\n8\n0\n\n\nn\n");
  EXPECT_EQ(result.exitCode, 0);
  const std::string& out = result.output;
  ASSERT_TRUE(out.starts_with(ASKED));
  std::size_t pos = ASKED.size();
  ASSERT_TRUE(rotatour_testing::ReadBoard(out, pos, 8, 8));
  // The closing text (a count, rarely the give-up count), the braille picture ended by the form feed, the question.
  ASSERT_EQ(out.compare(pos, 8, "Rotated "), 0);
  const std::size_t picture = out.find(" times.", pos);
  ASSERT_NE(picture, std::string::npos);
  const std::size_t formFeed = out.find('\f', picture);
  ASSERT_NE(formFeed, std::string::npos);
  // These are the first two bytes of the UTF-8 form of U+2800 to U+283F, so the picture must hold
  // at least one cell from that range, and it must come before the form feed.
  EXPECT_NE(out.find("\xE2\xA0", picture), std::string::npos) << "braille cells in the picture";
  EXPECT_LT(out.find("\xE2\xA0", picture), formFeed);
  EXPECT_EQ(out.substr(formFeed + 1), ANOTHER);
}

TEST(RotatourProgram, AnotherRunOnlyAfterY) {
  // The second run is ended by an empty answer. In the script further down, the lines for 8 by 8
  // stay unread after the "n".
  const ProgramResult twice = RunBinary("6\n6\n0\n\n\ny\n5\n6\n0\n\n\n\n");
  EXPECT_EQ(twice.exitCode, 0);
  EXPECT_EQ(Occurrences(twice.output, ASKED), 2);
  EXPECT_TRUE(twice.output.ends_with(ANOTHER));
  const ProgramResult once = RunBinary("6\n6\n0\n\n\nn\n8\n8\n0\n\n\nn\n");
  EXPECT_EQ(once.exitCode, 0);
  EXPECT_EQ(Occurrences(once.output, ASKED), 1);
  EXPECT_TRUE(once.output.ends_with(ANOTHER));
}

TEST(RotatourProgram, BadNumberIsRuntimeError106) {
  for (const char* input : {"eight\n", "8\n8\nslow\n"}) {
    const ProgramResult result = RunBinary(input);
    EXPECT_EQ(result.exitCode, 106) << input;
    const std::size_t at = result.output.rfind("Runtime error 106 at ");
    ASSERT_NE(at, std::string::npos) << result.output;
    // Two groups of four upper-case hexadecimal digits joined by a colon, then "." and a line end.
    const std::string place = result.output.substr(at + 21);
    // The indexing below relies on this length: 4 digits, a colon, 4 digits, a dot and 2 line-end
    // characters. The 21 skipped above covers the message up to and including the blank after
    // "at".
    ASSERT_EQ(place.size(), 12u) << place;
    EXPECT_EQ(place[4], ':');
    EXPECT_EQ(place.substr(9), ".\r\n");
    for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u})
      EXPECT_NE(std::string("0123456789ABCDEF").find(place[i]), std::string::npos) << place;
  }
}

TEST(RotatourProgram, EndOfInputEndsWithZero) {
  // The last input stops without a line end behind its second 8; that must also end with 0 and not
  // as a malformed number.
  for (const char* input : {"", "8\n", "8\n8\n", "8\n8\n0\n", "8\n8\n0\n\n\n", "8\n8"}) {
    const ProgramResult result = RunBinary(input);
    EXPECT_EQ(result.exitCode, 0) << '"' << input << '"';
  }
  EXPECT_EQ(RunBinary("").output, " Number of rows ");
}

TEST(RotatourProgram, RefusedBoardsAreAskedForAgain) {
  // 2 by 100 and 1 by 501 keep within 501 squares and are refused for having too few rows.
  for (const char* board : {"3\n3\n", "30000\n30000\n", "65536\n8\n", "0\n0\n", "-8\n-8\n", "2\n100\n", "1\n501\n"}) {
    const ProgramResult result = RunBinary(std::string(board) + "6\n6\n0\n\n\nn\n");
    EXPECT_EQ(result.exitCode, 0) << board;
    EXPECT_TRUE(result.output.starts_with(" Number of rows  Length of rows (should be even) " + REFUSAL + ASKED)) << board;
    EXPECT_TRUE(result.output.ends_with(ANOTHER)) << board;
  }
}

}  // namespace
