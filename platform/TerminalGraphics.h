#pragma once
// The graphics screen on a terminal: the picture is drawn in braille dots on
// the terminal's alternate screen, scaled so that what is drawn fills the
// window with its proportions kept. The frame has at most MAX_COLUMNS by
// MAX_ROWS cells (what a 640 by 480 screen fills at one dot per pixel) and is
// centred in a larger window, so that any reported size is drawn in bounded
// time and memory; a window of no cells shows nothing. Each frame is built in
// a buffer and written in one go; lines appear as they are drawn (at the
// pauses and before every wait). A resized window, or a program continued
// after a stop, is cleared and drawn whole again at its present size.
//
// When standard input is the same terminal, keys are read one by one while
// the drawing runs: any key finishes the drawing at once and is consumed, and
// the finished picture stays until Enter. When standard input is something
// else, input waiting there finishes the drawing and is left for the next read.
//
// Where the window's bottom row lies below the scaled picture, it shows a dim
// hint: how to finish a slow drawing while it pauses for keys, how to leave
// the picture otherwise. A window without such a row shows no hint.

#include <chrono>
#include <vector>

#include "Graphics.h"

namespace platform {

class TerminalGraphics final : public GraphicsScreen {
 public:
  // One pause unit while the picture is watched.
  static constexpr std::chrono::microseconds PAUSE_UNIT{500};
  static constexpr int MAX_COLUMNS = WIDTH / 2;
  static constexpr int MAX_ROWS = HEIGHT / 4;

  TerminalGraphics(TextOutput& output, int fd, CellForm form = CellForm::Braille)
      : output_(output), fd_(fd), form_(form) {}
  void Shutdown() override;

  void BeforeWait() override;
  bool WhileWaiting() override;

 protected:
  bool Open() override;
  void DrawSegment(const LineSegment& line) override;
  void Hide(bool release) override;
  void Wait(std::int64_t units) override;

 private:
  // Writes the whole frame at the window's present size; full: clears the
  // window first, so that nothing of an earlier size stays.
  void Render(bool full);
  // Writes a frame when the window must be drawn whole, or when something
  // changed and the last frame is not too recent.
  void RenderIfDue();
  // Returns whether a key (or, off a terminal, input) ends the drawing's pauses.
  bool KeyPressed();
  // Returns the hint for the picture's present state.
  const char* Hint() const;

  TextOutput& output_;
  int fd_;
  CellForm form_;
  std::vector<LineSegment> lines_;
  bool dirty_ = false;
  bool keysFromTerminal_ = false;  // standard input is the picture's terminal
  bool skipPauses_ = false;        // a key ended the pauses of this picture
  bool waitingForEnter_ = false;   // the drawing is done and the wait for Enter has begun
  std::chrono::steady_clock::time_point lastFrame_{};
};

}  // namespace platform
