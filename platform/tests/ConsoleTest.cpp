#include "Console.h"

#include <gtest/gtest.h>

#include "Graphics.h"
#include "LineFit.h"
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
