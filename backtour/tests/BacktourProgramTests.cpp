// The built program run through pipes.

#include <gtest/gtest.h>

#include <string>

#include "ProgramPipe.h"

namespace {

// Bounds a run that hangs; the tests assert timedOut first, before they look at the output.
constexpr double TIME_BOUND_SECONDS = 30;

testing_support::ProgramResult RunBacktour(const std::string& input) {
  return testing_support::RunProgram(PROGRAM_PATH, input, TIME_BOUND_SECONDS);
}

std::size_t Occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  // Moves on by one character, so overlapping matches count too: \"aa\" is found twice in \"aaa\".
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

TEST(BacktourProgram, SeveralStartSquaresInOneSession) {
  // Three runs of four lines each and a closing -1 make four start prompts.
  const auto result = RunBacktour("0\n1\n\n\n15\n0\n\n\n7\n2\n\n\n-1\n");
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Occurrences(result.output, "Start at \r\n(-1 for exit):"), 4u);
  EXPECT_EQ(Occurrences(result.output, "Backtracked\r\n0 times\r\n"), 1u);
  EXPECT_EQ(Occurrences(result.output, "Backtracked\r\n5 times\r\n"), 1u);
  EXPECT_EQ(Occurrences(result.output, "Aborted!\r\nBacktracked\r\n2937 times\r\n"), 1u);
  EXPECT_EQ(Occurrences(result.output, "   0  33   2  17  56  31  12  15\r\n\r\n"), 1u);
  // The picture (braille characters) stands between the count and the move table.
  const std::size_t count = result.output.find("0 times\r\n");
  const std::size_t table = result.output.find(" backtracked 0\r\n");
  ASSERT_LT(count, table);
  // Braille characters begin with the byte E2 in UTF-8, so one such byte between the two texts
  // shows that a picture was written.
  EXPECT_NE(result.output.substr(count, table - count).find("\xE2"), std::string::npos);
  EXPECT_TRUE(result.output.ends_with("\r\n\r\n\fStart at \r\n(-1 for exit):"));
}

TEST(BacktourProgram, BadNumberIsTheRuntimeError106) {
  // The start square is accepted and \"1x\" meets the slow-down question, so the error text must
  // follow that prompt and no search may have reported.
  const auto result = RunBacktour("0\n1x\n");
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 106);
  const std::string last = "down(integer)=Runtime error 106 at ";
  const std::size_t at = result.output.rfind(last);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(result.output.find("Backtracked"), std::string::npos);
  EXPECT_TRUE(result.output.ends_with(".\r\n"));
  // The first line end after the prompt is also the last two characters, so the error takes one
  // line and nothing follows it.
  EXPECT_EQ(result.output.find("\r\n", at), result.output.size() - 2);
}

TEST(BacktourProgram, EndOfInputEndsNormally) {
  // Input ends at the start prompt, at the slow-down prompt and, after the picture's wait took the
  // empty line, at the wait behind the move table.
  for (const std::string input : {"", "0\n", "0\n0\n\n"}) {
    SCOPED_TRACE(input);
    const auto result = RunBacktour(input);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output.find("Runtime error"), std::string::npos);
  }
  EXPECT_EQ(RunBacktour("").output, "\fStart at \r\n(-1 for exit):");
}

TEST(BacktourProgram, SquaresOffTheBoardAreRefused) {
  const auto result = RunBacktour("64\n32767\n$7FFF\n-1\n");
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  const std::string prompt = "Start at \r\n(-1 for exit):";
  const std::string refusal = "The board has the squares 0 to 63.\r\n";
  // The whole output is compared, so a second form feed or a slow-down prompt after a refusal
  // would fail here.
  EXPECT_EQ(result.output, "\f" + prompt + refusal + prompt + refusal + prompt + refusal + prompt);
}

}  // namespace
