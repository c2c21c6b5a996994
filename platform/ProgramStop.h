#pragma once
// The ways a program ends other than returning from main: the run-time error
// stop, the graphics error, and the end of standard input. Each is thrown as a
// ProgramStop and caught in one place (RunDialogue), which writes its message
// and returns its exit code, so a test can drive a whole dialogue to its end.

#include <string>

namespace platform {

struct ProgramStop {
  int exitCode;
  std::string message;      // the last line to write, without its line end; empty for none
  bool endOfInput = false;  // the program ends because standard input has ended
};

// Run-time error numbers.
inline constexpr int INVALID_NUMBER = 106;
inline constexpr int DIVISION_BY_ZERO = 200;
inline constexpr int REAL_OVERFLOW = 205;
inline constexpr int INVALID_FLOAT_OPERATION = 207;  // logarithm or square root out of domain

// Returns "Runtime error NNN at SSSS:OOOO." for an error number. The place
// shown is fixed per error number (segment 0000, offset the number itself in
// hexadecimal), so a report always looks the same for the same fault.
std::string RuntimeErrorText(int code);

// Ends the program with the run-time error stop for the given number.
[[noreturn]] void RuntimeError(int code);

// Ends the program normally (exit code 0) because standard input has ended.
[[noreturn]] void EndOfInput();

inline constexpr const char* GRAPHICS_NOT_INITIALIZED =
    "BGI Error: Graphics not initialized (use InitGraph)";

// Ends the program with the graphics error, exit code 1.
[[noreturn]] void GraphicsNotInitialized();

}  // namespace platform
