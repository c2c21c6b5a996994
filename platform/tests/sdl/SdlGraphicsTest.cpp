#include "SdlGraphics.h"

#include <SDL.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "Console.h"
#include "ExpectedRaster.h"
#include "ProgramRunner.h"
#include "WindowProbe.h"

namespace {

using platform::GraphicsScreen;
using platform::LineSegment;
using platform::SdlGraphics;
using testing_support::FRAME_HEIGHT;
using testing_support::FRAME_WIDTH;

bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

// Returns success when the window shows exactly the pixels of the lines, white on black, now.
::testing::AssertionResult ShowsExactlyNow(const SdlGraphics& graphics, const std::vector<LineSegment>& lines) {
  const auto image = testing_support::ReadWindow(graphics.Window());
  if (!image) return ::testing::AssertionFailure() << "the window's pixels cannot be read";
  const int scale = graphics.Scale();
  if (image->width != FRAME_WIDTH * scale || image->height != FRAME_HEIGHT * scale)
    return ::testing::AssertionFailure() << "window of " << image->width << " by " << image->height;
  const std::vector<bool> expected = testing_support::ExpectedPixels(lines);
  int wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const bool white = expected[static_cast<std::size_t>(y / scale) * FRAME_WIDTH + x / scale];
      if (image->At(x, y) != (white ? 0xFFFFFFu : 0x000000u) && wrong++ < 5)
        first << " (" << x << "," << y << ")=" << std::hex << image->At(x, y) << std::dec;
    }
  if (wrong > 0) return ::testing::AssertionFailure() << wrong << " pixels differ, first:" << first.str();
  return ::testing::AssertionSuccess();
}

// Returns success once the window shows exactly the pixels of the lines. A
// frame presented reaches the server's pixels asynchronously (the display
// copies it at its next refresh, later on a busy machine), so the pixels are
// read again until they match; the deadline is only a backstop.
::testing::AssertionResult ShowsExactly(const SdlGraphics& graphics, const std::vector<LineSegment>& lines) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    ::testing::AssertionResult shown = ShowsExactlyNow(graphics, lines);
    if (shown || std::chrono::steady_clock::now() > deadline) return shown;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Adds the four lines of a square outline drawn with move-to and line-to.
void DrawOutline(GraphicsScreen& g, std::vector<LineSegment>& lines, int x, int y, int h) {
  g.MoveTo(x - h, y - h);
  const int corners[4][2] = {{x + h, y - h}, {x + h, y + h}, {x - h, y + h}, {x - h, y - h}};
  int fromX = x - h, fromY = y - h;
  for (const auto& corner : corners) {
    g.LineTo(corner[0], corner[1]);
    lines.push_back({fromX, fromY, corner[0], corner[1]});
    fromX = corner[0];
    fromY = corner[1];
  }
}

class PlatformSdlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display to open a window on";
  }
  // Enters graphics mode, which must show the window.
  void Enter() {
    graphics.EnterGraphics();
    ASSERT_TRUE(graphics.InWindow());
    ASSERT_NE(graphics.Window(), nullptr);
  }

  platform::StringOutput output;
  SdlGraphics graphics{output, false, -1, std::make_unique<platform::RecordingGraphics>()};
};

TEST_F(PlatformSdlWindow, OpensAt640By480AllBlack) {
  Enter();
  int width = 0, height = 0;
  SDL_GetWindowSize(graphics.Window(), &width, &height);
  EXPECT_EQ(width, 640 * graphics.Scale());
  EXPECT_EQ(height, 480 * graphics.Scale());
  ASSERT_TRUE(testing_support::WindowServerSize(graphics.Window(), width, height));
  EXPECT_EQ(width, 640 * graphics.Scale());
  EXPECT_EQ(height, 480 * graphics.Scale());
  EXPECT_TRUE(testing_support::WindowViewable(graphics.Window()));
  graphics.BeforeWait();
  EXPECT_TRUE(ShowsExactly(graphics, {}));
}

TEST_F(PlatformSdlWindow, ShowsTheLinesOnTheirExactPixels) {
  struct Drawing {
    const char* name;
    std::function<std::vector<LineSegment>(GraphicsScreen&)> draw;
  };
  const std::vector<Drawing> drawings = {
      {"the outline of square 0 of the backtracking board",
       [](GraphicsScreen& g) {
         std::vector<LineSegment> lines;
         DrawOutline(g, lines, 150, 8, 3);
         EXPECT_EQ(lines.front(), (LineSegment{147, 5, 153, 5}));
         EXPECT_EQ(lines.back(), (LineSegment{147, 11, 147, 5}));
         return lines;
       }},
      {"one knight's move, from square 0 to square 17",
       [](GraphicsScreen& g) {
         g.MoveTo(151, 8);
         g.LineTo(184, 76);
         g.LineTo(150, 9);
         g.MoveTo(149, 8);
         g.LineTo(184, 76);
         g.LineTo(150, 7);
         return std::vector<LineSegment>{{151, 8, 184, 76}, {184, 76, 150, 9}, {149, 8, 184, 76}, {184, 76, 150, 7}};
       }},
      {"the 121 outlines of the samplers' grid",
       [](GraphicsScreen& g) {
         std::vector<LineSegment> lines;
         for (int i = 0; i <= 10; ++i)
           for (int j = 0; j <= 10; ++j) DrawOutline(g, lines, 100 + 26 * i, 6 + 26 * j, 3);
         return lines;
       }},
      {"lines with the line operation, across the whole screen",
       [](GraphicsScreen& g) {
         g.Line(0, 0, 639, 479);
         g.Line(639, 0, 0, 479);
         g.Line(0, 240, 639, 240);
         return std::vector<LineSegment>{{0, 0, 639, 479}, {639, 0, 0, 479}, {0, 240, 639, 240}};
       }},
  };
  for (const Drawing& drawing : drawings) {
    SCOPED_TRACE(drawing.name);
    Enter();
    const std::vector<LineSegment> lines = drawing.draw(graphics);
    graphics.BeforeWait();  // a read is about to wait: the window is brought up to date
    EXPECT_TRUE(ShowsExactly(graphics, lines));
    graphics.ReturnToText();
  }
}

TEST_F(PlatformSdlWindow, APauseLongEnoughForAFrameShowsTheLinesBeforeIt) {
  Enter();
  graphics.Line(10, 10, 300, 200);
  graphics.Pause(SdlGraphics::FRAME_INTERVAL / SdlGraphics::PAUSE_UNIT);
  EXPECT_TRUE(ShowsExactly(graphics, {{10, 10, 300, 200}}));
}

TEST_F(PlatformSdlWindow, TheTitleIsTheProgramsNameAndTheHint) {
  SdlGraphics named{output, false, -1, std::make_unique<platform::RecordingGraphics>(), "rotatour"};
  named.EnterGraphics();
  ASSERT_TRUE(named.InWindow());
  EXPECT_STREQ(SDL_GetWindowTitle(named.Window()), "rotatour - Enter: back");
  // A pause of the drawing: how to finish it, then how to leave once the wait for Enter begins.
  named.Line(10, 10, 300, 200);
  named.Pause(1);
  EXPECT_STREQ(SDL_GetWindowTitle(named.Window()), "rotatour - any key: finish drawing");
  named.BeforeWait();
  EXPECT_STREQ(SDL_GetWindowTitle(named.Window()), "rotatour - Enter: back");
  named.Shutdown();
}

// Pushes a key press into the window's event queue.
void PushKey(SDL_Window* window, SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = SDL_GetWindowID(window);
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

TEST_F(PlatformSdlWindow, AWaitForEnterEndsOnEnterOrCloseInTheWindow) {
  struct Case {
    const char* name;
    std::function<void(SDL_Window*)> send;
    bool endsTheWait;
  };
  const std::vector<Case> cases = {
      {"Return", [](SDL_Window* w) { PushKey(w, SDLK_RETURN); }, true},
      {"keypad Enter", [](SDL_Window* w) { PushKey(w, SDLK_KP_ENTER); }, true},
      {"Return through the X server", [](SDL_Window* w) { ASSERT_TRUE(testing_support::SendKey(w, XK_Return)); }, true},
      {"a close request",
       [](SDL_Window* w) {
         SDL_Event event{};
         event.type = SDL_WINDOWEVENT;
         event.window.windowID = SDL_GetWindowID(w);
         event.window.event = SDL_WINDOWEVENT_CLOSE;
         ASSERT_EQ(SDL_PushEvent(&event), 1);
       },
       true},
      {"another key", [](SDL_Window* w) { PushKey(w, SDLK_a); }, false},
      {"nothing", [](SDL_Window*) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScriptInput input("typed\n");
    platform::Console console(input, output, false);
    console.SetWaitHook(&graphics);
    Enter();
    c.send(graphics.Window());
    console.WaitForLine();
    // The typed line stays unread when the window ended the wait.
    EXPECT_EQ(input.Remaining(), c.endsTheWait ? 6u : 0u);
    graphics.ReturnToText();
  }

  // An Enter pressed before the window shows again is not taken for the next wait.
  Enter();
  PushKey(graphics.Window(), SDLK_RETURN);
  graphics.ReturnToText();
  Enter();
  EXPECT_FALSE(graphics.WhileWaiting());
}

TEST_F(PlatformSdlWindow, EnterInTheWindowEndsAReadWaitingOnTheTerminal) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Nothing is typed on the "terminal"; should the window not end the wait,
  // a line arrives after a long while, so that the test ends all the same.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::thread typist([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!done.wait_for(lock, std::chrono::seconds(20), [&] { return finished; }))
      (void)!::write(fds[1], "late\n", 5);
  });
  platform::DescriptorInput input(fds[0]);
  platform::Console console(input, output, false);
  console.SetWaitHook(&graphics);
  Enter();
  graphics.Line(0, 0, 100, 100);
  ASSERT_TRUE(testing_support::SendKey(graphics.Window(), XK_KP_Enter));
  console.WaitForLine();
  {
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
  }
  done.notify_all();
  typist.join();
  // The wait ended without the line: it is still there to read.
  ASSERT_EQ(::write(fds[1], "x\n", 2), 2);
  EXPECT_EQ(console.ReadCharacter(), 'x');
  EXPECT_TRUE(ShowsExactly(graphics, {{0, 0, 100, 100}}));
  ::close(fds[0]);
  ::close(fds[1]);
}

// Pushes a press of the left mouse button into the window's event queue.
void PushClick(SDL_Window* window) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.windowID = SDL_GetWindowID(window);
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = SDL_PRESSED;
  event.button.clicks = 1;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

TEST(PlatformSdlWindowPauses, AKeyAClickOrTypedInputFinishesTheDrawingAtOnce) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display to open a window on";
  using Clock = std::chrono::steady_clock;
  constexpr std::int64_t LONG_PAUSE = 60000;  // half a minute
  enum class Input { Enter, Key, Click, TypedLine, Close };
  const std::vector<std::pair<const char*, Input>> inputs = {{"Enter in the window", Input::Enter},
                                                             {"another key in the window", Input::Key},
                                                             {"a click in the window", Input::Click},
                                                             {"a line typed on the terminal", Input::TypedLine},
                                                             {"a close request", Input::Close}};
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    platform::StringOutput output;
    SdlGraphics graphics(output, false, fds[0], std::make_unique<platform::RecordingGraphics>());
    graphics.EnterGraphics();
    ASSERT_TRUE(graphics.InWindow());
    switch (input) {
      case Input::Enter: PushKey(graphics.Window(), SDLK_RETURN); break;
      case Input::Key: PushKey(graphics.Window(), SDLK_x); break;
      case Input::Click: PushClick(graphics.Window()); break;
      case Input::TypedLine: ASSERT_EQ(::write(fds[1], "5\n", 2), 2); break;
      case Input::Close: {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(graphics.Window());
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        break;
      }
    }
    const auto start = Clock::now();
    for (int move = 0; move < 10; ++move) {
      graphics.Line(0, move, 100, move);
      graphics.Pause(LONG_PAUSE);
    }
    // Not one pause was waited out (ten would take five minutes), however slow the machine.
    EXPECT_LT(Clock::now() - start, SdlGraphics::PAUSE_UNIT * LONG_PAUSE);
    // A key or a click is used up by the drawing: the finished picture stays
    // until Enter. Only closing the window also ends the wait that follows.
    graphics.BeforeWait();
    EXPECT_EQ(graphics.WhileWaiting(), input == Input::Close);
    graphics.ReturnToText();
    if (input == Input::TypedLine) {
      char line[2];
      ASSERT_EQ(::read(fds[0], line, 2), 2);  // the typed line was left for the program to read
    }
    // The next picture pauses again.
    graphics.EnterGraphics();
    const auto again = Clock::now();
    graphics.Pause(60);
    EXPECT_GE(Clock::now() - again, SdlGraphics::PAUSE_UNIT * 60);
    ::close(fds[0]);
    ::close(fds[1]);
  }
}

// At a terminal, which reads whole lines while the window is up, a line typed
// during a slow drawing finishes it and is used up: the finished picture then
// waits for Enter instead of taking that line as the answer to its wait.
TEST(PlatformSdlWindowPauses, ALineTypedAtTheTerminalFinishesTheDrawingAndIsUsedUp) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display to open a window on";
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  platform::StringOutput output;
  SdlGraphics graphics(output, false, terminal, std::make_unique<platform::RecordingGraphics>());
  graphics.EnterGraphics();
  ASSERT_TRUE(graphics.InWindow());
  ASSERT_EQ(::write(master, "x\n", 2), 2);
  pollfd typed{terminal, POLLIN, 0};
  ASSERT_EQ(::poll(&typed, 1, 5000), 1);  // the line has reached the terminal's reader
  const auto start = std::chrono::steady_clock::now();
  constexpr std::int64_t LONG_PAUSE = 60000;  // half a minute
  for (int move = 0; move < 10; ++move) {
    graphics.Line(0, move, 100, move);
    graphics.Pause(LONG_PAUSE);
  }
  // Not one pause was waited out (ten would take five minutes), however slow the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, SdlGraphics::PAUSE_UNIT * LONG_PAUSE);
  graphics.BeforeWait();
  EXPECT_FALSE(graphics.WhileWaiting());
  EXPECT_EQ(::poll(&typed, 1, 0), 0) << "the line that finished the drawing is still there to read";
  graphics.ReturnToText();
  ::close(terminal);
  ::close(master);
}

TEST_F(PlatformSdlWindow, TheTextBeforeThePictureIsFlushedAtEntryAndAtEveryPause) {
  Enter();
  const int atEntry = output.Flushes();
  EXPECT_GE(atEntry, 1);
  graphics.Pause(1);
  EXPECT_GT(output.Flushes(), atEntry);
}

TEST_F(PlatformSdlWindow, HidesAndShowsAgainManyTimes) {
  constexpr int ROUNDS = 60;
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Enter();
    EXPECT_TRUE(testing_support::WindowViewable(graphics.Window()));
    const LineSegment line{round * 10, 0, 639 - round * 10, 479};
    graphics.Line(line.x1, line.y1, line.x2, line.y2);
    graphics.BeforeWait();
    ASSERT_TRUE(ShowsExactly(graphics, {line}));  // this round's line alone: the window was cleared
    graphics.ReturnToText();
    ASSERT_NE(graphics.Window(), nullptr);
    EXPECT_FALSE(testing_support::WindowViewable(graphics.Window()));
    EXPECT_TRUE(SDL_GetWindowFlags(graphics.Window()) & SDL_WINDOW_HIDDEN);
  }
  // Every return to text mode cleared the text screen.
  EXPECT_EQ(output.Text(), std::string(ROUNDS, '\f'));

  // Closing graphics mode destroys the window; the next entry makes a new one.
  for (int round = 0; round < 5; ++round) {
    Enter();
    graphics.Line(5, 5, 50, 5 + round);
    graphics.BeforeWait();
    EXPECT_TRUE(ShowsExactly(graphics, {{5, 5, 50, 5 + round}}));
    graphics.CloseGraphics();
    EXPECT_EQ(graphics.Window(), nullptr);
    EXPECT_THROW(graphics.LineTo(1, 1), platform::ProgramStop);
  }
}

TEST_F(PlatformSdlWindow, ClearsTheTextScreenAsTheTerminalWants) {
  platform::StringOutput terminal;
  SdlGraphics onTerminal(terminal, true, -1, std::make_unique<platform::RecordingGraphics>());
  onTerminal.EnterGraphics();
  ASSERT_TRUE(onTerminal.InWindow());
  onTerminal.Line(1, 1, 2, 2);
  onTerminal.ReturnToText();
  EXPECT_EQ(terminal.Text(), "\x1b[H\x1b[2J");
  onTerminal.EnterGraphics();
  onTerminal.CloseGraphics();
  EXPECT_EQ(terminal.Text(), "\x1b[H\x1b[2J\x1b[H\x1b[2J");
}

TEST_F(PlatformSdlWindow, LeavesTheSignalHandlersAlone) {
  // With the default handlers in place the video system would put in its
  // own; the terminal's handlers must stay the ones that run.
  for (int signal : {SIGINT, SIGTERM}) ::signal(signal, SIG_DFL);
  Enter();
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction action;
    ASSERT_EQ(::sigaction(signal, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
  }
}

// Without a display, the fallback screen does everything.
class PlatformSdlNoDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value == nullptr ? std::optional<std::string>() : std::string(value));
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Draws a little of everything and leaves graphics mode both ways.
void DrawSomething(GraphicsScreen& g) {
  g.EnterGraphics();
  g.MoveTo(20, 20);
  g.LineTo(40, 20);
  g.LineTo(40, 40);
  g.Line(0, 0, 30, 10);
  g.Pause(5);
  g.ReturnToText();
  g.EnterGraphics();
  g.Line(100, 100, 200, 150);
  g.CloseGraphics();
}

TEST_F(PlatformSdlNoDisplay, TheTextPictureIsWrittenAsWithoutTheWindow) {
  platform::StringOutput alone;
  platform::TextPictureGraphics textPicture(alone);
  DrawSomething(textPicture);

  platform::StringOutput wrapped;
  SdlGraphics graphics(wrapped, false, -1, std::make_unique<platform::TextPictureGraphics>(wrapped));
  DrawSomething(graphics);
  EXPECT_FALSE(graphics.InWindow());
  EXPECT_EQ(graphics.Window(), nullptr);
  EXPECT_EQ(wrapped.Text(), alone.Text());
  EXPECT_NE(alone.Text().find("\f"), std::string::npos);
}

TEST_F(PlatformSdlNoDisplay, AFallbackThatCannotEnterIsTheGraphicsError) {
  platform::ScriptInput input("");
  platform::StringOutput output;
  platform::Console console(input, output, false);
  SdlGraphics graphics(output, false, -1, std::make_unique<platform::RecordingGraphics>(false));
  const int code = platform::RunDialogue(console, graphics, [](platform::Console& c, GraphicsScreen& g) {
    g.EnterGraphics();
    g.MoveTo(1, 1);
    c.WriteLine("never");
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(output.Text(), "BGI Error: Graphics not initialized (use InitGraph)\r\n");
}

}  // namespace
