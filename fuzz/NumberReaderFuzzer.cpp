// Fuzzes the console's answer reading. The first two bytes choose the reads
// (integer, 16-bit integer, real, each keeping or discarding the rest of the
// line; a character; a wait for a line), five reads of three bits each in
// turn; the other bytes are the typed text. Every read must give what the
// reference reader gives: the same value, the run-time error 106, or the end
// of input, and nothing may crash or read out of bounds.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Console.h"
#include "DialogueHarness.h"
#include "ProgramStop.h"
#include "ReferenceReader.h"

namespace {

using fuzzing::Finding;
using fuzzing::ReadOutcome;
using platform::RestOfLine;

constexpr int MAX_READS = 4096;

enum class Read { Integer, IntegerDiscard, Short, ShortDiscard, Real, RealDiscard, Character, Wait };

// Returns what the reference reader gives for the read.
ReadOutcome Expected(fuzzing::ReferenceReader& reference, Read read) {
  switch (read) {
    case Read::Integer: return reference.ReadInteger(true);
    case Read::IntegerDiscard: return reference.ReadInteger(false);
    case Read::Short: return reference.ReadShortInteger(true);
    case Read::ShortDiscard: return reference.ReadShortInteger(false);
    case Read::Real: return reference.ReadReal(true);
    case Read::RealDiscard: return reference.ReadReal(false);
    case Read::Character: return reference.ReadCharacter();
    case Read::Wait: return reference.WaitForLine();
  }
  return {};
}

// Makes the read on the console and returns its value as the reference reports one.
ReadOutcome Actual(platform::Console& console, Read read) {
  ReadOutcome outcome{ReadOutcome::Kind::Value};
  switch (read) {
    case Read::Integer: outcome.integer = console.ReadInteger(RestOfLine::Keep); break;
    case Read::IntegerDiscard: outcome.integer = console.ReadInteger(RestOfLine::Discard); break;
    case Read::Short: outcome.integer = console.ReadShortInteger(RestOfLine::Keep); break;
    case Read::ShortDiscard: outcome.integer = console.ReadShortInteger(RestOfLine::Discard); break;
    case Read::Real: outcome.real = console.ReadReal(RestOfLine::Keep).Value(); break;
    case Read::RealDiscard: outcome.real = console.ReadReal(RestOfLine::Discard).Value(); break;
    case Read::Character: outcome.integer = static_cast<unsigned char>(console.ReadCharacter()); break;
    case Read::Wait: console.WaitForLine(); break;
  }
  return outcome;
}

// Returns the outcome a program stop stands for, or aborts when the stop is not one a read may make.
ReadOutcome StopOutcome(const platform::ProgramStop& stop, const platform::ScriptInput& script) {
  if (stop.exitCode == 0 && stop.message.empty()) {
    if (script.Remaining() != 0) Finding("end of input before the input ended");
    return {ReadOutcome::Kind::EndOfInput};
  }
  if (stop.exitCode == platform::INVALID_NUMBER && stop.message == platform::RuntimeErrorText(stop.exitCode))
    return {ReadOutcome::Kind::InvalidNumber};
  Finding("a read ended with an unexpected stop");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned plan = data[0] | (data[1] << 8);
  const std::string typed(reinterpret_cast<const char*>(data + 2), size - 2);
  platform::ScriptInput script(typed);
  platform::StringOutput output;
  platform::Console console(script, output, false);
  fuzzing::ReferenceReader reference(typed);
  for (int i = 0; i < MAX_READS; ++i) {
    const auto read = static_cast<Read>((plan >> (3 * (i % 5))) & 7);
    const ReadOutcome expected = Expected(reference, read);
    ReadOutcome actual;
    try {
      actual = Actual(console, read);
    } catch (const platform::ProgramStop& stop) {
      actual = StopOutcome(stop, script);
    }
    if (actual.kind != expected.kind) Finding("a read ended otherwise than the reference read");
    if (actual.kind != ReadOutcome::Kind::Value) break;
    if (actual.integer != expected.integer) Finding("an integer read differs from the reference");
    // Bit for bit: both convert the digits with correct rounding.
    if (std::signbit(actual.real) != std::signbit(expected.real) && actual.real != 0) Finding("a real read's sign differs");
    if (actual.real != expected.real) Finding("a real read differs from the reference");
    if (!std::isfinite(actual.real) || std::fabs(actual.real) > platform::REAL_MAX ||
        (actual.real != 0 && std::fabs(actual.real) < platform::REAL_MIN))
      Finding("a real read outside the real range");
  }
  if (!output.Text().empty()) Finding("a read wrote text");
  return 0;
}
