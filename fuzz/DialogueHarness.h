#pragma once
// Runs one program's whole dialogue on a fuzz input, taken as the text a user
// types, with a scripted console, a recording graphics screen and a fixed
// seed, and checks how it ended. A normal end, the end of input and the
// run-time error stops are expected ends; anything else aborts the fuzzer.

#include <cstddef>
#include <cstdint>

#include "BoundedInput.h"
#include "ProgramRunner.h"

namespace fuzzing {

// Runs the dialogue on the typed text data[0..size) within the limits and
// aborts (a finding) when its end or its output breaks a rule.
void RunDialogueOnInput(const std::uint8_t* data, std::size_t size, const InputLimits& limits,
                        const platform::Dialogue& dialogue);

// Aborts the fuzzer with a message: the input at hand is a finding.
[[noreturn]] void Finding(const char* what);

}  // namespace fuzzing
