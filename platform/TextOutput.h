#pragma once
// Where the text of the screen goes: the console and the text pictures write
// into one TextOutput, so what they write stays in order.

#include <string>
#include <string_view>

namespace platform {

class TextOutput {
 public:
  virtual ~TextOutput() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void Flush() = 0;
  // Returns whether nothing has been written yet on the present line.
  bool AtLineStart() const { return atLineStart_; }
  // Notes that the cursor was put at a line's start by a write that did not pass through here.
  void NoteLineStart() { atLineStart_ = true; }

 protected:
  void NoteWritten(std::string_view text) {
    if (!text.empty()) atLineStart_ = text.back() == '\n' || text.back() == '\f';
  }

 private:
  bool atLineStart_ = true;
};

// Standard output (or another descriptor), buffered until Flush. A
// non-blocking descriptor is waited for, so nothing is lost. When the reader
// has gone (EPIPE) the program ends quietly with CLOSED_READER_EXIT; on any
// other write error it writes "<program>: write error: " and the error's text
// on standard error and ends with WRITE_ERROR_EXIT.
class DescriptorOutput final : public TextOutput {
 public:
  static constexpr int CLOSED_READER_EXIT = 1;
  static constexpr int WRITE_ERROR_EXIT = 74;

  explicit DescriptorOutput(int fd) : fd_(fd) {}
  ~DescriptorOutput() override;
  void Write(std::string_view text) override;
  void Flush() override;
  int Descriptor() const { return fd_; }

 private:
  // Ends the program after a failed write with the given errno.
  [[noreturn]] void WriteFailed(int error);

  int fd_;
  std::string buffer_;
};

// Collects everything written, for tests.
class StringOutput final : public TextOutput {
 public:
  void Write(std::string_view text) override {
    text_ += text;
    NoteWritten(text);
  }
  void Flush() override { ++flushes_; }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }
  int Flushes() const { return flushes_; }

 private:
  std::string text_;
  int flushes_ = 0;
};

}  // namespace platform
