/*
 * Runs the whole dialogue in process: RunRotatour gets a script of input lines, and what it
 * writes, draws and pauses is compared with expected values. RunScript turns a script into an
 * Outcome; ReadBoard and ReadClosingText then walk its text with one shared position, so they must
 * be called in output order. The numbers read back from the board give the tour, from which the
 * expected line segments are worked out. A full script answers rows, row length and slowness, then
 * has an empty line that starts the drawing, one that ends it, and the reply about another run.
 */
#include "RotationTour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "Console.h"
#include "Graphics.h"
#include "LineInput.h"
#include "PrintedBoard.h"
#include "ProgramRunner.h"
#include "ScriptedSession.h"
#include "TextOutput.h"
#include "TourChecks.h"

namespace {

using platform::GraphicsOp;
using platform::LineSegment;
using rotatour_testing::BoardText;
using rotatour_testing::KnightApart;
using rotatour_testing::ReadBoard;

const std::string ROWS = " Number of rows ";
const std::string LENGTH = " Length of rows (should be even) ";
const std::string SLOWNESS = "Input slowness of display (small integer) ";
const std::string ANOTHER = " Another run? (y/n)";
const std::string REFUSAL = "Boards need at least 3 rows and 3 columns, at most 501 squares, and not 3 by 3.\r\n";
// Scripted input does not appear in the transcript, so the three questions follow each other
// directly. The parts must stay defined above, as these strings are initialised in order of
// definition.
const std::string ASKED = ROWS + LENGTH + SLOWNESS;

struct Outcome : testing_support::ScriptedSession {
  int seedsTaken = 0;
};

// Runs the whole dialogue on a scripted console; run n is seeded with firstSeed + n.
Outcome RunScript(const std::string& script, std::uint64_t firstSeed = 1, bool graphicsWorks = true) {
  Outcome outcome;
  std::uint64_t next = firstSeed;
  // The cast assigns only the base part. The callback raises seedsTaken while RunScripted is still
  // running, and assigning a whole Outcome here would wipe that count.
  static_cast<testing_support::ScriptedSession&>(outcome) = testing_support::RunScripted(
      script,
      [&](platform::Console& c, platform::GraphicsScreen& g) {
        rotatour::RunRotatour(c, g, [&] {
          ++outcome.seedsTaken;
          return next++;
        });
      },
      graphicsWorks);
  return outcome;
}

using testing_support::Occurrences;

// Reads "Rotated N times." at pos; returns N, or -1 when it is not there.
int ReadClosingText(const std::string& text, std::size_t& pos) {
  if (text.compare(pos, 8, "Rotated ") != 0) return -1;
  std::size_t end = pos + 8;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  // If end has not moved from pos + 8 there is no digit, and stoi would throw on the empty string.
  // For "Rotated 800 times." at 0, end stops at 11, the count is 800 and pos becomes 18; on
  // failure pos is unchanged.
  if (end == pos + 8 || text.compare(end, 7, " times.") != 0) return -1;
  const int count = std::stoi(text.substr(pos + 8, end - pos - 8));
  pos = end + 7;
  return count;
}

// Returns the centre of a square on the 8 by 8 board (pitch 50).
std::pair<int, int> CentreOnEightByEight(int square) { return {10 + square % 8 * 50, 10 + square / 8 * 50}; }

TEST(RotatourDialogue, EightByEightRunIsAClosedTourPrintedAndDrawn) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const Outcome run = RunScript("8\n8\n0\n\n\nn\n", seed);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.text.starts_with(ASKED));
    std::size_t pos = ASKED.size();
    const auto numbers = ReadBoard(run.text, pos, 8, 8);
    ASSERT_TRUE(numbers);
    const int rotations = ReadClosingText(run.text, pos);
    ASSERT_GE(rotations, 1) << "no closing text after the board";
    EXPECT_LT(rotations, 800);
    // The whole transcript, nothing more and nothing less.
    EXPECT_EQ(run.text, ASKED + BoardText(*numbers, 8) + "Rotated " + std::to_string(rotations) + " times." + ANOTHER);

    std::vector<int> sorted = *numbers;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(64);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all) << "every number 0 to 63 once";
    // Turns the printed board, which maps squares to numbers, into its inverse. This relies on
    // each number occurring once, as checked above.
    const auto squareOf = [&](int number) {
      return static_cast<int>(std::find(numbers->begin(), numbers->end(), number) - numbers->begin());
    };
    EXPECT_TRUE(KnightApart(squareOf(63), squareOf(0), 8)) << "the tour closes";
    EXPECT_NE((*numbers)[0], 0) << "square 0 is never the start";
    for (int k = 0; k < 63; ++k) EXPECT_TRUE(KnightApart(squareOf(k), squareOf(k + 1), 8)) << "move " << k;

    // Graphics: entered, 64 outlines, 63 segments each followed by one pause unit, closed.
    ASSERT_EQ(run.operations.size(), 1u + 256u + 63u * 5u + 1u);
    EXPECT_EQ(run.operations.front().kind, GraphicsOp::Kind::Enter);
    EXPECT_EQ(run.operations.back().kind, GraphicsOp::Kind::Close);
    EXPECT_EQ(run.pauses, std::vector<std::int64_t>(63, 1));
    ASSERT_EQ(run.lines.size(), 256u + 252u);
    for (int k = 0; k < 63; ++k) {
      // Segment k is drawn from the square numbered k to the square numbered k + 1.
      const auto [x1, y1] = CentreOnEightByEight(squareOf(k));
      const auto [x2, y2] = CentreOnEightByEight(squareOf(k + 1));
      // The 64 outlines of 4 lines fill entries 0 to 255, so segment k begins at 256 + 4k. Its
      // first and fourth lines are compared: they start one pixel right of the centre and one
      // pixel above it, and both end exactly on the next centre.
      EXPECT_EQ(run.lines[static_cast<std::size_t>(256 + 4 * k)], (LineSegment{x1 + 1, y1, x2, y2})) << "segment " << k;
      EXPECT_EQ(run.lines[static_cast<std::size_t>(256 + 4 * k + 3)], (LineSegment{x1, y1 - 1, x2, y2})) << "segment " << k;
    }
  }
}

TEST(RotatourDialogue, GivingUpShowsTheCountTwiceAndMinusOneOffThePath) {
  // 4 by 4 has no knight's path over all its squares, so the search gives up short of covering it.
  const Outcome run = RunScript("4\n4\n3\n\n\nn\n");
  EXPECT_EQ(run.exitCode, 0);
  const std::string giveUp = ASKED + " Rotated 800 times.\r\n";
  ASSERT_TRUE(run.text.starts_with(giveUp));
  std::size_t pos = giveUp.size();
  const auto numbers = ReadBoard(run.text, pos, 4, 4);
  ASSERT_TRUE(numbers);
  EXPECT_EQ(ReadClosingText(run.text, pos), 800);
  EXPECT_EQ(run.text.substr(pos), ANOTHER);

  const int onPath = static_cast<int>(std::count_if(numbers->begin(), numbers->end(), [](int n) { return n >= 0; }));
  EXPECT_LT(onPath, 16);
  EXPECT_EQ(std::count(numbers->begin(), numbers->end(), -1), 16 - onPath);
  std::vector<int> placed;
  std::copy_if(numbers->begin(), numbers->end(), std::back_inserter(placed), [](int n) { return n >= 0; });
  std::sort(placed.begin(), placed.end());
  // The path's length depends on the search, so the expected numbers follow from it: 14 squares on
  // the path would mean 0 to 13, with -1 on the other 2.
  std::vector<int> expected(static_cast<std::size_t>(onPath));
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(placed, expected) << "the path's squares numbered 0 on without a gap";
  EXPECT_NE(run.text.find("   -1"), std::string::npos);
  // The path is drawn as far as it goes, with 20 * 3 + 1 units after each segment.
  EXPECT_EQ(run.lines.size(), 64u + 4u * static_cast<std::size_t>(onPath - 1));
  EXPECT_EQ(run.pauses, std::vector<std::int64_t>(static_cast<std::size_t>(onPath - 1), 61));
}

// A knight's move changes the colour of the square, so a closed tour needs equally many squares of
// both colours. 25 squares cannot be split that way, and the search runs to its limit.
TEST(RotatourDialogue, OddBoardGivesUp) {
  const Outcome run = RunScript("5\n5\n0\n\n\nn\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.text.starts_with(ASKED + " Rotated 800 times.\r\n"));
  EXPECT_TRUE(run.text.ends_with("Rotated 800 times." + ANOTHER));
}

TEST(RotatourDialogue, OnlyALowerCaseYMakesAnotherRun) {
  struct Case {
    const char* answer;
    bool another;
  };
  // The first character of the line decides: "yes" and "y n" go on, while " y" stops, because
  // blanks are not skipped here as they are before a number.
  for (const Case c : {Case{"y", true}, Case{"yes", true}, Case{"y n", true}, Case{"Y", false}, Case{"n", false},
                       Case{"", false}, Case{" y", false}, Case{"Yes", false}}) {
    const Outcome run = RunScript(std::string("6\n6\n0\n\n\n") + c.answer + "\n8\n8\n0\n\n\nn\n");
    EXPECT_EQ(run.exitCode, 0) << '"' << c.answer << '"';
    EXPECT_EQ(Occurrences(run.text, ROWS), c.another ? 2 : 1) << '"' << c.answer << '"';
    EXPECT_EQ(run.seedsTaken, c.another ? 2 : 1);
    if (c.another) {
      EXPECT_NE(run.text.find(ANOTHER + ASKED), std::string::npos) << "the next run follows the answer directly";
      EXPECT_TRUE(run.text.ends_with(ANOTHER));
    }
  }
}

TEST(RotatourDialogue, RefusedBoardsAreAskedForAgain) {
  struct Case {
    const char* rows;
    const char* rowLength;
  };
  // -8 by -8 and -3 by -167 have products within 501, so a limit on the product alone would let
  // them through. 30000 by 30000 is 900000000, whose low sixteen bits read as -5888, so a
  // sixteen-bit product would also stay below the limit. 3 by 168 makes 504, just above it.
  for (const Case c : {Case{"3", "3"}, Case{"30000", "30000"}, Case{"65536", "8"}, Case{"0", "8"}, Case{"8", "0"},
                       Case{"-8", "-8"}, Case{"8", "-8"}, Case{"2", "8"}, Case{"8", "2"}, Case{"1", "501"},
                       Case{"3", "168"}, Case{"$FFFF", "$FFFF"}, Case{"-3", "-167"}}) {
    SCOPED_TRACE(testing::Message() << c.rows << " by " << c.rowLength);
    // The refused board gets no slowness, because the refusal comes straight after the row length
    // and the questions start over.
    const Outcome run = RunScript(std::string(c.rows) + "\n" + c.rowLength + "\n8\n8\n0\n\n\nn\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.text.starts_with(ROWS + LENGTH + REFUSAL + ASKED));
    EXPECT_EQ(run.seedsTaken, 1) << "only the accepted board is searched";
    EXPECT_TRUE(run.text.ends_with(ANOTHER));
  }
}

TEST(RotatourDialogue, RefusalRepeatsUntilABoardIsAccepted) {
  const Outcome run = RunScript("3\n3\n2\n2\n6\n6\n0\n\n\nn\n");
  EXPECT_TRUE(run.text.starts_with(ROWS + LENGTH + REFUSAL + ROWS + LENGTH + REFUSAL + ASKED));
  EXPECT_EQ(run.exitCode, 0);
}

TEST(RotatourDialogue, LargestBoardRunsToTheEnd) {
  const Outcome run = RunScript("3\n167\n-1\n\n\nn\n");
  EXPECT_EQ(run.exitCode, 0);
  const std::string giveUp = ASKED + " Rotated 800 times.\r\n";
  ASSERT_TRUE(run.text.starts_with(giveUp)) << "3 by 167 has an odd number of squares";
  std::size_t pos = giveUp.size();
  ASSERT_TRUE(ReadBoard(run.text, pos, 3, 167));
  EXPECT_EQ(ReadClosingText(run.text, pos), 800);
  EXPECT_TRUE(run.pauses.empty());
  for (const LineSegment& line : run.lines) {
    // The pitch is 2 here, as 450 div 167 is below 400 div 3. The farthest centre is thus (342,
    // 14), and its outline reaches 4 further, to 346 and 18.
    EXPECT_LE(std::max(line.x1, line.x2), 10 + 166 * 2 + 4);
    EXPECT_LE(std::max(line.y1, line.y2), 10 + 2 * 2 + 4);
  }
}

TEST(RotatourDialogue, BlanksAndEmptyLinesBeforeAnAnswerArePassedOver) {
  const Outcome plain = RunScript("8\n8\n0\n\n\nn\n", 4);
  // Text behind the number on a line is dropped as well. The empty lines after the slowness are
  // not skipped: they are the two waits around the drawing.
  const Outcome padded = RunScript("\n\n  8   and more\n\n8\n 0\n\n\nn\n", 4);
  EXPECT_EQ(padded.text, plain.text);
  EXPECT_EQ(padded.exitCode, 0);
}

TEST(RotatourDialogue, SlownessKeepsItsLowSixteenBits) {
  struct Case {
    const char* slowness;
    std::int64_t units;  // 0 for no pause
  };
  // 70000 - 65536 leaves 4464, and 65535 reads as -1, which gives no pause. 32767 gives 20 * 32767
  // + 1 = 655341, so the pause length needs more than sixteen bits.
  for (const Case c : {Case{"-5", 0}, Case{"65535", 0}, Case{"70000", 20 * 4464 + 1}, Case{"32767", 655341}}) {
    const Outcome run = RunScript(std::string("8\n8\n") + c.slowness + "\n\n\nn\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.pauses, std::vector<std::int64_t>(c.units > 0 ? 63u : 0u, c.units)) << c.slowness;
  }
}

TEST(RotatourDialogue, SameSeedsGiveTheSameRuns) {
  const Outcome first = RunScript("8\n8\n0\n\n\ny\n6\n6\n1\n\n\nn\n", 9);
  const Outcome second = RunScript("8\n8\n0\n\n\ny\n6\n6\n1\n\n\nn\n", 9);
  EXPECT_EQ(first.seedsTaken, 2);
  EXPECT_EQ(first.text, second.text);
  EXPECT_EQ(first.lines, second.lines);
}

TEST(RotatourDialogue, EndOfInputEndsNormallyAtEveryRead) {
  struct Case {
    const char* script;
    const char* lastWritten;
    bool entered;  // graphics mode entered
    bool closed;   // graphics mode closed
  };
  // Each script ends one read later than the one before. With one empty line after the slowness
  // the tour is fully drawn, but input ends before graphics mode is closed; the second empty line
  // closes it and brings up the question.
  for (const Case c : {Case{"", " Number of rows ", false, false}, Case{"8\n", " Length of rows (should be even) ", false, false},
                       Case{"8\n8\n", "Input slowness of display (small integer) ", false, false},
                       Case{"8\n8\n0\n", " times.", false, false}, Case{"8\n8\n0\n\n", " times.", true, false},
                       Case{"8\n8\n0\n\n\n", " Another run? (y/n)", true, true}}) {
    SCOPED_TRACE(testing::Message() << '"' << c.script << '"');
    const Outcome run = RunScript(c.script);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.text.ends_with(c.lastWritten));
    const auto has = [&](GraphicsOp::Kind kind) {
      return std::any_of(run.operations.begin(), run.operations.end(), [&](const GraphicsOp& op) { return op.kind == kind; });
    };
    EXPECT_EQ(has(GraphicsOp::Kind::Enter), c.entered);
    EXPECT_EQ(run.lines.size(), c.entered ? 256u + 252u : 0u);
    EXPECT_EQ(has(GraphicsOp::Kind::Close), c.closed);
  }
}

TEST(RotatourDialogue, MalformedNumberIsTheRuntimeError) {
  // 2147483648 is one above the largest signed 32-bit integer. 0x10 is an error, whereas $FFFF in
  // the refused boards above is read as a number.
  for (const char* script : {"x\n", "8\nabc\n", "8\n8\n1.5\n", "2147483648\n", "8\n8\n0x10\n"}) {
    const Outcome run = RunScript(script);
    EXPECT_EQ(run.exitCode, 106) << script;
    const std::size_t lineStart = run.text.rfind("Runtime error 106 at ");
    ASSERT_NE(lineStart, std::string::npos) << script;
    EXPECT_TRUE(run.text.ends_with(".\r\n"));
    EXPECT_EQ(run.seedsTaken, 0) << "no search after a bad answer";
  }
}

TEST(RotatourDialogue, MissingGraphicsEndsAtTheFirstLine) {
  // The board is searched and printed before graphics is needed, so the error follows the closing
  // text directly, which has no line end.
  const Outcome run = RunScript("8\n8\n0\n\n\nn\n", 1, false);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.text.ends_with(" times.BGI Error: Graphics not initialized (use InitGraph)\r\n"));
  EXPECT_TRUE(run.lines.empty());
}

}  // namespace
