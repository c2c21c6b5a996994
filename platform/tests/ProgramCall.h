#pragma once
// Runs a built program with arguments and the given standard input through
// pipes, keeping standard output and standard error apart, for the tests of
// the programs' command line. Standard output may also go to a file or to a
// pseudo-terminal.

#include <string>
#include <vector>

namespace testing_support {

struct ProgramCall {
  std::string path;
  std::vector<std::string> arguments;
  std::string input;
  bool keepDisplay = false;     // leave DISPLAY and WAYLAND_DISPLAY as they are (else unset)
  std::string outputFile = {};  // when set, standard output goes to this file instead
  bool outputOnTerminal = false; // standard output on a pseudo-terminal of 80 by 24 cells
  double timeoutSeconds = 20;
  // Changes to the environment, in order: "NAME=VALUE" sets NAME, "NAME" unsets it.
  std::vector<std::string> environment = {};
};

struct CallResult {
  int exitCode = -1;      // the exit code, or 128 + the signal that ended it
  bool timedOut = false;  // killed because it ran past the time bound
  std::string output;     // standard output (empty when it went to a file)
  std::string errors;     // standard error
};

// Returns what the program did.
CallResult CallProgram(const ProgramCall& call);

}  // namespace testing_support
