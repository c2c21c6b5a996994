#include "StatusLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A status line on a clock and a width the test sets, writing into a string.
struct LineFixture {
  double now = 100;
  int columns = 200;
  std::string written;
  platform::StatusLine Line(bool active) {
    return platform::StatusLine(
        active, [this](std::string_view text) { written += text; }, [this] { return columns; },
        [this] { return now; });
  }
};

// Shows the text when it is due; returns whether it was.
bool ShowIfDue(platform::StatusLine& line, const std::string& text) {
  if (!line.Due()) return false;
  line.Show(text);
  return true;
}

TEST(PlatformStatusLine, ShowsAfterASecondAtMostFourTimesASecondAndErasesItself) {
  LineFixture fixture;
  platform::StatusLine line = fixture.Line(true);
  const struct {
    double at;
    bool shown;
  } steps[] = {{100.0, false}, {100.9, false}, {101.1, true}, {101.2, false}, {101.34, false}, {101.4, true},
               {101.5, false}, {101.7, true}};
  for (const auto& step : steps) {
    fixture.now = step.at;
    fixture.written.clear();
    EXPECT_EQ(ShowIfDue(line, "at " + std::to_string(step.at)), step.shown) << step.at;
    EXPECT_EQ(fixture.written, step.shown ? "\rat " + std::to_string(step.at) + "\x1b[K" : "") << step.at;
  }
  EXPECT_NEAR(line.Seconds(), 1.7, 1e-9);
  fixture.written.clear();
  line.Erase();
  EXPECT_EQ(fixture.written, "\r\x1b[K");
  fixture.written.clear();
  line.Erase();
  EXPECT_EQ(fixture.written, "") << "erased twice";
}

TEST(PlatformStatusLine, WritesNothingOffATerminalOrBeforeItShows) {
  LineFixture quiet, early;
  platform::StatusLine offTerminal = quiet.Line(false);
  platform::StatusLine shortWork = early.Line(true);
  quiet.now = 105;
  early.now = 100.5;
  EXPECT_FALSE(ShowIfDue(offTerminal, "off"));
  EXPECT_FALSE(ShowIfDue(shortWork, "short"));
  offTerminal.Show("off");
  offTerminal.Erase(true);
  shortWork.Erase();
  EXPECT_EQ(quiet.written, "");
  EXPECT_EQ(early.written, "");
  // Asked to erase in any case (the echo of a Ctrl-C), an active line clears its row although never shown.
  shortWork.Erase(true);
  EXPECT_EQ(early.written, "\r\x1b[K");
}

TEST(PlatformStatusLine, StartsItsSecondAgainAtARestart) {
  LineFixture fixture;
  platform::StatusLine line = fixture.Line(true);
  fixture.now = 102;
  EXPECT_TRUE(ShowIfDue(line, "first"));
  line.Erase();
  line.Restart();
  fixture.now = 102.9;
  EXPECT_FALSE(ShowIfDue(line, "too soon"));
  EXPECT_NEAR(line.Seconds(), 0.9, 1e-9);
  fixture.now = 103.05;
  EXPECT_TRUE(ShowIfDue(line, "second"));
}

// The text is cut one column short of the window, a UTF-8 character kept whole; no width: any length.
TEST(PlatformStatusLine, FitsTheWindowsWidth) {
  const struct {
    int columns;
    std::string text, shown;
  } cases[] = {
      {10, "0123456789abc", "012345678"},
      {10, "012345678", "012345678"},
      {6, "ab\xC2\xB1" "cdef", "ab\xC2\xB1" "cd"},
      {0, "0123456789abc", "0123456789abc"},
  };
  for (const auto& c : cases) {
    LineFixture fixture;
    fixture.columns = c.columns;
    platform::StatusLine line = fixture.Line(true);
    fixture.now = 101.5;
    ASSERT_TRUE(ShowIfDue(line, c.text));
    EXPECT_EQ(fixture.written, "\r" + c.shown + "\x1b[K") << c.columns;
    EXPECT_EQ(line.Columns(), c.columns);
  }
}

}  // namespace
