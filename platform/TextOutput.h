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
};

// Standard output (or another descriptor), buffered until Flush.
class DescriptorOutput final : public TextOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  ~DescriptorOutput() override;
  void Write(std::string_view text) override;
  void Flush() override;
  int Descriptor() const { return fd_; }

 private:
  int fd_;
  std::string buffer_;
};

// Collects everything written, for tests.
class StringOutput final : public TextOutput {
 public:
  void Write(std::string_view text) override { text_ += text; }
  void Flush() override { ++flushes_; }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }
  int Flushes() const { return flushes_; }

 private:
  std::string text_;
  int flushes_ = 0;
};

}  // namespace platform
