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

// Returns whether the text holds a braille character with dots, U+2801 to
// U+28FF (E2 A0 81 to E2 A3 BF in UTF-8). Which cells a picture fills
// depends on the walks, and so on the seed from the clock: a cell of all
// eight dots is missing from about one picture in a hundred.
bool HoldsBrailleDots(const std::string& text) {
  for (std::size_t at = text.find("\xE2"); at != std::string::npos && at + 2 < text.size(); at = text.find("\xE2", at + 1)) {
    const auto second = static_cast<unsigned char>(text[at + 1]), third = static_cast<unsigned char>(text[at + 2]);
    if (second >= 0xA0 && second <= 0xA3 && third >= 0x80 && third <= 0xBF && !(second == 0xA0 && third == 0x80)) return true;
  }
  return false;
}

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
  EXPECT_TRUE(HoldsBrailleDots(result.output));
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
