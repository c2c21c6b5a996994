#pragma once
// Where the typed lines come from. A line ends at a line feed; a carriage
// return right before it belongs to the line end. A line keeps at most
// MAX_LINE characters, as the keyboard's line editor takes no more; the rest
// of a longer line is discarded. Input that ends without a line feed gives its
// last characters as a final line.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t MAX_LINE = 126;

// Called while a read waits for input, so that a graphics screen can stay
// alive. Returns true to end the wait as if an empty line had been typed.
class WaitHook {
 public:
  virtual ~WaitHook() = default;
  virtual bool Waiting() const = 0;       // whether the hook wants to be called now
  virtual void BeforeWait() = 0;          // called once before a read may block
  virtual bool WhileWaiting() = 0;        // called every WAIT_TICK_MS while nothing arrives
};

inline constexpr int WAIT_TICK_MS = 50;

// Puts bytes together into lines by the rules above.
class LineAssembler {
 public:
  // Takes bytes; returns how many were used (up to and including a line feed).
  std::size_t Take(std::string_view bytes);
  bool LineReady() const { return ready_; }
  // Returns the finished line (or, at end of input, the unfinished one) and starts the next.
  std::string TakeLine();
  bool Empty() const { return line_.empty() && !overflowed_; }

 private:
  std::string line_;
  bool overflowed_ = false;
  bool ready_ = false;
};

class LineInput {
 public:
  virtual ~LineInput() = default;
  // Returns the next line, or nothing at end of input.
  virtual std::optional<std::string> ReadLine(WaitHook* hook) = 0;
};

// Lines from a descriptor (standard input).
class DescriptorInput final : public LineInput {
 public:
  explicit DescriptorInput(int fd) : fd_(fd) {}
  std::optional<std::string> ReadLine(WaitHook* hook) override;

 private:
  int fd_;
  std::string pending_;
  std::size_t pendingAt_ = 0;
  bool ended_ = false;
  LineAssembler assembler_;
};

// Lines from a fixed script, for tests. Counts how many lines were asked for.
class ScriptInput final : public LineInput {
 public:
  explicit ScriptInput(std::string script) : script_(std::move(script)) {}
  std::optional<std::string> ReadLine(WaitHook* hook) override;
  std::size_t Remaining() const { return script_.size() - at_; }

 private:
  std::string script_;
  std::size_t at_ = 0;
  LineAssembler assembler_;
};

}  // namespace platform
