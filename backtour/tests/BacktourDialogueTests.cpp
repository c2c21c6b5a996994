// The whole dialogue driven by a scripted console and the recording screen.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BacktourProgram.h"
#include "Console.h"
#include "Graphics.h"
#include "LineInput.h"
#include "ProgramRunner.h"
#include "ScriptedSession.h"
#include "TextOutput.h"

namespace backtour {
namespace {

using platform::GraphicsOp;

// The first half ends its line and the second does not, since the prompt leaves the answer on its
// own line.
const std::string START_PROMPT = "Start at \r\n(-1 for exit):";
const std::string SLOW_DOWN_PROMPT = "Graphics slow-\r\ndown(integer)=";
const std::string REFUSAL = "The board has the squares 0 to 63.\r\n";

// The move table of the tour from square 0, written out by hand.
const std::string TABLE_FROM_ZERO =
    " backtracked 0\r\n"
    "times.\r\n"
    "   0  33   2  17  56  31  12  15\r\n\r\n"
    "   3  18  63  32  13  16  53  30\r\n\r\n"
    "  34   1  40  55  52  57  14  11\r\n\r\n"
    "  19   4  45  62  41  54  29  50\r\n\r\n"
    "  44  35  42  39  58  51  10  25\r\n\r\n"
    "   5  20  59  46  61  26  49  28\r\n\r\n"
    "  36  43  22   7  38  47  24   9\r\n\r\n"
    "  21   6  37  60  23   8  27  48\r\n\r\n";

// Drawing is recorded as operations and leaves no text, so the table follows the count directly.
const std::string RUN_FROM_ZERO = SLOW_DOWN_PROMPT + "Backtracked\r\n0 times\r\n" + TABLE_FROM_ZERO;

using DialogueResult = testing_support::ScriptedSession;
using testing_support::Occurrences;

// Runs the whole program on the script.
DialogueResult RunScript(const std::string& script, bool graphicsWorks = true) {
  return testing_support::RunScripted(script, RunBacktour, graphicsWorks);
}

// Returns how many operations of the kind were recorded.
std::size_t CountOf(const DialogueResult& result, GraphicsOp::Kind kind) {
  std::size_t count = 0;
  // The comparison is a bool and adds 1 for a match and 0 otherwise.
  for (const GraphicsOp& op : result.operations) count += op.kind == kind;
  return count;
}

TEST(BacktourDialogue, NegativeStartEndsAtOnce) {
  // 65535 has the same sixteen bits as -1, so as a signed short integer it is a negative start
  // square as well.
  for (const char* answer : {"-1\n", "-5\n", "65535\n", "-32768\n"}) {
    SCOPED_TRACE(answer);
    // The extra line is two characters, \"0\" and the line end; a slow-down question would consume
    // them and change the unread count.
    const DialogueResult result = RunScript(std::string(answer) + "0\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.text, "\f" + START_PROMPT);
    EXPECT_EQ(result.unread, 2u);  // the line after the answer is never read
    EXPECT_TRUE(result.operations.empty());
  }
}

TEST(BacktourDialogue, RunFromSquareZeroWrittenWhole) {
  // Empty and blank lines before an answer are passed over without a new prompt;
  // the rest of an answer's line is discarded.
  // The two waits ignore what their lines hold.
  const DialogueResult result = RunScript("\n  \n0 9\n\n3 more\npicture seen\ntable seen\n-1\n");
  EXPECT_EQ(result.exitCode, 0);
  // A form feed stands for each ClearScreen, which comes once before every run's first prompt and
  // once before the prompt that ends the loop.
  EXPECT_EQ(result.text, "\f" + START_PROMPT + RUN_FROM_ZERO + "\f" + START_PROMPT);
  EXPECT_EQ(result.unread, 0u);
  const std::vector<GraphicsOp>& ops = result.operations;
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.front().kind, GraphicsOp::Kind::Enter);
  EXPECT_EQ(ops.back().kind, GraphicsOp::Kind::ReturnToText);
  // 64 outlines of four lines make 256, and 63 moves of four lines make 252.
  EXPECT_EQ(result.lines.size(), 256u + 252u);
  // The slow-down of 3 gives 3 * 100 = 300 units, once after each move.
  EXPECT_EQ(result.pauses, std::vector<std::int64_t>(63, 300));
}

// Lines from a list; notes for every line read whether the picture was showing.
class WatchingInput final : public platform::LineInput {
 public:
  explicit WatchingInput(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::optional<std::string> ReadLine(platform::WaitHook* hook) override {
    // An empty optional stands for the end of input once the list is used up.
    if (next_ == lines_.size()) return std::nullopt;
    // A read without a hook counts as one with no picture showing.
    pictureShown.push_back(hook != nullptr && hook->Waiting());
    return lines_[next_++];
  }
  std::vector<bool> pictureShown;

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

TEST(BacktourDialogue, FirstWaitWhileThePictureShowsSecondAfter) {
  // The lines answer, in order, the start square, the slow-down, the wait at the picture, the wait
  // after the table and the next start square.
  WatchingInput input({"0", "0", "", "", "-1"});
  platform::StringOutput output;
  platform::Console console(input, output, false);
  platform::RecordingGraphics graphics;
  EXPECT_EQ(platform::RunDialogue(console, graphics, RunBacktour), 0);
  // Only the third read comes between EnterGraphics and ReturnToText, so only that one finds the
  // picture showing.
  EXPECT_EQ(input.pictureShown, (std::vector<bool>{false, false, true, false, false}));
}

TEST(BacktourDialogue, GraphicsIsEnteredEveryRunAndNeverClosed) {
  // Each run uses four lines, two answers and two waits. Start 0 counts 63 steps and start 15
  // counts 68, which gives 0 and 5 backtracks.
  const DialogueResult result = RunScript("0\n0\n\n\n15\n0\n\n\n-1\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Occurrences(result.text, "Backtracked\r\n0 times\r\n"), 1);
  EXPECT_EQ(Occurrences(result.text, "Backtracked\r\n5 times\r\n"), 1);
  EXPECT_EQ(Occurrences(result.text, " backtracked 5\r\ntimes.\r\n"), 1);
  EXPECT_EQ(CountOf(result, GraphicsOp::Kind::Enter), 2u);
  EXPECT_EQ(CountOf(result, GraphicsOp::Kind::ReturnToText), 2u);
  EXPECT_EQ(CountOf(result, GraphicsOp::Kind::Close), 0u);
}

TEST(BacktourDialogue, AbortedRunReportsBeforeTheCount) {
  const DialogueResult result = RunScript("7\n0\n\n\n-1\n");
  EXPECT_EQ(result.exitCode, 0);
  const std::string report = SLOW_DOWN_PROMPT + "Aborted!\r\nBacktracked\r\n2937 times\r\n backtracked 2937\r\ntimes.\r\n";
  // Compares only the beginning of the text, where the added 1 is the form feed; the abort message
  // has to come before the count.
  EXPECT_EQ(result.text.substr(0, 1 + START_PROMPT.size() + report.size()), "\f" + START_PROMPT + report);
  EXPECT_EQ(Occurrences(result.text, "Aborted!"), 1);
  // The seven squares off the partial path show -1.
  EXPECT_EQ(Occurrences(result.text, "  -1"), 7);
  // With seven squares left off, 57 are on the path, which makes 56 moves of four lines beside the
  // 256 lines of the outlines.
  EXPECT_EQ(result.lines.size(), 256u + 56u * 4);
}

TEST(BacktourDialogue, SquareOffTheBoardIsAskedAgain) {
  // 64 is the first square number past the board, and $7FFF is 32767 in hexadecimal, the largest
  // short integer.
  const DialogueResult result = RunScript("64\n32767\n$7FFF\n0\n0\n\n\n-1\n");
  EXPECT_EQ(result.exitCode, 0);
  // No form feed stands between a refusal and the next prompt, because the screen is cleared
  // before the asking loop and not inside it.
  EXPECT_EQ(result.text, "\f" + START_PROMPT + REFUSAL + START_PROMPT + REFUSAL + START_PROMPT + REFUSAL +
                             START_PROMPT + RUN_FROM_ZERO + "\f" + START_PROMPT);
}

TEST(BacktourDialogue, GraphicsNotEnteredEndsAtTheFirstDrawing) {
  const DialogueResult result = RunScript("0\n0\n\n\n-1\n", false);
  EXPECT_EQ(result.exitCode, 1);
  // The count is written before ShowTour enters graphics, so it still appears, while the move
  // table after the drawing does not.
  EXPECT_EQ(result.text, "\f" + START_PROMPT + SLOW_DOWN_PROMPT +
                             "Backtracked\r\n0 times\r\nBGI Error: Graphics not initialized (use InitGraph)\r\n");
}

}  // namespace
}  // namespace backtour
