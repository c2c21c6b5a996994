/*
 * Splits the whole script into lines up front, then answers reads from them one at a time.
 * LoadLine makes a line the present one, NextToken cuts tokens from it, and ReferenceInteger and
 * ReferenceReal judge their syntax and range. The reads share pending_, which says whether the
 * present line still has a rest to read; once it is false, the next read loads a new line.
 */
#include "ReferenceReader.h"

#include <charconv>
#include <cmath>

#include "Real.h"

namespace fuzzing {
namespace {

constexpr std::size_t LINE_LIMIT = 126;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns the unsigned value of the whole text in the base, or nothing when
// the text is empty, holds another character or exceeds 64 bits.
std::optional<std::uint64_t> WholeNumber(std::string_view text, int base) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars stops at the first foreign character without an error, so the end must be compared
  // as well.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Returns the length of the run of digits at the start of the text.
std::size_t DigitRun(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && IsDigit(text[n])) ++n;
  return n;
}

}  // namespace

std::optional<std::int32_t> ReferenceInteger(std::string_view token) {
  if (!token.empty() && token[0] == '$') {
    const std::optional<std::uint64_t> pattern = WholeNumber(token.substr(1), 16);
    // Hexadecimal digits are a 32-bit pattern, not a magnitude: $FFFFFFFF gives -1.
    if (!pattern || *pattern > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*pattern));
  }
  const bool signed_ = !token.empty() && (token[0] == '+' || token[0] == '-');
  const std::string_view digits = token.substr(signed_ ? 1 : 0);
  if (DigitRun(digits) != digits.size()) return std::nullopt;
  const std::optional<std::uint64_t> magnitude = WholeNumber(digits, 10);
  // The limit is the same for both signs, so -2147483648 is refused in decimal, while $80000000
  // gives it.
  if (!magnitude || *magnitude > 2147483647u) return std::nullopt;
  const auto value = static_cast<std::int64_t>(*magnitude);
  // The token is not empty here, since WholeNumber refuses empty text.
  return static_cast<std::int32_t>(token[0] == '-' ? -value : value);
}

std::optional<double> ReferenceReal(std::string_view token) {
  // The syntax: [sign] digits [. digits] | [sign] [digits] . digits, then [e [sign] digits].
  std::string_view rest = token;
  const bool plus = !rest.empty() && rest[0] == '+';
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.remove_prefix(1);
  const std::size_t whole = DigitRun(rest);
  rest.remove_prefix(whole);
  std::size_t fraction = 0;
  if (!rest.empty() && rest[0] == '.') {
    rest.remove_prefix(1);
    fraction = DigitRun(rest);
    rest.remove_prefix(fraction);
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
  if (whole + fraction == 0) return std::nullopt;
  if (!rest.empty()) {
    if (rest[0] != 'e' && rest[0] != 'E') return std::nullopt;
    rest.remove_prefix(1);
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.remove_prefix(1);
    if (rest.empty() || DigitRun(rest) != rest.size()) return std::nullopt;
    // Leading zeros are allowed; the exponent's value must not pass 63.
    const std::size_t firstNonZero = rest.find_first_not_of('0');
    if (firstNonZero != std::string_view::npos) {
      const std::string_view significant = rest.substr(firstNonZero);
      // The sign is already gone, so e-64 fails like e64, and e0063 passes as 63. Testing the size
      // first leaves WholeNumber one or two digits, for which it always has a value.
      if (significant.size() > 2 || *WholeNumber(significant, 10) > 63) return std::nullopt;
    }
  }
  // from_chars takes a leading minus but no plus.
  const std::string_view number = plus ? token.substr(1) : token;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  if (std::fabs(value) > platform::REAL_MAX) return std::nullopt;
  // Tiny negative values and -0 also come out as positive 0.
  if (std::fabs(value) < platform::REAL_MIN) return 0.0;
  return value;
}

ReferenceReader::ReferenceReader(std::string_view script) {
  while (!script.empty()) {
    const std::size_t feed = script.find('\n');
    const bool ended = feed != std::string_view::npos;
    std::string_view raw = script.substr(0, ended ? feed : script.size());
    script.remove_prefix(ended ? feed + 1 : script.size());
    // The CR counts towards the limit: 126 characters and a CR make 127, and the cut drops the CR.
    // Only a line ended by a line feed loses its CR otherwise.
    if (raw.size() > LINE_LIMIT)
      raw = raw.substr(0, LINE_LIMIT);
    else if (ended && !raw.empty() && raw.back() == '\r')
      raw.remove_suffix(1);
    lines_.emplace_back(raw);
  }
}

bool ReferenceReader::LoadLine() {
  if (nextLine_ == lines_.size()) return false;
  line_ = lines_[nextLine_++];
  at_ = 0;
  pending_ = true;
  return true;
}

std::optional<std::string> ReferenceReader::NextToken() {
  for (;;) {
    if (!pending_ && !LoadLine()) return std::nullopt;
    while (at_ < line_.size() && IsBlank(line_[at_])) ++at_;
    if (at_ < line_.size()) break;
    // A line with only blanks left is used up, and the search goes on in the next.
    pending_ = false;
  }
  const std::size_t start = at_;
  while (at_ < line_.size() && !IsBlank(line_[at_])) ++at_;
  return line_.substr(start, at_ - start);
}

ReadOutcome ReferenceReader::ReadInteger(bool keepRest) {
  const std::optional<std::string> token = NextToken();
  if (!token) return {};
  // Cleared before the token is judged, so an invalid number discards its line too.
  if (!keepRest) pending_ = false;
  const std::optional<std::int32_t> value = ReferenceInteger(*token);
  if (!value) return {ReadOutcome::Kind::InvalidNumber};
  return {ReadOutcome::Kind::Value, *value};
}

ReadOutcome ReferenceReader::ReadShortInteger(bool keepRest) {
  ReadOutcome outcome = ReadInteger(keepRest);
  // The low 16 bits as a two's-complement number.
  const std::int64_t low = outcome.integer & 0xFFFF;
  // 40000 becomes 40000 - 65536 = -25536. A failed read holds 0 and keeps its kind.
  outcome.integer = low >= 0x8000 ? low - 0x10000 : low;
  return outcome;
}

ReadOutcome ReferenceReader::ReadReal(bool keepRest) {
  const std::optional<std::string> token = NextToken();
  if (!token) return {};
  if (!keepRest) pending_ = false;
  const std::optional<double> value = ReferenceReal(*token);
  if (!value) return {ReadOutcome::Kind::InvalidNumber};
  return {ReadOutcome::Kind::Value, 0, *value};
}

ReadOutcome ReferenceReader::ReadCharacter() {
  if (!pending_ && !LoadLine()) return {};
  // After ReadInteger(true) has taken all of "5", the line is still pending, so this gives CR
  // rather than the next line's first character.
  const char c = at_ < line_.size() ? line_[at_] : '\r';
  // One character uses up the whole line.
  pending_ = false;
  return {ReadOutcome::Kind::Value, static_cast<unsigned char>(c)};
}

ReadOutcome ReferenceReader::WaitForLine() {
  // A partly read line satisfies the wait; a new one is loaded only when none is pending.
  if (!pending_ && !LoadLine()) return {};
  pending_ = false;
  return {ReadOutcome::Kind::Value};
}

}  // namespace fuzzing
