#include "TerminalGraphics.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "BrailleCanvas.h"
#include "TerminalModes.h"

namespace platform {
namespace {

constexpr std::chrono::milliseconds FRAME_INTERVAL{30};
constexpr std::chrono::milliseconds SLEEP_SLICE{20};

// Returns whether typed input is waiting on standard input.
bool InputWaiting() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return ::poll(&input, 1, 0) > 0 && (input.revents & (POLLIN | POLLHUP)) != 0;
}

// Returns whether standard input is the terminal on fd.
bool InputIsTerminal(int fd) {
  struct stat input, output;
  return ::isatty(STDIN_FILENO) == 1 && ::fstat(STDIN_FILENO, &input) == 0 && ::fstat(fd, &output) == 0 &&
         input.st_rdev == output.st_rdev;
}

// Returns the control sequence that puts the cursor at the cell, counted from 0.
std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

bool TerminalGraphics::Open() {
  output_.Flush();
  EnterPictureMode(fd_);
  keysFromTerminal_ = InputIsTerminal(fd_);
  if (keysFromTerminal_) ReadKeysSingly(true);
  lines_.clear();
  dirty_ = true;
  skipPauses_ = false;
  waitingForEnter_ = false;
  TakeRedrawNeeded();  // the screen was just cleared
  return true;
}

void TerminalGraphics::DrawSegment(const LineSegment& line) {
  lines_.push_back(line);
  dirty_ = true;
}

void TerminalGraphics::Hide(bool) {
  output_.Flush();
  RestoreTerminal();
  lines_.clear();
  dirty_ = false;
}

void TerminalGraphics::Shutdown() {
  output_.Flush();
  // Leaving the picture clears the text screen and puts the cursor home.
  if (InPictureMode()) {
    RestoreTerminal();
    output_.NoteLineStart();
  }
}

const char* TerminalGraphics::Hint() const {
  if (!waitingForEnter_ && !skipPauses_ && keysFromTerminal_) return HINT_FINISH;
  return waitingForEnter_ ? HINT_LEAVE : "";
}

void TerminalGraphics::Render(bool full) {
  int columns = 80, rows = 24;
  WindowSize(fd_, columns, rows);
  // The last column stays empty, so that no terminal wraps or scrolls.
  const int usableColumns = std::max(0, columns - 1);
  const int frameColumns = std::min(usableColumns, MAX_COLUMNS);
  const int frameRows = std::min(std::max(0, rows), MAX_ROWS);
  std::string frame = full ? "\x1b[H\x1b[2J" : "";
  if (frameColumns > 0 && frameRows > 0) {
    BrailleCanvas canvas(frameColumns, frameRows);
    if (!lines_.empty()) {
      int minX = lines_[0].x1, maxX = minX, minY = lines_[0].y1, maxY = minY;
      for (const LineSegment& l : lines_) {
        minX = std::min({minX, l.x1, l.x2});
        maxX = std::max({maxX, l.x1, l.x2});
        minY = std::min({minY, l.y1, l.y2});
        maxY = std::max({maxY, l.y1, l.y2});
      }
      const double spanX = std::max(1, maxX - minX), spanY = std::max(1, maxY - minY);
      const double scale = std::min((canvas.DotWidth() - 1) / spanX, (canvas.DotHeight() - 1) / spanY);
      const double offsetX = (canvas.DotWidth() - 1 - spanX * scale) / 2;
      const double offsetY = (canvas.DotHeight() - 1 - spanY * scale) / 2;
      auto dotX = [&](int x) { return static_cast<int>(std::lround((x - minX) * scale + offsetX)); };
      auto dotY = [&](int y) { return static_cast<int>(std::lround((y - minY) * scale + offsetY)); };
      for (const LineSegment& l : lines_) canvas.DrawLine(dotX(l.x1), dotY(l.y1), dotX(l.x2), dotY(l.y2));
    }
    // The frame in the middle of a window larger than it.
    const int left = (usableColumns - frameColumns) / 2;
    const int top = (rows - frameRows) / 2;
    for (int row = 0; row < frameRows; ++row) {
      frame += CursorTo(top + row, left);
      frame += canvas.RowText(row, form_);
    }
    // The hint, on the bottom row where it lies below the picture; written
    // each frame over the one before, as the picture's extent may change.
    int firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = -1;
    canvas.UsedCells(firstColumn, lastColumn, firstRow, lastRow);
    if (top + lastRow < rows - 1) {
      const std::string hint = std::string(Hint()).substr(0, static_cast<std::size_t>(frameColumns));
      frame += CursorTo(rows - 1, left);
      if (!hint.empty()) frame += "\x1b[2m" + hint + "\x1b[0m";
      frame += "\x1b[K";
    }
  }
  frame += "\x1b[H";
  output_.Write(frame);
  output_.Flush();
  dirty_ = false;
  lastFrame_ = std::chrono::steady_clock::now();
}

void TerminalGraphics::RenderIfDue() {
  if (TakeRedrawNeeded())
    Render(true);
  else if (dirty_ && std::chrono::steady_clock::now() - lastFrame_ >= FRAME_INTERVAL)
    Render(false);
}

bool TerminalGraphics::KeyPressed() {
  if (!InputWaiting()) return false;
  if (keysFromTerminal_) {
    // The key only ends the drawing: it is not an answer.
    char keys[64];
    (void)!::read(STDIN_FILENO, keys, sizeof keys);
  }
  return true;
}

void TerminalGraphics::Wait(std::int64_t units) {
  output_.Flush();
  // A key pressed during the drawing finishes it at once (a large slowness
  // could otherwise keep it going for hours).
  if (!skipPauses_) skipPauses_ = KeyPressed();
  if (skipPauses_) {
    RenderIfDue();
    return;
  }
  auto remaining = std::chrono::duration_cast<std::chrono::steady_clock::duration>(PAUSE_UNIT * units);
  const auto end = std::chrono::steady_clock::now() + remaining;
  for (;;) {
    RenderIfDue();
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return;
    if (KeyPressed()) {
      skipPauses_ = true;
      return;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, SLEEP_SLICE));
  }
}

void TerminalGraphics::BeforeWait() {
  // The wait for Enter reads a line again.
  ReadKeysSingly(false);
  waitingForEnter_ = true;
  Render(TakeRedrawNeeded());
}

bool TerminalGraphics::WhileWaiting() {
  if (TakeRedrawNeeded()) Render(true);
  return false;
}

}  // namespace platform
