#include "DialogueHarness.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Graphics.h"
#include "ProgramStop.h"

namespace fuzzing {
namespace {

// Returns whether a program may end with this exit code on typed input alone:
// a normal end or the end of input, or a run-time error stop. The invalid
// floating-point operation is one: pathwalk's "log(max X)" of a max X still 0,
// when a bias outside -1 to 1 gave no trial a positive X.
bool ExpectedExitCode(int code) {
  return code == 0 || code == platform::INVALID_NUMBER || code == platform::DIVISION_BY_ZERO ||
         code == platform::REAL_OVERFLOW || code == platform::INVALID_FLOAT_OPERATION;
}

// Returns whether every line feed of the text ends a CR LF line end.
bool AllLinesEndInCrLf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  return true;
}

// Returns whether a point lies on the 640 by 480 screen.
bool OnScreen(int x, int y) {
  return x >= 0 && x < platform::GraphicsScreen::WIDTH && y >= 0 && y < platform::GraphicsScreen::HEIGHT;
}

// Aborts unless the output's end fits the exit code: the error stop's line
// for an error, no error line at all for a normal end.
void CheckEnding(int code, const std::string& output) {
  if (code == 0) {
    if (output.find("Runtime error") != std::string::npos) Finding("exit code 0 after an error line");
    return;
  }
  const std::string last = platform::RuntimeErrorText(code) + "\r\n";
  if (output.size() < last.size() || output.compare(output.size() - last.size(), last.size(), last) != 0)
    Finding("an error stop without its line at the end of the output");
}

// Aborts unless every drawing operation stays on the screen and every pause lasts at least one unit.
void CheckDrawing(const platform::RecordingGraphics& graphics) {
  for (const platform::GraphicsOp& op : graphics.Operations()) {
    switch (op.kind) {
      case platform::GraphicsOp::Kind::MoveTo:
        if (!OnScreen(op.x1, op.y1)) Finding("a move to a point off the screen");
        break;
      case platform::GraphicsOp::Kind::LineTo:
      case platform::GraphicsOp::Kind::Line:
        if (!OnScreen(op.x1, op.y1) || !OnScreen(op.x2, op.y2)) Finding("a line off the screen");
        break;
      case platform::GraphicsOp::Kind::Pause:
        if (op.units < 1) Finding("a pause of less than one unit");
        break;
      default:
        break;
    }
  }
}

}  // namespace

void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

void RunDialogueOnInput(const std::uint8_t* data, std::size_t size, const InputLimits& limits,
                        const platform::Dialogue& dialogue) {
  platform::ScriptInput script(std::string(reinterpret_cast<const char*>(data), size));
  BoundedInput input(script, limits);
  platform::StringOutput output;
  platform::Console console(input, output, false);
  platform::RecordingGraphics graphics;
  const int code = platform::RunDialogue(console, graphics, dialogue);
  if (!ExpectedExitCode(code)) {
    std::fprintf(stderr, "exit code %d\n", code);
    Finding("an unexpected exit code");
  }
  CheckEnding(code, output.Text());
  if (!AllLinesEndInCrLf(output.Text())) Finding("a line written without CR LF");
  CheckDrawing(graphics);
}

}  // namespace fuzzing
