#pragma once
// Runs a built program with the given standard input through pipes (no
// terminal, no display) and collects what it writes, for the whole-program tests.

#include <string>

namespace testing_support {

struct ProgramResult {
  int exitCode = -1;     // the exit code, or 128 + the signal that ended it
  bool timedOut = false; // killed because it ran past the time bound
  std::string output;    // standard output and standard error together
};

// Waits for the child to end; returns its exit code, or 128 + the signal that ended it.
int WaitForExitCode(int pid);

// Returns what the program did with this input within timeoutSeconds.
ProgramResult RunProgram(const std::string& path, const std::string& input, double timeoutSeconds = 20);

}  // namespace testing_support
