// The dialogue's helps at a terminal and in a pipe: the picture's cells in
// ASCII where the locale has no UTF-8, answers echoed into a transcript, and
// the line ended when input ends at a terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrailleCanvas.h"
#include "CellForm.h"
#include "Console.h"
#include "Graphics.h"
#include "ProgramRunner.h"

namespace {

using platform::CellForm;
using platform::Console;
using platform::RestOfLine;

struct LocaleCase {
  const char* lcAll;
  const char* lcCtype;
  const char* lang;
  CellForm form;
};

TEST(PlatformCellForm, TheFirstSetLocaleVariableNamesTheCharacterSet) {
  const std::vector<LocaleCase> cases = {
      {nullptr, nullptr, nullptr, CellForm::Braille},  // nothing set: as before
      {"", "", "", CellForm::Braille},
      {nullptr, nullptr, "C", CellForm::Ascii},
      {nullptr, nullptr, "POSIX", CellForm::Ascii},
      {nullptr, nullptr, "C.UTF-8", CellForm::Braille},
      {nullptr, nullptr, "en_US.utf8", CellForm::Braille},
      {nullptr, nullptr, "de_DE.ISO-8859-1", CellForm::Ascii},
      {nullptr, nullptr, "en_US", CellForm::Ascii},
      {nullptr, nullptr, "sr_RS.UTF-8@latin", CellForm::Braille},
      {"C", nullptr, "C.UTF-8", CellForm::Ascii},       // LC_ALL before the others
      {"", "C", "en_GB.UTF-8", CellForm::Ascii},        // an empty one does not count
      {nullptr, "en_GB.UTF-8", "C", CellForm::Braille}, // LC_CTYPE before LANG
      {"fr_FR.UTF-8", "C", "C", CellForm::Braille},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "(unset)") + " / " + (c.lcCtype ? c.lcCtype : "(unset)") + " / " +
                 (c.lang ? c.lang : "(unset)"));
    EXPECT_EQ(platform::CellFormOfLocale(c.lcAll, c.lcCtype, c.lang), c.form);
  }
  EXPECT_EQ(platform::ChooseCellForm(CellForm::Ascii), CellForm::Ascii);
}

TEST(PlatformCellForm, AsciiCellsTellHowManyDotsAreSet) {
  // Cell 0: none; 1: one dot; 2: a row of two; 3: a column of four; 4: five; 5: all eight.
  platform::BrailleCanvas canvas(6, 1);
  canvas.SetDot(2, 0);
  canvas.DrawLine(4, 0, 5, 0);
  canvas.DrawLine(6, 0, 6, 3);
  canvas.DrawLine(8, 0, 8, 3);
  canvas.SetDot(9, 0);
  for (int y = 0; y < 4; ++y) canvas.DrawLine(10, y, 11, y);
  EXPECT_EQ(canvas.RowText(0, CellForm::Ascii), " ..:##");
  EXPECT_EQ(canvas.CellText(0, 3, CellForm::Braille), "\u2847");
}

TEST(PlatformCellForm, TheTextPictureInAsciiHasTheBrailleCells) {
  // A square of 8 by 8 pixels with a diagonal, as the braille text picture test draws it.
  const std::vector<platform::LineSegment> lines = {
      {20, 20, 28, 20}, {28, 20, 28, 28}, {28, 28, 20, 28}, {20, 28, 20, 20}, {20, 20, 28, 28}};
  EXPECT_EQ(platform::TextPicture(lines, CellForm::Braille), "\u28E4\u2824\u2844\r\n\u2827\u2835\u2807\r\n");
  // ⣤ has four dots, ⠤ and ⡄ two; ⠧, ⠵ four and ⠇ three.
  EXPECT_EQ(platform::TextPicture(lines, CellForm::Ascii), ":..\r\n:::\r\n");
}

// Runs a dialogue over a script on a console that echoes (or not) and is on a
// terminal (or not); returns the output.
std::string Transcript(const std::string& script, bool echo, bool onTerminal, const platform::Dialogue& dialogue,
                       int* code = nullptr) {
  platform::ScriptInput input(script);
  platform::StringOutput output;
  Console console(input, output, onTerminal);
  console.EchoAnswers(echo);
  platform::RecordingGraphics graphics;
  const int status = platform::RunDialogue(console, graphics, dialogue);
  if (code != nullptr) *code = status;
  return output.Text();
}

// A dialogue of every kind of read, a picture that waits for Enter, and a number read at its end.
void EveryRead(Console& console, platform::GraphicsScreen& graphics) {
  console.Write("rows ");
  const std::int32_t rows = console.ReadInteger(RestOfLine::Keep);
  console.Write("columns ");
  const std::int32_t columns = console.ReadInteger(RestOfLine::Discard);  // the same line: no echo of its own
  console.Write("slowness ");
  console.ReadReal(RestOfLine::Discard);
  console.WriteLine(std::to_string(rows * columns));
  graphics.EnterGraphics();
  graphics.Line(0, 0, 10, 10);
  console.WaitForLine();  // in the picture: a terminal there does not echo
  graphics.ReturnToText();
  console.Write("again? ");
  console.ReadCharacter();
  console.Write("trials ");
  console.ReadInteger(RestOfLine::Discard);
}

TEST(PlatformConsole, EchoWritesEachLineReadAfterItsQuestion) {
  const std::string script = "6 8\n\n  0.5\n\nnope\n7";
  EXPECT_EQ(Transcript(script, false, false, EveryRead), "rows columns slowness 48\r\nagain? trials ");
  EXPECT_EQ(Transcript(script, true, false, EveryRead),
            "rows 6 8\r\ncolumns slowness \r\n  0.5\r\n48\r\nagain? nope\r\ntrials 7\r\n");
}

TEST(PlatformConsole, EndOfInputOnATerminalEndsTheLine) {
  const auto askTwice = [](Console& console, platform::GraphicsScreen&) {
    console.Write("bias ");
    console.ReadReal(RestOfLine::Discard);
    console.WriteLine("done");
    console.Write("trials ");
    console.ReadInteger(RestOfLine::Discard);
  };
  int code = -1;
  EXPECT_EQ(Transcript("0.5\n", false, true, askTwice, &code), "bias done\r\ntrials \r\n");
  EXPECT_EQ(code, 0);
  // Off a terminal nothing is added.
  EXPECT_EQ(Transcript("0.5\n", false, false, askTwice), "bias done\r\ntrials ");
  // Already at a line's start: no empty line.
  EXPECT_EQ(Transcript("", false, true, [](Console& c, auto&) {
              c.WriteLine("hello");
              c.ReadCharacter();
            }),
            "hello\r\n");
  // A run-time error's message is the last line either way.
  EXPECT_EQ(Transcript("x\n", false, true, askTwice, &code), "bias Runtime error 106 at 0000:006A.\r\n");
  EXPECT_EQ(code, 106);
}

}  // namespace
