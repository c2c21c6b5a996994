/*
 * Turns the input's lines into answers, by way of one buffered line that the reads share: line_,
 * the position lineAt_ and the flag linePending_. A read fetches a new line when none is pending,
 * flushing output first so that the question is visible. Numeric reads take one blank-separated
 * token and keep or drop the rest, so a later read may be answered without waiting.
 */
#include "Console.h"

#include "NumberParsing.h"
#include "ProgramStop.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void Console::ClearScreen() { output_.Write(onTerminal_ ? "\x1b[H\x1b[2J" : "\f"); }

void Console::ReadNewLine() {
  output_.Flush();
  std::optional<std::string> line = input_.ReadLine(hook_);
  if (!line) EndOfInput();
  if (echo_ && !(hook_ != nullptr && hook_->Waiting())) {
    output_.Write(*line);
    output_.Write("\r\n");
  }
  line_ = std::move(*line);
  lineAt_ = 0;
  linePending_ = true;
}

std::string Console::NextToken() {
  for (;;) {
    if (!linePending_) ReadNewLine();
    while (lineAt_ < line_.size() && IsBlank(line_[lineAt_])) ++lineAt_;
    if (lineAt_ == line_.size()) {
      linePending_ = false;  // an empty rest of line is passed over
      continue;
    }
    const std::size_t start = lineAt_;
    while (lineAt_ < line_.size() && !IsBlank(line_[lineAt_])) ++lineAt_;
    return line_.substr(start, lineAt_ - start);
  }
}

std::int32_t Console::ReadInteger(RestOfLine rest) {
  const std::string token = NextToken();
  // With Keep, the line "3 4" answers two reads: 3 now, then 4 from the rest.
  if (rest == RestOfLine::Discard) linePending_ = false;
  const std::optional<std::int32_t> value = ParseInteger(token);
  if (!value) RuntimeError(INVALID_NUMBER);
  return *value;
}

std::int16_t Console::ReadShortInteger(RestOfLine rest) {
  // Going through unsigned types keeps the low 16 bits: 70000 gives 4464.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(ReadInteger(rest)) & 0xFFFFu));
}

Real Console::ReadReal(RestOfLine rest) {
  const std::string token = NextToken();
  if (rest == RestOfLine::Discard) linePending_ = false;
  const std::optional<double> value = ParseReal(token);
  if (!value) RuntimeError(INVALID_NUMBER);
  return Real::Of(*value);
}

char Console::ReadCharacter() {
  if (!linePending_) ReadNewLine();
  // After a Keep read that used up its line, the line is still pending, so this gives the carriage
  // return without reading another.
  const char c = lineAt_ < line_.size() ? line_[lineAt_] : '\r';
  linePending_ = false;
  return c;
}

void Console::WaitForLine() {
  if (!linePending_) ReadNewLine();
  linePending_ = false;
}

}  // namespace platform
