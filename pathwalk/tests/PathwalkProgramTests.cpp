// The built program run through pipes.

#include <gtest/gtest.h>

#include <string>

#include "ProgramPipe.h"
#include "ScriptedSession.h"

namespace {

constexpr double TIME_BOUND_SECONDS = 30;

testing_support::ProgramResult RunPathwalk(const std::string& input) {
  return testing_support::RunProgram(PROGRAM_PATH, input, TIME_BOUND_SECONDS);
}

const std::string BIAS_PROMPT = "Bias in favor of moving away from target (should be < 1) ";
const std::string TRIALS_PROMPT = " No. of additional trials to find larger X before I give up (0 to exit) ";

using testing_support::Occurrences;

TEST(PathwalkProgram, FullSession) {
  // Each batch takes three lines: its trial count, then an empty line for the wait before the
  // picture and one for the wait after it.
  const auto result = RunPathwalk("0.5\n1\n\n\n2000\n\n\n2000\n\n\n0\n");
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  const std::string& out = result.output;
  EXPECT_TRUE(out.starts_with(BIAS_PROMPT + TRIALS_PROMPT + "Recordbreaking X-values:\r\n\f\a1-th max\r\n"
                              "Bias= 5.0000000000E-01\r\nCount=1\r\n"));
  // Three batches ask three times, and the fourth prompt gets the closing 0.
  EXPECT_EQ(Occurrences(out, TRIALS_PROMPT), 4);
  EXPECT_EQ(Occurrences(out, "Recordbreaking X-values:\r\n"), 3);
  EXPECT_EQ(Occurrences(out, "Av.freespace="), 3);
  // Each batch's picture (braille text) follows its screen and ends with the cleared text screen.
  EXPECT_EQ(Occurrences(out, "continue" + std::string("\xE2")), 0);
  EXPECT_EQ(Occurrences(out, "\f" + TRIALS_PROMPT), 3);
  // Braille characters begin with the byte E2 in UTF-8, so the first one after the record heading
  // marks where the picture starts.
  const std::size_t picture = out.find("\xE2", out.find("1-th max"));
  ASSERT_NE(picture, std::string::npos);
  EXPECT_LT(picture, out.find(TRIALS_PROMPT, out.find("1-th max")));
  EXPECT_TRUE(out.ends_with("\f" + TRIALS_PROMPT));
}

TEST(PathwalkProgram, BadNumberIsTheRuntimeError106) {
  const auto result = RunPathwalk("0.5\nmany\n");
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 106);
  // The bias is valid, so the failure must come at the trials prompt, with no refusal or second
  // prompt in between.
  EXPECT_TRUE(result.output.ends_with(TRIALS_PROMPT + "Runtime error 106 at 0000:006A.\r\n"));
  EXPECT_EQ(Occurrences(result.output, "Runtime error 106 at "), 1);
}

// The three inputs run out at different reads: the bias, the trial count, and the wait between the
// first report and its picture.
TEST(PathwalkProgram, EndOfInputEndsNormally) {
  for (const std::string input : {"", "0.5\n", "0.5\n3\n"}) {
    SCOPED_TRACE(input);
    const auto result = RunPathwalk(input);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output.find("Runtime error"), std::string::npos);
  }
  // With no input at all, the program must stop at the bias read and never reach the trials
  // prompt.
  EXPECT_EQ(RunPathwalk("").output, BIAS_PROMPT);
}

}  // namespace
