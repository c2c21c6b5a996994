#pragma once
// For tests of the error stops: the exit code a call ends the program with.

#include "ProgramStop.h"

namespace testing_support {

// Returns the exit code of the program stop that the call ends with, or -1 when it returns.
template <typename Call>
int StopCode(Call call) {
  try {
    call();
  } catch (const platform::ProgramStop& stop) {
    return stop.exitCode;
  }
  return -1;
}

}  // namespace testing_support
