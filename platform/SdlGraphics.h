#pragma once
// The graphics screen in a desktop window, where a display is reachable: a
// window of 640 by 480 pixels (scaled up by a whole factor when the desktop
// has room), black, with the lines in white exactly on the pixels of the
// frame (SdlPixelFrame). Lines show as they are drawn: the window is brought
// up to date at the pauses (at most once a frame interval) and before every
// wait for a line. While a read waits, the window keeps answering the desktop,
// and Enter pressed in it, or closing it, ends the wait as Enter in the
// terminal does; the answers are still typed in the terminal. Enter in the
// window, closing it, or input typed while the drawing pauses ends the
// drawing's pauses, so it finishes at once (the typed line stays for the next
// read).
//
// The choice is made at every entry to graphics mode: when no display can be
// opened, the screen given as fallback (the terminal picture or the text
// picture) does all the work, exactly as without this adapter. When a display
// was found but the window cannot be made, graphics mode is not entered.
//
// The return to text mode hides the window and clears the text screen; the
// next entry shows it again, empty. Closing graphics mode destroys it.

#include <chrono>
#include <memory>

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
  // inputFd: where the answers are typed (-1: nowhere to watch).
  SdlGraphics(TextOutput& output, bool onTerminal, int inputFd, std::unique_ptr<GraphicsScreen> fallback);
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
  // Returns whether the drawing's pauses are to end: Enter, a close, or typed input.
  bool PausesEnded();

  TextOutput& output_;
  bool onTerminal_;
  int inputFd_;
  std::unique_ptr<GraphicsScreen> fallback_;
  bool videoStarted_ = false;
  bool inWindow_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int scale_ = 1;
  std::unique_ptr<SdlPixelFrame> frame_;  // made with the first window
  bool frameChanged_ = false;  // the frame changed since the last present
  bool enterPressed_ = false;
  bool skipPauses_ = false;  // Enter or typed input ended the pauses of this picture
  std::chrono::steady_clock::time_point lastPresent_{};
};

}  // namespace platform
