// The built program run through pipes. Its seed comes from the clock, so the
// checks are on the dialogue's shape, the picture and the exit code.

#include <gtest/gtest.h>

#include <string>

#include "ProgramPipe.h"
#include "ScriptedSession.h"

namespace {

const std::string BIAS = "Bias in favor of moving away from target (should be < 1) ";
const std::string TRIALS = "Trials to find larger X before I give up: (0 to exit) ";

// Returns how often the piece occurs in the text.
using testing_support::Occurrences;

TEST(DeadwalkProgramTest, SessionReportsAndDrawsEveryBatch) {
  // Three batches of one trial each: each ends at a record or at its limit.
  const auto result = testing_support::RunProgram(PROGRAM_PATH, "0\n1\n\n\n1\n\n\n1\n\n\n0\n", 20);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output.rfind(BIAS + TRIALS, 0), 0u);
  EXPECT_EQ(Occurrences(result.output, TRIALS), 4);
  EXPECT_EQ(Occurrences(result.output, "Dead ends="), 3);
  EXPECT_EQ(Occurrences(result.output, "Save screen, or CR to see record X path and continue") +
                Occurrences(result.output, "NO LARGER X FOUND.\r\n"),
            3u);
  // Each picture ends with the form feed of the return to text mode, after
  // the braille rows of the grid.
  EXPECT_EQ(Occurrences(result.output, "\f"), 6);
  EXPECT_NE(result.output.find("\u28ff"), std::string::npos);
  EXPECT_EQ(result.output.size() - result.output.rfind(TRIALS), TRIALS.size());
}

TEST(DeadwalkProgramTest, MalformedBiasIsTheRunTimeError106) {
  const auto result = testing_support::RunProgram(PROGRAM_PATH, "0,5\n", 20);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 106);
  EXPECT_EQ(result.output.rfind(BIAS + "Runtime error 106 at ", 0), 0u);
}

TEST(DeadwalkProgramTest, EndOfInputEndsTheProgramNormally) {
  for (const char* input : {"", "0.5\n", "0.5\n100\n"}) {
    SCOPED_TRACE(input);
    const auto result = testing_support::RunProgram(PROGRAM_PATH, input, 20);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output.rfind(BIAS, 0), 0u);
  }
}

}  // namespace
