#pragma once
// The graphics screen: 640 by 480 pixels, x to the right and y downwards from
// the top-left corner, drawn with move-to, line-to and line. Entering graphics
// mode shows an empty black screen with the current position at (0, 0);
// returning to text mode hides it and leaves an empty text screen; closing
// graphics mode does the same and releases the graphics system. A drawing
// operation while graphics mode was not entered ends the program with the
// graphics error (exit code 1).
//
// GraphicsScreen keeps that state; the adapters below it only show lines.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CellForm.h"
#include "LineInput.h"
#include "TextOutput.h"

namespace platform {

struct GraphicsOp {
  enum class Kind { Enter, MoveTo, LineTo, Line, ReturnToText, Close, Pause };
  Kind kind;
  int x1 = 0, y1 = 0;  // MoveTo: the new position; LineTo, Line: the line's start
  int x2 = 0, y2 = 0;  // LineTo, Line: the line's end
  std::int64_t units = 0;  // Pause: its length in pause units
};

struct LineSegment {
  int x1, y1, x2, y2;
  friend bool operator==(const LineSegment&, const LineSegment&) = default;
};

// What a picture shows, as the dialogue tells it, for screens that keep
// pictures as files: a name for it ("record", "tour"), the grid or board
// (rows and columns of nodes or squares), the path's nodes or squares in
// order, numbered row by row from the top-left, the pixels of its start and
// end, and the figures that go with it (the trial's own, and the batch's).
// The lines drawn after it, up to the end of the picture, are the path's.
struct PictureSubject {
  std::string shows;
  std::string cellName;  // what the path's cells are: "nodes" or "squares"
  int rows = 0, columns = 0;
  std::vector<int> cells;
  int startX = 0, startY = 0, endX = 0, endY = 0;
  std::vector<std::pair<std::string, double>> figures;       // the path's own
  std::vector<std::pair<std::string, double>> batchFigures;  // the batch's, for the samplers
};

// The one-line hints a shown picture gives: how to leave it, and during a
// slow drawing how to finish it at once.
inline constexpr const char* HINT_LEAVE = "Enter: back";
inline constexpr const char* HINT_FINISH = "any key: finish drawing";

class GraphicsScreen : public WaitHook {
 public:
  static constexpr int WIDTH = 640;
  static constexpr int HEIGHT = 480;

  ~GraphicsScreen() override = default;

  // Enters graphics mode, detecting the adapter. Whether it worked is not
  // reported: the first drawing operation finds out.
  void EnterGraphics();
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Line(int x1, int y1, int x2, int y2);
  // Restores text mode; graphics mode stays open for the next entry.
  void ReturnToText();
  // Restores text mode and releases the graphics system.
  void CloseGraphics();
  // Waits for the given number of pause units (about half a millisecond each
  // while a picture is watched; no time at all otherwise).
  void Pause(std::int64_t units);
  // Called when the program ends, however it ends: gives the screen back.
  virtual void Shutdown() {}
  // Tells what the picture being drawn shows; the lines drawn from now on are
  // its path. The screen itself draws nothing for it.
  virtual void DescribePicture(const PictureSubject&) {}

  bool Shown() const { return shown_; }

  // WaitHook: the screen is kept alive while a read waits during the picture.
  bool Waiting() const override { return shown_; }
  void BeforeWait() override {}
  bool WhileWaiting() override { return false; }

 protected:
  // Shows an empty screen; returns false when no screen can be shown.
  virtual bool Open() = 0;
  virtual void DrawSegment(const LineSegment& line) = 0;
  // Hides the screen; release is true when graphics mode is closed.
  virtual void Hide(bool release) = 0;
  virtual void Wait(std::int64_t units) = 0;
  // Sees every operation, in order (for the recording adapter).
  virtual void Note(const GraphicsOp&) {}

 private:
  void RequireGraphics() const;

  bool initialised_ = false;  // graphics mode entered and not closed
  bool shown_ = false;        // the screen is showing
  int x_ = 0, y_ = 0;         // the current position
};

// Keeps every operation, for tests. Entering can be made to fail.
class RecordingGraphics final : public GraphicsScreen {
 public:
  explicit RecordingGraphics(bool canEnter = true) : canEnter_(canEnter) {}
  const std::vector<GraphicsOp>& Operations() const { return operations_; }
  // Returns every line drawn, in order, as its two end points.
  std::vector<LineSegment> Lines() const;
  // Returns the pause units of every pause, in order.
  std::vector<std::int64_t> Pauses() const;
  void Clear() { operations_.clear(); }

 protected:
  bool Open() override { return canEnter_; }
  void DrawSegment(const LineSegment&) override {}
  void Hide(bool) override {}
  void Wait(std::int64_t) override {}
  void Note(const GraphicsOp& op) override { operations_.push_back(op); }

 private:
  bool canEnter_;
  std::vector<GraphicsOp> operations_;
};

// Off a terminal: writes the picture (on a line of its own) as lines of
// braille or ASCII characters (one dot for 2 by 2 pixels, trimmed to what was
// drawn) once a read waits in the picture, flushed, so that whoever answers
// sees it before the Enter that leaves it; or at the return to text mode or
// the close where no read waited. Then, at the return or the close, the form
// feed of the cleared text screen. Pauses do not wait.
class TextPictureGraphics final : public GraphicsScreen {
 public:
  explicit TextPictureGraphics(TextOutput& output, CellForm form = CellForm::Braille) : output_(output), form_(form) {}

  void BeforeWait() override;

 protected:
  bool Open() override;
  void DrawSegment(const LineSegment& line) override { lines_.push_back(line); }
  void Hide(bool release) override;
  void Wait(std::int64_t) override {}

 private:
  // Writes the picture of the lines drawn, unless it has been written already.
  void WritePicture();

  TextOutput& output_;
  CellForm form_;
  std::vector<LineSegment> lines_;
  bool written_ = false;  // the picture of this showing is in the output
};

// Returns the text picture of the lines: rows of braille (or ASCII) cells at
// one dot for 2 by 2 pixels, trimmed to the cells that hold dots, each row
// ended by CR LF.
std::string TextPicture(const std::vector<LineSegment>& lines, CellForm form = CellForm::Braille);

// How the real console's graphics screen is made.
struct ConsoleGraphicsOptions {
  bool allowWindow = true;               // the desktop window where a display is reachable
  CellForm form = CellForm::Braille;     // how the terminal and text pictures print their cells
  std::string programName;               // the window's title begins with it
};

// Returns the graphics screen for the real console: a picture on the
// terminal when standard output is one, the text picture otherwise; with
// allowWindow, the desktop window instead where a display is reachable.
std::unique_ptr<GraphicsScreen> MakeConsoleGraphics(TextOutput& output, int fd, bool onTerminal,
                                                    const ConsoleGraphicsOptions& options = {});

}  // namespace platform
