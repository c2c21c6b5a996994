#pragma once
// Runs a program's whole dialogue on a script of typed lines, with the
// console's output collected and the graphics recorded, for the dialogue tests
// of every program.

#include <cstddef>
#include <string>
#include <vector>

#include "Graphics.h"
#include "ProgramRunner.h"

namespace testing_support {

struct ScriptedSession {
  int exitCode = -1;
  std::string text;                            // everything the console wrote
  std::vector<platform::GraphicsOp> operations;  // every graphics operation, in order
  std::vector<platform::LineSegment> lines;    // every line drawn, in order
  std::vector<std::int64_t> pauses;            // the units of every pause, in order
  std::size_t unread = 0;                      // script characters never read
};

// Returns how the dialogue ran on the script; graphicsWorks false makes entering graphics mode fail.
ScriptedSession RunScripted(const std::string& script, const platform::Dialogue& dialogue, bool graphicsWorks = true);

// Returns how often piece occurs in text (overlapping occurrences counted).
int Occurrences(const std::string& text, const std::string& piece);

}  // namespace testing_support
