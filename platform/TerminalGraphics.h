#pragma once
// The graphics screen on a terminal: the picture is drawn in braille dots on
// the terminal's alternate screen, scaled so that what is drawn fills the
// window with its proportions kept. Each frame is built in a buffer and
// written in one go; lines appear as they are drawn (at the pauses and before
// every wait), and a resized window is drawn again at its new size. Input
// typed while the drawing pauses ends its pauses, so it finishes at once.

#include <chrono>
#include <vector>

#include "Graphics.h"

namespace platform {

class TerminalGraphics final : public GraphicsScreen {
 public:
  // One pause unit while the picture is watched.
  static constexpr std::chrono::microseconds PAUSE_UNIT{500};

  TerminalGraphics(TextOutput& output, int fd) : output_(output), fd_(fd) {}
  void Shutdown() override;

  void BeforeWait() override;
  bool WhileWaiting() override;

 protected:
  bool Open() override;
  void DrawSegment(const LineSegment& line) override;
  void Hide(bool release) override;
  void Wait(std::int64_t units) override;

 private:
  // Writes the whole frame at the window's present size.
  void Render();
  // Writes a frame when something changed and the last one is not too recent.
  void RenderIfDue();

  TextOutput& output_;
  int fd_;
  std::vector<LineSegment> lines_;
  bool dirty_ = false;
  bool skipPauses_ = false;  // typed input ended the pauses of this picture
  std::chrono::steady_clock::time_point lastFrame_{};
};

}  // namespace platform
