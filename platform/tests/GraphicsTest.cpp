#include "Graphics.h"

#include <gtest/gtest.h>

#include "BrailleCanvas.h"
#include "Console.h"
#include "ProgramRunner.h"

namespace {

using platform::GraphicsOp;
using platform::LineSegment;

TEST(PlatformGraphics, RecordsLinesWithTheCurrentPosition) {
  platform::RecordingGraphics graphics;
  graphics.EnterGraphics();
  graphics.LineTo(10, 20);  // from (0, 0) after entering
  graphics.MoveTo(5, 5);
  graphics.LineTo(6, 7);
  graphics.Line(1, 2, 3, 4);  // does not move the current position
  graphics.LineTo(8, 8);
  graphics.Pause(3);
  graphics.ReturnToText();
  EXPECT_EQ(graphics.Lines(),
            (std::vector<LineSegment>{{0, 0, 10, 20}, {5, 5, 6, 7}, {1, 2, 3, 4}, {6, 7, 8, 8}}));
  EXPECT_EQ(graphics.Pauses(), std::vector<std::int64_t>{3});
  EXPECT_EQ(graphics.Operations().front().kind, GraphicsOp::Kind::Enter);
  EXPECT_EQ(graphics.Operations().back().kind, GraphicsOp::Kind::ReturnToText);
}

TEST(PlatformGraphics, DrawingWithoutGraphicsModeIsTheGraphicsError) {
  platform::ScriptInput input("");
  platform::StringOutput output;
  platform::Console console(input, output, false);
  platform::RecordingGraphics failing(false);
  const int code = platform::RunDialogue(console, failing, [](platform::Console& c, platform::GraphicsScreen& g) {
    c.Write("text ");
    g.EnterGraphics();
    g.MoveTo(1, 1);
    c.WriteLine("never");
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(output.Text(), "text BGI Error: Graphics not initialized (use InitGraph)\r\n");

  // After closing graphics mode, drawing is an error too; after a return to text mode it is not.
  platform::RecordingGraphics graphics;
  graphics.EnterGraphics();
  graphics.ReturnToText();
  graphics.LineTo(1, 1);
  graphics.CloseGraphics();
  EXPECT_THROW(graphics.LineTo(2, 2), platform::ProgramStop);
}

TEST(PlatformGraphics, BrailleCanvasDrawsLinesOnTheDotGrid) {
  platform::BrailleCanvas canvas(3, 1);
  canvas.DrawLine(0, 0, 5, 0);  // the top dot row across three cells
  canvas.DrawLine(0, 0, 0, 3);  // the left column of the first cell
  EXPECT_EQ(canvas.RowText(0), "\u284F\u2809\u2809");  // cell 0 has both lines
  canvas.SetDot(99, 99);  // outside: ignored
  int c0, c1, r0, r1;
  ASSERT_TRUE(canvas.UsedCells(c0, c1, r0, r1));
  EXPECT_EQ(c0, 0);
  EXPECT_EQ(c1, 2);
}

TEST(PlatformGraphics, TextPictureOfASquareAndADiagonal) {
  platform::ScriptInput input("");
  platform::StringOutput output;
  platform::Console console(input, output, false);
  platform::TextPictureGraphics graphics(output);
  console.Write("CR to see it:");
  graphics.EnterGraphics();
  // A square of 8 by 8 pixels at (20, 20): 5 by 5 dots from (10, 10).
  graphics.MoveTo(20, 20);
  graphics.LineTo(28, 20);
  graphics.LineTo(28, 28);
  graphics.LineTo(20, 28);
  graphics.LineTo(20, 20);
  graphics.Line(20, 20, 28, 28);
  graphics.Pause(1000000);  // off a terminal a pause does not wait
  graphics.ReturnToText();
  // Dots 10..14 by 10..14 lie in cells 5..7 by rows 2..3.
  const std::string expected =
      "CR to see it:\r\n"
      "\u28E4\u2824\u2844\r\n"   // ⣤⠤⡄
      "\u2827\u2835\u2807\r\n"   // ⠧⠵⠇
      "\f";
  EXPECT_EQ(output.Text(), expected);
}

// A read that waits in the picture has the picture written and flushed first; leaving it then
// adds the form feed only, so the bytes are those of a picture written at the return.
TEST(PlatformGraphics, TextPictureIsFlushedBeforeAWaitInIt) {
  // Draws two showings of a diagonal, with a wait in each when waits is true; returns what
  // was written, and in waitedAt what stood in the output once the first wait began.
  const auto session = [](bool waits, std::string& waitedAt, int& flushesAtWait) {
    platform::StringOutput output;
    platform::TextPictureGraphics graphics(output);
    output.Write("CR to see it:");
    if (waits) graphics.BeforeWait();  // no picture shown: nothing to write
    for (int showing = 0; showing < 2; ++showing) {
      graphics.EnterGraphics();
      graphics.Line(20, 20, 28 + showing, 28);
      if (waits) {
        const int flushes = output.Flushes();
        graphics.BeforeWait();
        if (showing == 0) {
          waitedAt = output.Text();
          flushesAtWait = output.Flushes() - flushes;
        }
        graphics.BeforeWait();  // a second wait writes nothing again
      }
      graphics.ReturnToText();
    }
    return output.Text();
  };
  std::string waitedAt, unused;
  int flushes = 0, unusedFlushes = 0;
  const std::string withWaits = session(true, waitedAt, flushes);
  const std::string without = session(false, unused, unusedFlushes);
  EXPECT_EQ(withWaits, without);
  // At the wait, the first picture is all there but its form feed.
  EXPECT_EQ(waitedAt + "\f", without.substr(0, without.find('\f') + 1));
  EXPECT_GT(waitedAt.size(), std::string("CR to see it:").size());
  EXPECT_EQ(flushes, 1);
}

}  // namespace
