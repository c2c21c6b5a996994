#pragma once
// The text console: text out at the cursor, lines in from the keyboard, and
// the numeric answers. Every line written ends with a carriage return and a
// line feed; output is flushed before every read.

#include <cstdint>
#include <string>
#include <string_view>

#include "LineInput.h"
#include "Real.h"
#include "TextOutput.h"

namespace platform {

// What a numeric read does with what follows the number on its line.
enum class RestOfLine { Keep, Discard };

class Console {
 public:
  // onTerminal: whether the screen is a terminal (clearing then uses its
  // control sequence; otherwise a form feed stands for the cleared screen).
  Console(LineInput& input, TextOutput& output, bool onTerminal)
      : input_(input), output_(output), onTerminal_(onTerminal) {}

  void Write(std::string_view text) { output_.Write(text); }
  void WriteLine(std::string_view text = {}) {
    output_.Write(text);
    output_.Write("\r\n");
  }
  // Blanks the screen and puts the cursor in the top-left corner.
  void ClearScreen();
  // Sounds the bell: the character 7.
  void Bell() { output_.Write("\a"); }
  void Flush() { output_.Flush(); }

  // Returns the next integer answer. Blanks and line ends before it are
  // skipped; a malformed number is the run-time error 106; end of input ends
  // the program normally.
  std::int32_t ReadInteger(RestOfLine rest);
  // Returns the next integer answer, keeping its low 16 bits (65535 gives -1).
  std::int16_t ReadShortInteger(RestOfLine rest);
  // Returns the next real answer, by the same rules.
  Real ReadReal(RestOfLine rest);
  // Returns the first character of the next line (a carriage return for an
  // empty line) and discards the rest of that line.
  char ReadCharacter();
  // Waits for a line and ignores what it holds.
  void WaitForLine();

  // With echo, each line read is written after its question, as a terminal
  // shows what is typed: not while a picture is shown, whose terminal does
  // not echo either. For input that is not a terminal.
  void EchoAnswers(bool echo) { echo_ = echo; }
  // The hook that keeps a graphics screen alive while a read waits.
  void SetWaitHook(WaitHook* hook) { hook_ = hook; }
  TextOutput& Output() { return output_; }
  bool OnTerminal() const { return onTerminal_; }

 private:
  // Returns the next token, reading lines as needed.
  std::string NextToken();
  void ReadNewLine();

  LineInput& input_;
  TextOutput& output_;
  bool onTerminal_;
  bool echo_ = false;
  WaitHook* hook_ = nullptr;
  std::string line_;           // the line being read
  std::size_t lineAt_ = 0;     // where in it the next read starts
  bool linePending_ = false;   // whether the rest of line_ is still to be read
};

}  // namespace platform
