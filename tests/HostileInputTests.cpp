// The four built programs through pipes with hostile input: bytes no
// keyboard types, overlong lines, malformed and out-of-range numbers, line
// ends of other systems, and the end of input at every prompt and every wait.
// Each case must end within the time bound with an exit code it may end with
// (0 for the exit answer or the end of input, 106, 200 or 205 from the
// run-time error stop, its line last), or with the refusal and the question
// again; the output must keep CR LF line ends and show no sanitizer report.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "ProgramPipe.h"

namespace {

using namespace std::string_literals;

constexpr double TIME_BOUND_SECONDS = 30;

enum class Program { Pathwalk, Deadwalk, Rotatour, Backtour };

// Returns the path of the built program.
const char* ProgramPath(Program program) {
  switch (program) {
    case Program::Pathwalk: return PATHWALK_PATH;
    case Program::Deadwalk: return DEADWALK_PATH;
    case Program::Rotatour: return ROTATOUR_PATH;
    case Program::Backtour: return BACKTOUR_PATH;
  }
  return "";
}

// Returns the program's name, for the test names.
const char* ProgramName(Program program) {
  switch (program) {
    case Program::Pathwalk: return "pathwalk";
    case Program::Deadwalk: return "deadwalk";
    case Program::Rotatour: return "rotatour";
    case Program::Backtour: return "backtour";
  }
  return "";
}

// The programs' own texts.
const std::string BIAS = "Bias in favor of moving away from target (should be < 1) ";
const std::string PATHWALK_TRIALS = " No. of additional trials to find larger X before I give up (0 to exit) ";
const std::string DEADWALK_TRIALS = "Trials to find larger X before I give up: (0 to exit) ";
const std::string NEGATIVE_TRIALS = "The number of trials must not be negative.\r\n";
const std::string RECORD_WAIT = "Save screen, or CR to see record X path and continue";
const std::string PATHWALK_LAST_WAIT = "CR to see last path and continue:";
const std::string DEADWALK_LAST_WAIT = "CR to see last path:\r\n";
const std::string ROWS = " Number of rows ";
const std::string ROW_LENGTH = " Length of rows (should be even) ";
const std::string SLOWNESS = "Input slowness of display (small integer) ";
const std::string ANOTHER_RUN = " Another run? (y/n)";
const std::string BOARD_REFUSAL = "Boards need at least 3 rows and 3 columns, at most 501 squares, and not 3 by 3.\r\n";
const std::string START = "Start at \r\n(-1 for exit):";
const std::string SLOW_DOWN = "Graphics slow-\r\ndown(integer)=";
const std::string SQUARE_REFUSAL = "The board has the squares 0 to 63.\r\n";
const std::string ERROR_LINE = "Runtime error ";

struct HostileCase {
  std::string name;
  Program program;
  std::string input;
  std::vector<int> exitCodes;                 // the exit codes it may end with
  std::vector<std::string> inOrder = {};      // texts the output holds, in this order
  std::vector<std::string> endings = {};      // the output ends with one of these (none: not checked)
  std::vector<std::string> absent = {};       // texts the output must not hold
  std::string sameOutputAs = {};              // an input that must give exactly the same output
};

// A program's first integer prompt and the answers that lead to it.
struct IntegerPrompt {
  std::string answersBefore;
  std::string prompt;
};

// Returns where the program first asks for an integer.
IntegerPrompt FirstIntegerPrompt(Program program) {
  switch (program) {
    case Program::Pathwalk: return {"0.5\n", PATHWALK_TRIALS};
    case Program::Deadwalk: return {"0.5\n", DEADWALK_TRIALS};
    case Program::Rotatour: return {"", ROWS};
    case Program::Backtour: return {"", START};
  }
  return {};
}

const std::vector<Program> ALL_PROGRAMS = {Program::Pathwalk, Program::Deadwalk, Program::Rotatour, Program::Backtour};
const std::vector<Program> SAMPLERS = {Program::Pathwalk, Program::Deadwalk};

const std::string HUNDRED_THOUSAND_DIGITS(100000, '1');
const std::string HUNDRED_THOUSAND_BLANKS(100000, ' ');
const std::string HUNDRED_THOUSAND_LETTERS(100000, 'x');

// Answers that are no valid integer: each ends the program with the error 106 at an integer prompt.
const std::vector<std::pair<std::string, std::string>> BAD_INTEGERS = {
    {"nul", "\0"s},
    {"digit_and_nul", "5\0"s},
    {"line_of_100000_digits", HUNDRED_THOUSAND_DIGITS},
    {"invalid_utf8", "\xff\xfe\xc3"},
    {"cr_inside_the_number", "5\r5"},
    {"lone_plus", "+"},
    {"lone_minus", "-"},
    {"lone_dollar", "$"},
    {"lone_point", "."},
    {"1e", "1e"},
    {"1e64", "1e64"},
    {"hex_of_33_bits", "$100000000"},
    {"2147483648", "2147483648"},
    {"minus_2147483648", "-2147483648"},
    {"real_answer", "1.5"},
};

// Answers that are no valid real: each ends the program with the error 106 at the bias prompt.
const std::vector<std::pair<std::string, std::string>> BAD_REALS = {
    {"nul", "\0"s},
    {"line_of_100000_digits", HUNDRED_THOUSAND_DIGITS},  // 126 digits kept: far beyond the real range
    {"invalid_utf8", "\xff\xfe\xc3"},
    {"cr_inside_the_number", "0.5\r5"},
    {"lone_plus", "+"},
    {"lone_minus", "-"},
    {"lone_dollar", "$"},
    {"lone_point", "."},
    {"1e", "1e"},
    {"1e64", "1e64"},
    {"1e_minus_64", "1e-64"},
    {"1e39", "1e39"},
    {"minus_1e39", "-1e39"},
    {"hex", "$10"},
    {"two_points", "1.5.2"},
};

// Adds every malformed number at each program's first integer prompt, and every malformed real at the samplers' bias.
void AddBadNumberCases(std::vector<HostileCase>& cases) {
  for (Program program : ALL_PROGRAMS) {
    const IntegerPrompt at = FirstIntegerPrompt(program);
    for (const auto& [name, answer] : BAD_INTEGERS)
      cases.push_back({"integer_" + name, program, at.answersBefore + answer + "\n", {106}, {at.prompt}});
  }
  for (Program program : SAMPLERS)
    for (const auto& [name, answer] : BAD_REALS)
      cases.push_back({"bias_" + name, program, answer + "\n", {106}, {BIAS}});
}

// Adds the samplers' out-of-range biases, extreme trial counts and odd line ends.
void AddSamplerCases(std::vector<HostileCase>& cases) {
  for (Program program : SAMPLERS) {
    const std::string& trials = program == Program::Pathwalk ? PATHWALK_TRIALS : DEADWALK_TRIALS;
    // A weight sum of 0 (the error 200) or beyond the real range (205), whichever the walk meets first.
    cases.push_back({"bias_1e38", program, "1e38\n2147483647\n", {200, 205}, {BIAS, trials}});
    cases.push_back({"bias_minus_1e38", program, "-1e38\n2147483647\n", {200, 205}, {BIAS, trials}});
    // Below the real range the bias reads as 0.
    cases.push_back({"bias_below_the_range_is_0", program, "1e-39\n1\n", {0}, {"Bias= 0.0000000000E+00\r\n"}});
    cases.push_back({"bias_2147483648", program, "2147483648\n0\n", {0}, {BIAS, trials}, {trials}});
    cases.push_back({"bias_with_a_leading_point", program, ".5\n0\n", {0}, {BIAS, trials}, {trials}});
    cases.push_back({"bias_with_a_trailing_point", program, "5.\n0\n", {0}, {BIAS, trials}, {trials}});
    // The first trial is a record whatever the batch limit, so the batch ends at once.
    const std::string record = program == Program::Pathwalk ? "1-th max\r\n" : "1-th max count=";
    cases.push_back({"trials_2147483647", program, "0.5\n2147483647\n", {0}, {trials, record}, {RECORD_WAIT}});
    for (const std::string negative : {"-1", "-2147483647", "$FFFFFFFF", "$80000000"})
      cases.push_back({"trials_negative_" + negative, program, "0.5\n" + negative + "\n", {0},
                       {trials, NEGATIVE_TRIALS, trials}, {trials}});
    cases.push_back({"trials_0_then_99999_blanks", program, "0.5\n0" + std::string(99999, ' ') + "\n", {0},
                     {trials}, {trials}, {NEGATIVE_TRIALS, RECORD_WAIT}});
    // The answer stands beyond the 126 characters a line keeps: the line is blank and is passed over.
    cases.push_back({"trials_after_100000_blanks", program, "0.5\n" + HUNDRED_THOUSAND_BLANKS + "5\n0\n", {0},
                     {trials}, {trials}, {RECORD_WAIT, DEADWALK_LAST_WAIT, trials + trials}});
    cases.push_back({"cr_lf_line_ends", program, "0.5\r\n3\r\n\r\n\r\n0\r\n", {0},
                     {"Bias= 5.0000000000E-01\r\n", trials}, {trials}});
    cases.push_back({"tabs_around_the_answers", program, "\t0.5\t\n\t\t3\t\n\t\n\n\t0\n", {0},
                     {"Bias= 5.0000000000E-01\r\n", trials}, {trials}});
    cases.push_back({"bytes_no_keyboard_types_at_the_waits", program,
                     "0.5\n3\n\0\xff"s + HUNDRED_THOUSAND_LETTERS + "\n\xc3\x28\0\n0\n"s,
                     {0}, {"Bias= 5.0000000000E-01\r\n", trials}, {trials}});
  }
  // pathwalk keeps the rest of the bias line for the trials prompt; deadwalk drops it.
  cases.push_back({"bias_and_trials_on_one_tabbed_line", Program::Pathwalk, "0.5\t3\n\n\n0\n", {0},
                   {BIAS + PATHWALK_TRIALS + "Recordbreaking X-values:\r\n"}, {PATHWALK_TRIALS}});
  cases.push_back({"text_after_the_bias_is_dropped", Program::Deadwalk, "0.5\t3\n0\n", {0}, {BIAS, DEADWALK_TRIALS},
                   {DEADWALK_TRIALS}, {RECORD_WAIT, DEADWALK_LAST_WAIT}});
}

// Adds rotatour's refused and wrapped boards, extreme slownesses and odd answers.
void AddRotatourCases(std::vector<HostileCase>& cases) {
  const Program r = Program::Rotatour;
  // Refused boards; 65536 keeps its low 16 bits, 0.
  for (const auto& [name, answers] : std::vector<std::pair<std::string, std::string>>{
           {"65536_by_8", "65536\n8\n"},
           {"30000_by_30000", "30000\n30000\n"},
           {"32767_by_32767", "32767\n32767\n"},
           {"2147483647_by_2147483647", "2147483647\n2147483647\n"},
           {"0_by_0", "0\n0\n"},
           {"minus_3_by_minus_3", "-3\n-3\n"},
           {"hex_FFFF_by_8", "$FFFF\n8\n"},
           {"3_by_3", "3\n3\n"},
           {"1_by_501", "1\n501\n"}})
    cases.push_back({"board_" + name, r, answers, {0}, {ROWS, ROW_LENGTH, BOARD_REFUSAL, ROWS}, {ROWS},
                     {SLOWNESS}});
  // 65544 keeps its low 16 bits, 8: an 8 by 8 board.
  cases.push_back({"board_65544_by_8_is_8_by_8", r, "65544\n8\n0\n\n\nn\n", {0}, {SLOWNESS, "times.", ANOTHER_RUN},
                   {ANOTHER_RUN}, {BOARD_REFUSAL}});
  for (const std::string slowness : {"32767", "-32768", "2147483647", "$7FFF"})
    cases.push_back({"slowness_" + slowness, r, "8\n8\n" + slowness + "\n\n\nn\n", {0}, {SLOWNESS, ANOTHER_RUN},
                     {ANOTHER_RUN}});
  cases.push_back({"another_run_answer_invalid_utf8", r, "6\n6\n0\n\n\n\xff\xfe\n", {0}, {ANOTHER_RUN}, {ANOTHER_RUN},
                   {ANOTHER_RUN + ROWS}});
  cases.push_back({"another_run_answer_yes_then_n", r, "6\n6\n0\n\n\nyes\n6\n6\n0\n\n\nn\n", {0},
                   {ANOTHER_RUN + ROWS, ANOTHER_RUN}, {ANOTHER_RUN}});
  cases.push_back({"cr_lf_line_ends", r, "8\r\n8\r\n0\r\n\r\n\r\nn\r\n", {0}, {SLOWNESS, "times.", ANOTHER_RUN},
                   {ANOTHER_RUN}, {BOARD_REFUSAL}});
  cases.push_back({"tabs_around_the_answers", r, "\t8\t\n8\t\t\n\t0\n\n\nn\n", {0}, {SLOWNESS, ANOTHER_RUN},
                   {ANOTHER_RUN}, {BOARD_REFUSAL}});
  cases.push_back({"rows_after_100000_blanks", r, HUNDRED_THOUSAND_BLANKS + "8\n", {0}, {}, {ROWS},
                   {ROW_LENGTH}});
  cases.push_back({"bytes_no_keyboard_types_at_the_waits", r,
                   "6\n6\n0\n\0\xff"s + HUNDRED_THOUSAND_LETTERS + "\n\0\n\n"s, {0},
                   {"times.", ANOTHER_RUN}, {ANOTHER_RUN}});
  cases.push_back({"last_line_without_line_feed", r, "6\n6\n0\n\n\nn", {0}, {ANOTHER_RUN}, {ANOTHER_RUN}});
}

// Adds backtour's refused and wrapped start squares, extreme slow-downs and odd line ends.
void AddBacktourCases(std::vector<HostileCase>& cases) {
  const Program b = Program::Backtour;
  for (const std::string square : {"64", "32767", "$7FFF", "65600"})
    cases.push_back({"start_square_" + square, b, square + "\n", {0}, {START, SQUARE_REFUSAL, START}, {START},
                     {SLOW_DOWN}});
  // Each keeps the low 16 bits -1 (or -32768) and ends the program at once.
  for (const std::string square : {"65535", "$FFFF", "$FFFFFFFF", "2147483647", "-32768"})
    cases.push_back({"start_square_" + square + "_ends", b, square + "\n", {0}, {START}, {"\f" + START},
                     {SLOW_DOWN}});
  const std::string fromZero = "0\n0\n\n\n-1\n";
  const std::string firstRow = "   0  33   2  17  56  31  12  15\r\n\r\n";
  cases.push_back({"start_square_65536_is_square_0", b, "65536\n0\n\n\n-1\n", {0},
                   {"Backtracked\r\n0 times\r\n", firstRow}, {}, {}, fromZero});
  for (const std::string slowDown : {"32767", "-32768", "2147483647"})
    cases.push_back({"slow_down_" + slowDown, b, "0\n" + slowDown + "\n\n\n-1\n", {0}, {firstRow}, {START}});
  cases.push_back({"cr_lf_line_ends", b, "0\r\n0\r\n\r\n\r\n-1\r\n", {0}, {firstRow}, {}, {}, fromZero});
  cases.push_back({"tabs_around_the_answers", b, "\t0\t\n0\t\t\n\t\n\n\t-1\n", {0}, {firstRow}, {}, {}, fromZero});
  cases.push_back({"bytes_no_keyboard_types_at_the_waits", b,
                   "0\n0\n\0\xff"s + HUNDRED_THOUSAND_LETTERS + "\n\0\n-1\n"s, {0}, {firstRow},
                   {}, {}, fromZero});
  cases.push_back({"last_line_without_line_feed", b, "0\n0\n\n\n-1", {0}, {firstRow}, {}, {}, fromZero});
}

// What the output of a session cut short ends with (none: not checked), and what it must not hold.
struct Cut {
  std::vector<std::string> endings;
  std::vector<std::string> absent = {};
};

// A whole session, one line a step, and its output when the input ends
// before each of its lines (and, last, after all of them).
struct Session {
  Program program;
  std::vector<std::string> lines;
  std::vector<Cut> cuts;  // one for every cut, 0 to lines.size()
};

// Adds, for one whole session of each program, the end of input before each of its lines.
void AddEndOfInputCases(std::vector<HostileCase>& cases) {
  // Ended in the picture, a program ends without the text that follows the picture.
  const std::vector<Session> sessions = {
      // bias, trials, wait for the picture, wait in the picture, trials again (0 ends).
      {Program::Pathwalk, {"0.5", "5", "", "", "0"},
       {{{BIAS}}, {{PATHWALK_TRIALS}}, {{RECORD_WAIT}}, {{}, {PATHWALK_TRIALS + "\f"}},
        {{"\f" + PATHWALK_TRIALS}}, {{"\f" + PATHWALK_TRIALS}}}},
      {Program::Deadwalk, {"0.5", "5", "", "", "0"},
       {{{BIAS}}, {{DEADWALK_TRIALS}}, {{RECORD_WAIT, DEADWALK_LAST_WAIT}}, {{}, {"\f" + DEADWALK_TRIALS}},
        {{"\f" + DEADWALK_TRIALS}}, {{"\f" + DEADWALK_TRIALS}}}},
      // rows, row length, slowness, wait after the board, wait in the picture, another run.
      {Program::Rotatour, {"8", "8", "0", "", "", "n"},
       {{{ROWS}}, {{ROW_LENGTH}}, {{SLOWNESS}}, {{" times."}}, {{}, {ANOTHER_RUN}}, {{ANOTHER_RUN}},
        {{ANOTHER_RUN}}}},
      // start square, slow-down, wait in the picture, wait after the move table, start again (-1 ends).
      {Program::Backtour, {"0", "0", "", "", "-1"},
       {{{"\f" + START}}, {{SLOW_DOWN}}, {{}, {" backtracked "}}, {{"  48\r\n\r\n"}}, {{"\f" + START}},
        {{"\f" + START}}}},
  };
  for (const Session& session : sessions) {
    std::string input;
    for (std::size_t cut = 0; cut <= session.lines.size(); ++cut) {
      std::vector<std::string> absent = session.cuts[cut].absent;
      absent.push_back(ERROR_LINE);
      cases.push_back({"end_of_input_after_" + std::to_string(cut) + "_lines", session.program, input, {0}, {},
                       session.cuts[cut].endings, absent});
      if (cut < session.lines.size()) input += session.lines[cut] + "\n";
    }
  }
}

// Returns the whole table.
std::vector<HostileCase> AllCases() {
  std::vector<HostileCase> cases;
  AddBadNumberCases(cases);
  AddSamplerCases(cases);
  AddRotatourCases(cases);
  AddBacktourCases(cases);
  AddEndOfInputCases(cases);
  return cases;
}

// Returns the case's name as a test name: the program, then letters, digits and underscores.
std::string TestName(const testing::TestParamInfo<HostileCase>& info) {
  std::string name = std::string(ProgramName(info.param.program)) + "_" + info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Returns whether the exit code is one of the run-time error stop's.
bool IsErrorStop(int code) { return code == 106 || code == 200 || code == 205; }

// Returns whether the text ends with the run-time error stop's line for the code:
// "Runtime error NNN at XXXX:XXXX." and CR LF, the place in upper-case hexadecimal.
bool EndsWithErrorLine(const std::string& text, int code) {
  const std::string head = ERROR_LINE + std::to_string(code) + " at ";
  const std::size_t length = head.size() + 9 + 3;
  if (text.size() < length) return false;
  const std::string line = text.substr(text.size() - length);
  if (!line.starts_with(head) || !line.ends_with(".\r\n") || line[head.size() + 4] != ':') return false;
  for (std::size_t i = head.size(); i < head.size() + 9; ++i) {
    if (i == head.size() + 4) continue;
    if (!std::isdigit(static_cast<unsigned char>(line[i])) && (line[i] < 'A' || line[i] > 'F')) return false;
  }
  return true;
}

// Returns the position of the first line feed not preceded by a carriage return, or npos.
std::size_t BareLineFeed(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return i;
  return std::string::npos;
}

// Returns the text with unprintable bytes escaped, cut to its last characters, for failure messages.
std::string Shown(const std::string& text, std::size_t last = 400) {
  const std::string tail = text.size() > last ? text.substr(text.size() - last) : text;
  std::string shown;
  for (unsigned char c : tail) {
    if (c == '\r') shown += "\\r";
    else if (c == '\n') shown += "\\n\n";
    else if (c == '\f') shown += "\\f";
    else if (c < 32 || c == 127) shown += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else shown += static_cast<char>(c);
  }
  return shown;
}

class HostileInput : public testing::TestWithParam<HostileCase> {
 protected:
  // The graphics screen must not look for a desktop window.
  static void SetUpTestSuite() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
};

TEST_P(HostileInput, EndsAsItMay) {
  const HostileCase& c = GetParam();
  const auto result = testing_support::RunProgram(ProgramPath(c.program), c.input, TIME_BOUND_SECONDS);
  ASSERT_FALSE(result.timedOut) << "still running after " << TIME_BOUND_SECONDS << " s";
  SCOPED_TRACE("output ends: " + Shown(result.output));
  EXPECT_NE(std::find(c.exitCodes.begin(), c.exitCodes.end(), result.exitCode), c.exitCodes.end())
      << "exit code " << result.exitCode;
  if (IsErrorStop(result.exitCode))
    EXPECT_TRUE(EndsWithErrorLine(result.output, result.exitCode)) << "no error line for " << result.exitCode << " last";
  else
    EXPECT_EQ(result.output.find(ERROR_LINE), std::string::npos);
  EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos);
  EXPECT_EQ(result.output.find("runtime error:"), std::string::npos);
  EXPECT_EQ(BareLineFeed(result.output), std::string::npos) << "a line feed without its carriage return";
  std::size_t at = 0;
  for (const std::string& text : c.inOrder) {
    const std::size_t found = result.output.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing, in order: " << Shown(text);
    at = found + text.size();
  }
  if (!c.endings.empty()) {
    const bool ends = std::any_of(c.endings.begin(), c.endings.end(),
                                  [&](const std::string& ending) { return result.output.ends_with(ending); });
    EXPECT_TRUE(ends) << "does not end with " << Shown(c.endings.front());
  }
  for (const std::string& text : c.absent)
    EXPECT_EQ(result.output.find(text), std::string::npos) << "holds " << Shown(text);
  if (!c.sameOutputAs.empty()) {
    const auto plain = testing_support::RunProgram(ProgramPath(c.program), c.sameOutputAs, TIME_BOUND_SECONDS);
    EXPECT_TRUE(result.output == plain.output) << "differs from the output for " << Shown(c.sameOutputAs);
    EXPECT_EQ(result.exitCode, plain.exitCode);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, HostileInput, testing::ValuesIn(AllCases()), TestName);

}  // namespace
