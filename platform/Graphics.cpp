/*
 * Keeps the state of a graphics screen and passes its drawing on to the kind of screen in use.
 * EnterGraphics must succeed before moves and lines are accepted; the operations are handed to
 * Note whether or not a picture is shown, while drawing and waiting need a shown one. The
 * text-picture screen gathers its segments and writes them as characters before a wait or when
 * hidden. A recording can be read back as its lines and pauses.
 */
#include "Graphics.h"

#include "BrailleCanvas.h"
#include "ProgramStop.h"
#include "TerminalGraphics.h"
#ifdef HAVE_SDL2
#include <unistd.h>

#include "SdlGraphics.h"
#endif

namespace platform {

void GraphicsScreen::EnterGraphics() {
  Note({GraphicsOp::Kind::Enter});
  // A picture still shown is hidden before Open, which for the text picture writes it out before
  // its lines are cleared.
  if (shown_) Hide(false);
  initialised_ = Open();
  shown_ = initialised_;
  x_ = y_ = 0;
}

void GraphicsScreen::RequireGraphics() const {
  if (!initialised_) GraphicsNotInitialized();
}

void GraphicsScreen::MoveTo(int x, int y) {
  RequireGraphics();
  Note({GraphicsOp::Kind::MoveTo, x, y});
  x_ = x;
  y_ = y;
}

void GraphicsScreen::LineTo(int x, int y) {
  RequireGraphics();
  // The pen's position goes in as the start point, so Lines() can rebuild the segment without
  // following the moves.
  Note({GraphicsOp::Kind::LineTo, x_, y_, x, y});
  if (shown_) DrawSegment({x_, y_, x, y});
  x_ = x;
  y_ = y;
}

void GraphicsScreen::Line(int x1, int y1, int x2, int y2) {
  RequireGraphics();
  Note({GraphicsOp::Kind::Line, x1, y1, x2, y2});
  if (shown_) DrawSegment({x1, y1, x2, y2});
}

void GraphicsScreen::ReturnToText() {
  Note({GraphicsOp::Kind::ReturnToText});
  if (shown_) Hide(false);
  // initialised_ stays set, so later lines are still accepted and noted and still move the pen,
  // but are not drawn.
  shown_ = false;
}

void GraphicsScreen::CloseGraphics() {
  Note({GraphicsOp::Kind::Close});
  if (shown_) Hide(true);
  shown_ = false;
  initialised_ = false;
}

void GraphicsScreen::Pause(std::int64_t units) {
  GraphicsOp op{GraphicsOp::Kind::Pause};
  op.units = units;
  Note(op);
  // Zero or negative units are noted but cause no wait.
  if (units > 0 && shown_) Wait(units);
}

std::vector<LineSegment> RecordingGraphics::Lines() const {
  std::vector<LineSegment> lines;
  for (const GraphicsOp& op : operations_)
    if (op.kind == GraphicsOp::Kind::LineTo || op.kind == GraphicsOp::Kind::Line)
      lines.push_back({op.x1, op.y1, op.x2, op.y2});
  return lines;
}

std::vector<std::int64_t> RecordingGraphics::Pauses() const {
  std::vector<std::int64_t> pauses;
  for (const GraphicsOp& op : operations_)
    if (op.kind == GraphicsOp::Kind::Pause) pauses.push_back(op.units);
  return pauses;
}

std::string TextPicture(const std::vector<LineSegment>& lines, CellForm form) {
  // A braille cell is 2 by 4 dots, so this canvas has half the screen's resolution both ways, and
  // coordinates are halved to match: a line from (0,0) to (10,6) runs from dot (0,0) to (5,3).
  BrailleCanvas canvas(GraphicsScreen::WIDTH / 4, GraphicsScreen::HEIGHT / 8);
  for (const LineSegment& line : lines) canvas.DrawLine(line.x1 / 2, line.y1 / 2, line.x2 / 2, line.y2 / 2);
  int firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
  std::string text;
  if (!canvas.UsedCells(firstColumn, lastColumn, firstRow, lastRow)) return text;
  for (int row = firstRow; row <= lastRow; ++row) {
    std::string cut;
    // Rows share the same first column, so cropping the empty margin keeps them aligned.
    for (int column = firstColumn; column <= lastColumn; ++column) cut += canvas.CellText(row, column, form);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    text += cut;
    text += "\r\n";
  }
  return text;
}

bool TextPictureGraphics::Open() {
  lines_.clear();
  written_ = false;
  return true;
}

void TextPictureGraphics::WritePicture() {
  // A picture written before a wait is not repeated by Hide while written_ stays set.
  if (written_) return;
  // The picture starts on a line of its own, after a prompt or closing text.
  const std::string picture = TextPicture(lines_, form_);
  if (!picture.empty() && !output_.AtLineStart()) output_.Write("\r\n");
  output_.Write(picture);
  written_ = true;
}

void TextPictureGraphics::BeforeWait() {
  if (!Shown()) return;
  WritePicture();
  output_.Flush();
}

void TextPictureGraphics::Hide(bool) {
  WritePicture();
  // The form feed must follow the picture, as it stands for the screen being cleared.
  output_.Write("\f");
  lines_.clear();
  written_ = false;
}

std::unique_ptr<GraphicsScreen> MakeConsoleGraphics(TextOutput& output, int fd, bool onTerminal,
                                                    const ConsoleGraphicsOptions& options) {
  std::unique_ptr<GraphicsScreen> screen;
  if (onTerminal)
    screen = std::make_unique<TerminalGraphics>(output, fd, options.form);
  else
    screen = std::make_unique<TextPictureGraphics>(output, options.form);
#ifdef HAVE_SDL2
  // A window where a display is reachable, the screen above where none is.
  if (options.allowWindow)
    screen = std::make_unique<SdlGraphics>(output, onTerminal, STDIN_FILENO, std::move(screen), options.programName);
#endif
  return screen;
}

}  // namespace platform
