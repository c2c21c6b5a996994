/*
 * Ends a program by throwing a ProgramStop, which unwinds the stack to RunDialogue.
 */
#include "ProgramStop.h"

#include <cstdio>

namespace platform {

std::string RuntimeErrorText(int code) {
  char text[48];
  // Code 200 gives "Runtime error 200 at 0000:00C8."
  std::snprintf(text, sizeof text, "Runtime error %03d at 0000:%04X.", code & 0xFFFF, code & 0xFFFF);
  return text;
}

void RuntimeError(int code) { throw ProgramStop{code, RuntimeErrorText(code)}; }

void EndOfInput() { throw ProgramStop{0, "", true}; }

void GraphicsNotInitialized() { throw ProgramStop{1, GRAPHICS_NOT_INITIALIZED}; }

}  // namespace platform
