#include "Console.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

#include "Graphics.h"
#include "LineFit.h"
#include "BatchProgress.h"
#include "ProgramRunner.h"

namespace {

using platform::Console;
using platform::RestOfLine;

// Runs a dialogue over a script; returns the exit code, and the output in *text.
int RunScript(const std::string& script, const platform::Dialogue& dialogue, std::string* text = nullptr) {
  platform::ScriptInput input(script);
  platform::StringOutput output;
  Console console(input, output, false);
  platform::RecordingGraphics graphics;
  const int code = platform::RunDialogue(console, graphics, dialogue);
  if (text) *text = output.Text();
  return code;
}

TEST(PlatformConsole, BlanksAndEmptyLinesBeforeANumberAreSkipped) {
  std::int32_t a = 0, b = 0;
  std::string text;
  EXPECT_EQ(RunScript("\n   \n\t 12  \n  -3\n", [&](Console& c, auto&) {
              c.Write("A? ");
              a = c.ReadInteger(RestOfLine::Discard);
              c.Write("B? ");
              b = c.ReadInteger(RestOfLine::Discard);
            }, &text),
            0);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -3);
  EXPECT_EQ(text, "A? B? ");  // the prompt is not written again for skipped lines
}

TEST(PlatformConsole, RestOfLineKeptOrDiscarded) {
  double bias = 0;
  std::int32_t kept = 0, discarded = 0, next = 0;
  RunScript("0.5 1000 77\n9 8\n5\n", [&](Console& c, auto&) {
    bias = c.ReadReal(RestOfLine::Keep).Value();
    kept = c.ReadInteger(RestOfLine::Discard);  // takes 1000, drops 77
    discarded = c.ReadInteger(RestOfLine::Discard);
    next = c.ReadInteger(RestOfLine::Discard);
  });
  EXPECT_EQ(bias, 0.5);
  EXPECT_EQ(kept, 1000);
  EXPECT_EQ(discarded, 9);
  EXPECT_EQ(next, 5);
}

TEST(PlatformConsole, CarriageReturnBelongsToTheLineEnd) {
  std::int32_t value = 0;
  char answer = 0;
  EXPECT_EQ(RunScript("42\r\ny\r\n", [&](Console& c, auto&) {
              value = c.ReadInteger(RestOfLine::Discard);
              answer = c.ReadCharacter();
            }),
            0);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(answer, 'y');
}

TEST(PlatformConsole, MalformedNumberIsRuntimeError106AfterEverythingWritten) {
  std::string text;
  EXPECT_EQ(RunScript("12x\n", [&](Console& c, auto&) {
              c.WriteLine("before");
              c.Write("N? ");
              c.ReadInteger(RestOfLine::Discard);
              c.WriteLine("never");
            }, &text),
            106);
  EXPECT_EQ(text, "before\r\nN? Runtime error 106 at 0000:006A.\r\n");
  EXPECT_EQ(RunScript("1e39\n", [&](Console& c, auto&) { c.ReadReal(RestOfLine::Discard); }), 106);
}

TEST(PlatformConsole, EndOfInputEndsNormallyAtEveryKindOfRead) {
  const std::vector<platform::Dialogue> reads = {
      [](Console& c, auto&) { c.ReadInteger(RestOfLine::Discard); },
      [](Console& c, auto&) { c.ReadReal(RestOfLine::Keep); },
      [](Console& c, auto&) { c.ReadCharacter(); },
      [](Console& c, auto&) { c.WaitForLine(); },
  };
  for (const auto& read : reads) {
    std::string text;
    EXPECT_EQ(RunScript("", [&](Console& c, platform::GraphicsScreen& g) {
                c.Write("prompt ");
                read(c, g);
                c.WriteLine("never");
              }, &text),
              0);
    EXPECT_EQ(text, "prompt ");
  }
  // Blank lines and then the end: still a normal end, not a loop.
  EXPECT_EQ(RunScript("\n\n   \n", [](Console& c, auto&) { for (;;) c.ReadInteger(RestOfLine::Discard); }), 0);
}

TEST(PlatformConsole, ShortIntegersKeepTheLowSixteenBits) {
  std::vector<std::int16_t> values;
  RunScript("65535\n32768\n-32769\n$7FFF\n$FFFFFFFF\n65536\n", [&](Console& c, auto&) {
    for (;;) values.push_back(c.ReadShortInteger(RestOfLine::Discard));
  });
  EXPECT_EQ(values, (std::vector<std::int16_t>{-1, -32768, 32767, 32767, -1, 0}));
}

TEST(PlatformConsole, LongLinesKeepTheirFirst126Characters) {
  // 130 digits: the line keeps 126 of them, too many for an integer, so the
  // read fails; the 4 dropped digits never reach the next read.
  const std::string longNumber(130, '7');
  EXPECT_EQ(RunScript(longNumber + "\n5\n", [](Console& c, auto&) { c.ReadInteger(RestOfLine::Discard); }), 106);
  // 126 characters of blanks and then a number: the number is cut off the line and lost.
  std::int32_t value = 0;
  RunScript(std::string(126, ' ') + "99\n5\n", [&](Console& c, auto&) { value = c.ReadInteger(RestOfLine::Discard); });
  EXPECT_EQ(value, 5);
  // A 125-character line ending in CR LF keeps all of its characters.
  std::int32_t last = 0;
  RunScript(std::string(124, ' ') + "8\r\n", [&](Console& c, auto&) { last = c.ReadInteger(RestOfLine::Discard); });
  EXPECT_EQ(last, 8);
}

TEST(PlatformConsole, CharacterAnswers) {
  std::string answers;
  RunScript("yes\n\nY\nn\n", [&](Console& c, auto&) {
    for (;;) answers += c.ReadCharacter();
  });
  EXPECT_EQ(answers, "y\rYn");
}

TEST(PlatformConsole, ClearScreenAndBellOffTheTerminal) {
  platform::ScriptInput input("");
  platform::StringOutput output;
  Console console(input, output, false);
  console.ClearScreen();
  console.Bell();
  console.WriteLine("x");
  EXPECT_EQ(output.Text(), "\f\ax\r\n");
  platform::StringOutput terminalOutput;
  Console terminal(input, terminalOutput, true);
  terminal.ClearScreen();
  EXPECT_EQ(terminalOutput.Text(), "\x1b[H\x1b[2J");
}

}  // namespace

// A status line rewritten in place is cut one column short of the edge, and
// never in the middle of a character.
TEST(PlatformLineFit, CutsToOneColumnShortOfTheWidth) {
  struct Case {
    const char* text;
    int columns;
    const char* fitted;
  };
  for (const Case& c : {Case{"12345", 0, "12345"}, Case{"12345", 6, "12345"}, Case{"12345", 5, "1234"},
                        Case{"12345", 1, ""}, Case{"a\xC2\xB1" "b", 3, "a\xC2\xB1"}, Case{"a\xC2\xB1" "b", 2, "a"},
                        Case{"\xE2\xA0\x81\xE2\xA0\x82", 2, "\xE2\xA0\x81"}})
    EXPECT_EQ(platform::FitToColumns(c.text, c.columns), c.fitted) << c.text << " in " << c.columns;
}

// A terminal that reports no width (0 columns) is taken as 80 wide, so that a
// status line is cut there rather than left to wrap; a descriptor that is no
// terminal has no width.
TEST(PlatformLineFit, ATerminalOfNoReportedWidthIsEightyColumns) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  for (const auto& [reported, taken] : {std::pair{0, platform::UNKNOWN_TERMINAL_COLUMNS}, std::pair{30, 30},
                                        std::pair{200, 200}}) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(reported);
    ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
    EXPECT_EQ(platform::TerminalColumns(slave), taken) << reported;
  }
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_EQ(platform::TerminalColumns(pipeEnds[1]), 0);
  for (const int fd : {master, slave, pipeEnds[0], pipeEnds[1]}) ::close(fd);
}

// The batch line says the share done and the time left in words where they
// fit, in short where they do not, and never reaches the window's last column.
TEST(PlatformBatchProgress, ShowsTheShareAndTimeLeftInAnyWidth) {
  using platform::BatchProgress;
  struct Case {
    std::int64_t done, limit;
    double seconds;
    bool stopAllowed;
    int columns;
    const char* text;
  };
  const Case cases[] = {
      {6497728, 2000000000, 8.25, true, 0,
       "  6497728 of 2000000000 trials (0.3%), 787603 trials/s, about 42 min left, Ctrl-C: stop the batch"},
      {6497728, 2000000000, 8.25, false, 100,
       "  6497728 of 2000000000 trials (0.3%), 787603 trials/s, about 42 min left"},
      {6497728, 2000000000, 8.25, true, 80, "  6497728 of 2000000000 (0.3%), 787603/s, 42:11 left, Ctrl-C: stop the batch"},
      {500, 1000, 2.0, false, 80, "  500 of 1000 trials (50.0%), 250 trials/s, about 2 s left"},
      {1000000, 100000000000, 1.0, false, 82,
       "  1000000 of 100000000000 trials (0.0%), 1000000 trials/s, about 27 h 47 min left"},
      {1000000, 100000000000, 1.0, false, 80, "  1000000 of 100000000000 (0.0%), 1000000/s, 27:46:39 left"},
      {6497728, 2000000000, 8.25, true, 30, "  6497728 of 2000000000 (0.3%"},
      {0, 1000, 1.5, false, 80, "  0 of 1000 trials (0.0%), 0 trials/s"},
  };
  for (const Case& c : cases) {
    const std::string text = BatchProgress::Text(c.done, c.limit, c.seconds, c.stopAllowed, c.columns);
    EXPECT_EQ(text, c.text) << c.columns;
    if (c.columns > 0) {
      EXPECT_LT(static_cast<int>(text.size()), c.columns) << text;
    }
  }
}
