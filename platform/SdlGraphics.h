#pragma once
// The graphics screen in a desktop window, where a display is reachable: a
// window of 640 by 480 pixels (scaled up by a whole factor when the desktop
// has room), black, with the lines in white exactly on the pixels of the
// frame (SdlPixelFrame). Lines show as they are drawn: the window is brought
// up to date at the pauses (at most once a frame interval) and before every
// wait for a line; the text written before is flushed on entry and at every
// pause. While a read waits, the window keeps answering the desktop, and Enter
// pressed in it, or closing it, ends the wait as Enter in the terminal does;
// the answers are still typed in the terminal. A key or a click in the window
// while the drawing pauses finishes the drawing at once and is used up: the
// finished picture stays until Enter. A line typed in the terminal meanwhile
// also finishes it and stays for the next read; closing the window finishes
// it and ends the wait as well.
//
// The choice is made at every entry to graphics mode: when no display can be
// opened, or the display does not answer within DISPLAY_ANSWER_TIMEOUT, the
// screen given as fallback (the terminal picture or the text picture) does all
// the work, exactly as without this adapter. When a display was found but the
// window cannot be made, graphics mode is not entered. When the X display is
// lost while the window is up, the window is dropped and the picture goes on,
// with what was already drawn, on the fallback screen, which serves for the
// rest of the run.
//
// The window's title is the program's name and the picture's hint: how to
// finish a slow drawing while it pauses, how to leave the picture otherwise.
//
// The return to text mode hides the window and clears the text screen; the
// next entry shows it again, empty. Closing graphics mode destroys it.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"
#include "SdlPixelFrame.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class SdlGraphics final : public GraphicsScreen {
 public:
  // One pause unit while the window is shown.
  static constexpr std::chrono::microseconds PAUSE_UNIT{500};
  // The shortest time between two window updates while drawing.
  static constexpr std::chrono::milliseconds FRAME_INTERVAL{15};

  // onTerminal: whether output is a terminal (for the text screen's clear);
  // inputFd: where the answers are typed (-1: nowhere to watch); programName:
  // the title's first part (empty: the name the program was started by).
  SdlGraphics(TextOutput& output, bool onTerminal, int inputFd, std::unique_ptr<GraphicsScreen> fallback,
              std::string programName = {});
  ~SdlGraphics() override;
  SdlGraphics(const SdlGraphics&) = delete;
  SdlGraphics& operator=(const SdlGraphics&) = delete;

  // Destroys the window and lets go of the display.
  void Shutdown() override;

  void BeforeWait() override;
  bool WhileWaiting() override;

  // Whether the present entry to graphics mode shows the window.
  bool InWindow() const { return inWindow_; }
  // The window, while it exists (hidden or shown); for tests.
  SDL_Window* Window() const { return window_; }
  // How many window pixels stand for one screen pixel each way.
  int Scale() const { return scale_; }

 protected:
  bool Open() override;
  void DrawSegment(const LineSegment& line) override;
  void Hide(bool release) override;
  void Wait(std::int64_t units) override;

 private:
  // Starts the video subsystem on a reachable display; false when there is none.
  bool StartVideo();
  // Makes the hidden window, its renderer and texture; false when any fails.
  bool MakeWindow();
  void DestroyWindow();
  // Copies the frame to the window.
  void Present();
  // Presents when lines were drawn since the last present and it is not too recent.
  void PresentIfDue();
  // Handles the window's pending events: notes Enter and close requests, repaints.
  void HandleEvents();
  // Drops the key presses and close requests still queued.
  void DropPendingInput();
  // Returns whether Enter was pressed (or the window closed) since the last call.
  bool TakeEnter();
  // Returns whether the drawing's pauses are to end: a key, a click, a close, or typed input.
  bool PausesEnded();
  // Returns whether input is waiting; a line typed at the terminal only ends
  // the drawing, so it is used up (input from a pipe or a file is kept).
  bool TypedInputEndsDrawing();
  // Sets the window's title to the program's name and the hint, when it differs from the present one.
  void ShowHint(const char* hint);
  // Returns whether the window still shows; after the loss of its display,
  // moves the picture to the fallback screen and returns false.
  bool CheckDisplay();

  TextOutput& output_;
  bool onTerminal_;
  int inputFd_;
  bool inputIsTerminal_;  // the answers are typed at a terminal (not a pipe or a file)
  std::unique_ptr<GraphicsScreen> fallback_;
  std::string programName_;
  const char* hintShown_ = nullptr;  // the hint in the window's title
  bool videoStarted_ = false;
  bool inWindow_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int scale_ = 1;
  std::unique_ptr<SdlPixelFrame> frame_;  // made with the first window
  bool frameChanged_ = false;  // the frame changed since the last present
  bool enterPressed_ = false;     // Enter pressed in the window
  bool closeRequested_ = false;   // the window was asked to close
  bool keyOrClick_ = false;       // any key or mouse button pressed in the window
  bool displayUnusable_ = false;  // the display did not answer: the fallback serves
  bool displayLost_ = false;      // the display went away: the fallback serves
  std::vector<LineSegment> lines_;  // the lines of the present picture, for the fallback
  bool skipPauses_ = false;  // Enter or typed input ended the pauses of this picture
  std::chrono::steady_clock::time_point lastPresent_{};
};

}  // namespace platform
