// The four built programs' command lines: a table of argument lists against
// the exit status and what each stream holds; every flag of every program
// and mode refusing a value; the help texts; a help that
// cannot be written; and the seeds: the same seed and the same answers give
// the same bytes, different seeds differ, and the seed that --show-seed shows
// gives the session again; the picture's form by the locale and by --picture;
// and the transcripts that --echo writes.

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramCall.h"
#include "SanitizedBuild.h"

namespace {

using testing_support::CallProgram;
using testing_support::CallResult;
using testing_support::ProgramCall;

struct Program {
  std::string name;
  std::string path;
  std::string usage;  // the usage line, without its line end
};

const Program PATHWALK{"pathwalk", PATHWALK_PATH, "Usage: pathwalk [OPTIONS] [SUBCOMMAND]"};
const Program DEADWALK{"deadwalk", DEADWALK_PATH, "Usage: deadwalk [OPTIONS] [SUBCOMMAND]"};
const Program ROTATOUR{"rotatour", ROTATOUR_PATH, "Usage: rotatour [OPTIONS]"};
const Program BACKTOUR{"backtour", BACKTOUR_PATH, "Usage: backtour [OPTIONS]"};
const std::vector<Program> ALL_PROGRAMS{PATHWALK, DEADWALK, ROTATOUR, BACKTOUR};

// Answers that end each dialogue at once, at its first question.
const std::string PATHWALK_QUIT = "0\n0\n";
const std::string ROTATOUR_QUIT = "6\n6\n0\n\n\nn\n";
const std::string BACKTOUR_QUIT = "-1\n";

// Returns the result of the program with the arguments and input.
CallResult Call(const Program& program, std::vector<std::string> arguments, const std::string& input = "") {
  ProgramCall call;
  call.path = program.path;
  call.arguments = std::move(arguments);
  call.input = input;
  return CallProgram(call);
}

// Returns the usage line the errors end with.
std::string Usage(const Program& program) { return program.usage + "\n"; }

struct ArgumentCase {
  std::string name;
  Program program;
  std::vector<std::string> arguments;
  std::string input;         // answers, for the cases that reach the dialogue
  int exitCode;
  std::string outputStart;   // the start of standard output; "" for none at all
  std::string errors;        // the whole of standard error
};

// Shows a case by its name in the test's messages.
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class ProgramArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ProgramArguments, GiveTheirExitStatusAndStreams) {
  const ArgumentCase& c = GetParam();
  const CallResult result = Call(c.program, c.arguments, c.input);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.errors, c.errors);
  if (c.outputStart.empty())
    EXPECT_EQ(result.output, "") << "the program went on after its command line";
  else
    EXPECT_EQ(result.output.substr(0, c.outputStart.size()), c.outputStart);
}

const std::string VERSION = GRIDPATHS_VERSION;
const std::string BIAS = "Bias in favor of moving away from target (should be < 1) ";

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramArguments,
    testing::Values(
        // Help and version, on standard output.
        ArgumentCase{"pathwalk_help", PATHWALK, {"--help"}, "", 0,
                     "Estimates how many self-avoiding paths join opposite corners", ""},
        ArgumentCase{"deadwalk_short_help", DEADWALK, {"-h"}, "", 0, "Estimates the number of corner-to-corner paths", ""},
        ArgumentCase{"rotatour_help", ROTATOUR, {"--help"}, "", 0, "Looks for a closed knight's tour of a board", ""},
        ArgumentCase{"backtour_short_help", BACKTOUR, {"-h"}, "", 0, "Looks for a closed knight's tour of the 8 by 8", ""},
        ArgumentCase{"pathwalk_version", PATHWALK, {"--version"}, "", 0, "pathwalk " + VERSION + "\n", ""},
        ArgumentCase{"deadwalk_version", DEADWALK, {"--version"}, "", 0, "deadwalk " + VERSION + "\n", ""},
        ArgumentCase{"rotatour_version", ROTATOUR, {"--version"}, "", 0, "rotatour " + VERSION + "\n", ""},
        ArgumentCase{"backtour_version", BACKTOUR, {"--version"}, "", 0, "backtour " + VERSION + "\n", ""},
        // Bad options: one line and the usage line, and the dialogue never starts.
        ArgumentCase{"pathwalk_unknown_option", PATHWALK, {"--bogus"}, PATHWALK_QUIT, 2, "",
                     "pathwalk: the following word was not expected: --bogus\n" + Usage(PATHWALK)},
        ArgumentCase{"rotatour_extra_word", ROTATOUR, {"again"}, ROTATOUR_QUIT, 2, "",
                     "rotatour: the following word was not expected: again\n" + Usage(ROTATOUR)},
        ArgumentCase{"deadwalk_missing_seed", DEADWALK, {"--seed"}, PATHWALK_QUIT, 2, "",
                     "deadwalk: --seed needs a value\n" + Usage(DEADWALK)},
        ArgumentCase{"pathwalk_seed_twice", PATHWALK, {"--seed", "1", "--seed", "2"}, PATHWALK_QUIT, 2, "",
                     "pathwalk: --seed may be given once\n" + Usage(PATHWALK)},
        ArgumentCase{"deadwalk_estimate_trials_missing", DEADWALK, {"estimate", "--trials"}, "", 2, "",
                     "deadwalk: --trials needs a value\nUsage: deadwalk estimate [OPTIONS]\n"},
        ArgumentCase{"pathwalk_estimate_trials_twice", PATHWALK, {"estimate", "--trials", "9", "--trials=10"}, "", 2, "",
                     "pathwalk: --trials may be given once\nUsage: pathwalk estimate [OPTIONS]\n"},
        // A flag given twice, as any option given twice.
        ArgumentCase{"pathwalk_no_window_twice", PATHWALK, {"--no-window", "--no-window"}, PATHWALK_QUIT, 2, "",
                     "pathwalk: --no-window may be given once\n" + Usage(PATHWALK)},
        ArgumentCase{"rotatour_echo_twice", ROTATOUR, {"--echo", "--echo"}, ROTATOUR_QUIT, 2, "",
                     "rotatour: --echo may be given once\n" + Usage(ROTATOUR)},
        ArgumentCase{"deadwalk_estimate_json_twice", DEADWALK, {"estimate", "--trials", "9", "--json", "--json"}, "", 2,
                     "", "deadwalk: --json may be given once\nUsage: deadwalk estimate [OPTIONS]\n"},
        ArgumentCase{"pathwalk_merge_partial_twice", PATHWALK, {"merge", "--partial", "--partial", "/dev/null"}, "", 2, "",
                     "pathwalk: --partial may be given once\nUsage: pathwalk merge [OPTIONS] files...\n"},
        // --jobs in decimal digits only, as --seed and --trials.
        ArgumentCase{"pathwalk_estimate_jobs_in_hex", PATHWALK, {"estimate", "--trials", "9", "--jobs", "0x10"}, "", 2,
                     "", "pathwalk: --jobs: '0x10' is not a whole number from 1 to 4096\nUsage: pathwalk estimate [OPTIONS]\n"},
        ArgumentCase{"deadwalk_count_jobs_with_a_blank", DEADWALK, {"count", "--jobs", " 4"}, "", 2, "",
                     "deadwalk: --jobs: ' 4' is not a whole number from 1 to 4096\nUsage: deadwalk count [OPTIONS] [SUBCOMMAND]\n"},
        // Flags given a value: the value neither starts the dialogue nor turns the flag off.
        ArgumentCase{"pathwalk_no_window_given_a_value", PATHWALK, {"--no-window=7"}, PATHWALK_QUIT, 2, "",
                     "pathwalk: --no-window takes no value\n" + Usage(PATHWALK)},
        ArgumentCase{"pathwalk_show_seed_given_false", PATHWALK, {"--show-seed=false"}, PATHWALK_QUIT, 2, "",
                     "pathwalk: --show-seed takes no value\n" + Usage(PATHWALK)},
        ArgumentCase{"pathwalk_show_seed_given_a_word", PATHWALK, {"--show-seed=abc"}, PATHWALK_QUIT, 2, "",
                     "pathwalk: --show-seed takes no value\n" + Usage(PATHWALK)},
        ArgumentCase{"backtour_echo_given_a_value", BACKTOUR, {"--echo=1"}, BACKTOUR_QUIT, 2, "",
                     "backtour: --echo takes no value\n" + Usage(BACKTOUR)},
        ArgumentCase{"pathwalk_help_given_a_value", PATHWALK, {"--help=x"}, "", 2, "",
                     "pathwalk: --help takes no value\n" + Usage(PATHWALK)},
        ArgumentCase{"rotatour_version_given_a_value", ROTATOUR, {"--version=x"}, "", 2, "",
                     "rotatour: --version takes no value\n" + Usage(ROTATOUR)},
        ArgumentCase{"pathwalk_count_json_given_a_value", PATHWALK, {"count", "--grid", "3x3", "--json=0"}, "", 2, "",
                     "pathwalk: --json takes no value\nUsage: pathwalk count [OPTIONS] [SUBCOMMAND]\n"},
        ArgumentCase{"pathwalk_seed_above_range", PATHWALK, {"--seed", "32000"}, PATHWALK_QUIT, 2, "",
                     "pathwalk: --seed: '32000' is not a whole number from 0 to 31999\n" + Usage(PATHWALK)},
        ArgumentCase{"deadwalk_seed_negative", DEADWALK, {"--seed=-1"}, PATHWALK_QUIT, 2, "",
                     "deadwalk: --seed: '-1' is not a whole number from 0 to 31999\n" + Usage(DEADWALK)},
        ArgumentCase{"pathwalk_seed_not_a_number", PATHWALK, {"--seed", "12abc"}, PATHWALK_QUIT, 2, "",
                     "pathwalk: --seed: '12abc' is not a whole number from 0 to 31999\n" + Usage(PATHWALK)},
        ArgumentCase{"rotatour_seed_above_64_bits", ROTATOUR, {"--seed", "18446744073709551616"}, ROTATOUR_QUIT, 2, "",
                     "rotatour: --seed: '18446744073709551616' is not a whole number from 0 to 18446744073709551615\n" +
                         Usage(ROTATOUR)},
        ArgumentCase{"backtour_has_no_seed", BACKTOUR, {"--show-seed"}, BACKTOUR_QUIT, 2, "",
                     "backtour: the following word was not expected: --show-seed\n" + Usage(BACKTOUR)},
        ArgumentCase{"rotatour_unknown_picture_form", ROTATOUR, {"--picture=sixel"}, ROTATOUR_QUIT, 2, "",
                     "rotatour: --picture: 'sixel' is not braille or ascii\n" + Usage(ROTATOUR)},
        ArgumentCase{"pathwalk_picture_form_missing", PATHWALK, {"--picture"}, PATHWALK_QUIT, 2, "",
                     "pathwalk: --picture needs a value\n" + Usage(PATHWALK)},
        // Options the dialogue runs with; only --show-seed writes to standard error.
        ArgumentCase{"pathwalk_no_options", PATHWALK, {}, PATHWALK_QUIT, 0, BIAS, ""},
        ArgumentCase{"pathwalk_seed_shown", PATHWALK, {"--seed", "31999", "--show-seed"}, PATHWALK_QUIT, 0, BIAS,
                     "seed 31999\n"},
        ArgumentCase{"deadwalk_seed_zero_shown", DEADWALK, {"--show-seed", "--seed=0"}, PATHWALK_QUIT, 0,
                     "Bias in favor of moving away from target", "seed 0\n"},
        ArgumentCase{"rotatour_largest_seed_shown", ROTATOUR, {"--seed", "18446744073709551615", "--show-seed"},
                     ROTATOUR_QUIT, 0, " Number of rows ", "seed 18446744073709551615\n"},
        ArgumentCase{"backtour_no_window", BACKTOUR, {"--no-window"}, BACKTOUR_QUIT, 0, "\fStart at \r\n", ""},
        ArgumentCase{"backtour_echo", BACKTOUR, {"--echo"}, BACKTOUR_QUIT, 0, "\fStart at \r\n", ""},
        ArgumentCase{"deadwalk_ascii_picture", DEADWALK, {"--picture", "ascii"}, PATHWALK_QUIT, 0,
                     "Bias in favor of moving away from target", ""}),
    [](const testing::TestParamInfo<ArgumentCase>& caseInfo) { return caseInfo.param.name; });

// Returns the lines of the text, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ProgramHelp, FitsIn80ColumnsAndNamesTheUsageAndEveryExitStatus) {
  for (const Program& program : ALL_PROGRAMS) {
    SCOPED_TRACE(program.name);
    const CallResult result = Call(program, {"--help"});
    ASSERT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = Lines(result.output);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    EXPECT_NE(std::find(lines.begin(), lines.end(), program.usage), lines.end());
    const std::string& help = result.output;
    for (const char* status : {"0 done", "1 graphics error", "2 bad options", "74 write error", "106 ", "200 ",
                               "205 ", "207 "})
      EXPECT_NE(help.find(status), std::string::npos) << status;
  }
}

// Returns the flags of a help text: the names at the start of its option
// lines that no value follows ("-h", "--help", "--json"; not "--seed N").
std::vector<std::string> FlagsOfHelp(const std::string& help) {
  std::vector<std::string> flags;
  const std::regex flagLine("  (-[-a-zA-Z0-9,]+)( {2,}.*)?");
  for (const std::string& line : Lines(help)) {
    std::smatch match;
    if (!std::regex_match(line, match, flagLine)) continue;
    std::istringstream names(match[1].str());
    for (std::string name; std::getline(names, name, ',');) flags.push_back(name);
  }
  return flags;
}

TEST(ProgramFlags, EveryFlagOfEveryProgramAndModeRefusesAValue) {
  struct Command {
    Program program;
    std::vector<std::string> mode;  // the mode's name, or none for the program itself
    std::string input;              // answers that end the dialogue, should it start
  };
  const std::vector<Command> commands{
      {PATHWALK, {}, PATHWALK_QUIT}, {DEADWALK, {}, PATHWALK_QUIT}, {ROTATOUR, {}, ROTATOUR_QUIT},
      {BACKTOUR, {}, BACKTOUR_QUIT}, {PATHWALK, {"count"}, ""},      {PATHWALK, {"estimate"}, ""},
      {PATHWALK, {"merge"}, ""},      {DEADWALK, {"count"}, ""},      {DEADWALK, {"estimate"}, ""},
      {DEADWALK, {"merge"}, ""}};
  for (const Command& command : commands) {
    std::vector<std::string> helpCall = command.mode;
    helpCall.push_back("--help");
    const CallResult help = Call(command.program, helpCall);
    ASSERT_EQ(help.exitCode, 0);
    const std::vector<std::string> flags = FlagsOfHelp(help.output);
    const std::string usageStart =
        "Usage: " + command.program.name + (command.mode.empty() ? "" : " " + command.mode.front()) + " [OPTIONS]";
    // --help, --version and the program's or mode's own flags are all there.
    EXPECT_GE(flags.size(), command.mode.empty() ? 4u : 3u) << help.output;
    // Each value starts a program: the sanitizer build, many times slower to start, tries half of them.
    const std::vector<const char*> values = platform::SANITIZED_BUILD ? std::vector<const char*>{"0", "true", ""}
                                                                       : std::vector<const char*>{"0", "1", "true", "false", "yes", ""};
    for (const std::string& flag : flags)
      for (const char* value : values) {
        std::vector<std::string> arguments = command.mode;
        arguments.push_back(flag + "=" + value);
        SCOPED_TRACE(command.program.name + " " + (command.mode.empty() ? "" : command.mode.front() + " ") +
                     arguments.back());
        const CallResult result = Call(command.program, arguments, command.input);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.output, "");
        const std::vector<std::string> lines = Lines(result.errors);
        ASSERT_EQ(lines.size(), 2u) << result.errors;
        EXPECT_EQ(lines[0], command.program.name + ": " + flag + " takes no value");
        EXPECT_EQ(lines[1].substr(0, usageStart.size()), usageStart);
      }
  }
}

// The help and the modes' reports write whole texts; one that cannot be
// written is a write error, not a success.
TEST(ProgramHelp, EveryModesHelpFitsIn80Columns) {
  for (const Program& program : {PATHWALK, DEADWALK})
    for (const char* mode : {"count", "estimate", "merge"}) {
      SCOPED_TRACE(program.name + " " + mode);
      const CallResult result = Call(program, {mode, "--help"});
      ASSERT_EQ(result.exitCode, 0);
      for (const std::string& line : Lines(result.output)) EXPECT_LE(line.size(), 80u) << line;
    }
}

// The option column holds the option and its value's name; what it needs or excludes is said in
// words after its description, and the ranges of the grid and the threads are given.
TEST(ProgramHelp, ModesSayWhatOptionsNeedAndTheirRangesInWords) {
  for (const Program& program : {PATHWALK, DEADWALK}) {
    const std::string estimate = Call(program, {"estimate", "--help"}).output;
    const std::string count = Call(program, {"count", "--help"}).output;
    for (const std::string& help : {estimate, count, Call(program, {"merge", "--help"}).output}) {
      EXPECT_EQ(help.find("Needs:"), std::string::npos) << help;
      EXPECT_EQ(help.find("Excludes:"), std::string::npos) << help;
      EXPECT_EQ(help.find("REQUIRED"), std::string::npos) << help;
    }
    EXPECT_NE(estimate.find("  --shard K/N     Run shard K of N"), std::string::npos) << estimate;
    // The words, wherever the description wraps.
    const auto words = [](const std::string& text) {
      std::string joined;
      for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) || (!joined.empty() && joined.back() != ' '))
          joined += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
      return joined;
    };
    EXPECT_NE(words(estimate).find("(needs --seed; not with --trace"), std::string::npos) << estimate;
    EXPECT_NE(words(estimate).find("each at least 2, at most 1024 nodes"), std::string::npos) << estimate;
    EXPECT_NE(words(count).find("each at least 1, at most 1024 nodes"), std::string::npos) << count;
    for (const std::string& help : {estimate, count}) {
      EXPECT_NE(help.find("--jobs J        Threads, 1 to 4096"), std::string::npos) << help;
    }
  }
}

TEST(ProgramHelp, AHelpOrReportThatCannotBeWrittenIsAWriteError) {
  const std::vector<std::pair<Program, std::vector<std::string>>> calls{
      {PATHWALK, {"--help"}},
      {DEADWALK, {"count", "--grid", "3x3"}},
      {PATHWALK, {"estimate", "--trials", "100", "--grid", "3x3", "--seed", "1"}},
      {DEADWALK, {"estimate", "--trials", "100", "--grid", "3x3", "--seed", "1", "--json"}},
  };
  for (const auto& [program, arguments] : calls) {
    SCOPED_TRACE(program.name + " " + arguments.front());
    ProgramCall call;
    call.path = program.path;
    call.arguments = arguments;
    call.outputFile = "/dev/full";
    const CallResult result = CallProgram(call);
    EXPECT_EQ(result.exitCode, 74);
    EXPECT_EQ(result.errors, program.name + ": write error: No space left on device\n");
  }
}

// A sampler session: a batch of trials, its picture, and the exit answer.
const std::string SAMPLER_SESSION = "0.3\n200\n\n\n0\n";
// A rotatour session of two runs on 6 by 8 boards.
const std::string ROTATOUR_SESSION = "6\n8\n0\n\n\ny\n6\n8\n0\n\n\nn\n";

struct SeededProgram {
  Program program;
  std::string session;
};

const std::vector<SeededProgram> SEEDED_PROGRAMS{
    {PATHWALK, SAMPLER_SESSION}, {DEADWALK, SAMPLER_SESSION}, {ROTATOUR, ROTATOUR_SESSION}};

TEST(ProgramSeed, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
  for (const SeededProgram& seeded : SEEDED_PROGRAMS) {
    SCOPED_TRACE(seeded.program.name);
    const CallResult first = Call(seeded.program, {"--seed", "1234"}, seeded.session);
    const CallResult again = Call(seeded.program, {"--seed", "1234"}, seeded.session);
    const CallResult other = Call(seeded.program, {"--seed", "4321"}, seeded.session);
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    EXPECT_EQ(first.errors, "");
    EXPECT_EQ(first.output, again.output);
    EXPECT_NE(first.output, other.output);
  }
}

TEST(ProgramSeed, TheSameSeedGivesTheSameBytesOnATerminal) {
  // The samplers draw their picture whole at the wait, so their terminal
  // output follows from the seed and the answers alone.
  for (const Program& program : {PATHWALK, DEADWALK}) {
    SCOPED_TRACE(program.name);
    ProgramCall call;
    call.path = program.path;
    call.input = SAMPLER_SESSION;
    call.outputOnTerminal = true;
    call.arguments = {"--seed", "99"};
    const CallResult first = CallProgram(call);
    const CallResult again = CallProgram(call);
    call.arguments = {"--seed", "100"};
    const CallResult other = CallProgram(call);
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    EXPECT_NE(first.output.find("\x1b[?1049h"), std::string::npos) << "the picture was not on the terminal";
    EXPECT_EQ(first.output, again.output);
    EXPECT_NE(first.output, other.output);
  }
}

TEST(ProgramSeed, TheShownSeedGivesTheSessionAgain) {
  const std::regex seedLine("seed ([0-9]+)\n");
  for (const SeededProgram& seeded : SEEDED_PROGRAMS) {
    SCOPED_TRACE(seeded.program.name);
    const CallResult drawn = Call(seeded.program, {"--show-seed"}, seeded.session);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(drawn.errors, match, seedLine)) << drawn.errors;
    const CallResult replayed = Call(seeded.program, {"--seed", match[1].str()}, seeded.session);
    EXPECT_EQ(drawn.output, replayed.output);
  }
}

TEST(ProgramSeed, RotatourRunsOfOneSessionDiffer) {
  // Two runs on the same board within one seeded session: the second takes a
  // seed derived from the first, so its tour is another one.
  const CallResult result = Call(ROTATOUR, {"--seed", "7"}, ROTATOUR_SESSION);
  ASSERT_EQ(result.exitCode, 0);
  const std::string question = " Another run? (y/n)";
  const std::size_t firstEnd = result.output.find(question);
  ASSERT_NE(firstEnd, std::string::npos);
  const std::string firstRun = result.output.substr(0, firstEnd);
  const std::string secondRun = result.output.substr(firstEnd + question.size());
  EXPECT_EQ(secondRun.find(firstRun.substr(firstRun.find("Input slowness"))), std::string::npos)
      << "the second run repeated the first";
}

// Returns whether the output holds a braille character (the text picture).
bool HasTextPicture(const std::string& output) {
  // U+2800 to U+28FF are E2 A0 80 to E2 A3 BF in UTF-8.
  for (std::size_t at = output.find('\xE2'); at != std::string::npos; at = output.find('\xE2', at + 1)) {
    const auto next = static_cast<unsigned char>(at + 1 < output.size() ? output[at + 1] : 0);
    if (next >= 0xA0 && next <= 0xA3) return true;
  }
  return false;
}

TEST(ProgramWindow, NoWindowDrawsTheTextPictureEvenWithADisplay) {
  if (!PROGRAMS_HAVE_WINDOW) GTEST_SKIP() << "built without SDL2: the programs never open a window";
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    GTEST_SKIP() << "needs a display (CI runs it under Xvfb)";
  ProgramCall call;
  call.path = BACKTOUR.path;
  call.input = "0\n0\n\n\n-1\n";
  call.keepDisplay = true;
  const CallResult inWindow = CallProgram(call);
  call.arguments = {"--no-window"};
  const CallResult asText = CallProgram(call);
  ASSERT_EQ(inWindow.exitCode, 0) << inWindow.errors;
  ASSERT_EQ(asText.exitCode, 0) << asText.errors;
  EXPECT_FALSE(HasTextPicture(inWindow.output)) << "the picture went to the text although a display was there";
  EXPECT_TRUE(HasTextPicture(asText.output)) << "--no-window drew no text picture";
}

// Returns the braille text with each braille character put as the ASCII
// character of its cell: how a picture prints where the locale has no UTF-8.
std::string BrailleAsAscii(const std::string& text) {
  std::string ascii;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto next = static_cast<unsigned char>(at + 1 < text.size() ? text[at + 1] : 0);
    if (lead != 0xE2 || next < 0xA0 || next > 0xA3 || at + 2 >= text.size()) {
      ascii += text[at];
      continue;
    }
    // U+2800 + dots is E2, A0 + (dots >> 6), 80 + (dots & 3F).
    const unsigned dots = ((next - 0xA0u) << 6) | (static_cast<unsigned char>(text[at + 2]) - 0x80u);
    const int count = std::popcount(dots);
    ascii += count == 0 ? ' ' : count <= 2 ? '.' : count <= 4 ? ':' : '#';
    at += 2;
  }
  return ascii;
}

struct PictureFormCase {
  std::string name;
  std::vector<std::string> environment;  // changes after LC_ALL, LC_CTYPE and LANG are unset
  std::vector<std::string> arguments;
  bool ascii;
};

void PrintTo(const PictureFormCase& c, std::ostream* os) { *os << c.name; }

class ProgramPictureForm : public testing::TestWithParam<PictureFormCase> {};

TEST_P(ProgramPictureForm, DrawsTheSameCellsInBrailleOrAscii) {
  const PictureFormCase& c = GetParam();
  for (const SeededProgram& seeded : {SEEDED_PROGRAMS[0], SEEDED_PROGRAMS[2], SeededProgram{BACKTOUR, "0\n0\n\n\n-1\n"}}) {
    SCOPED_TRACE(seeded.program.name);
    ProgramCall call;
    call.path = seeded.program.path;
    call.input = seeded.session;
    call.environment = {"LC_ALL", "LC_CTYPE", "LANG", "LANG=C.UTF-8"};
    call.arguments = {"--seed", "5"};
    if (seeded.program.name == "backtour") call.arguments.clear();
    const CallResult braille = CallProgram(call);
    ASSERT_EQ(braille.exitCode, 0) << braille.errors;
    ASSERT_TRUE(HasTextPicture(braille.output)) << "no braille picture to compare with";
    call.environment = {"LC_ALL", "LC_CTYPE", "LANG"};
    call.environment.insert(call.environment.end(), c.environment.begin(), c.environment.end());
    call.arguments.insert(call.arguments.end(), c.arguments.begin(), c.arguments.end());
    const CallResult result = CallProgram(call);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, c.ascii ? BrailleAsAscii(braille.output) : braille.output);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramPictureForm,
    testing::Values(PictureFormCase{"lang_c", {"LANG=C"}, {}, true},
                    PictureFormCase{"lc_all_before_lang", {"LANG=C.UTF-8", "LC_ALL=POSIX"}, {}, true},
                    PictureFormCase{"lc_ctype_latin1", {"LANG=en_US.UTF-8", "LC_CTYPE=de_DE.ISO-8859-1"}, {}, true},
                    PictureFormCase{"lc_ctype_utf8_before_lang_c", {"LANG=C", "LC_CTYPE=en_GB.UTF-8"}, {}, false},
                    PictureFormCase{"no_locale_set", {}, {}, false},
                    PictureFormCase{"ascii_forced", {"LANG=C.UTF-8"}, {"--picture=ascii"}, true},
                    PictureFormCase{"braille_forced", {"LANG=C"}, {"--picture", "braille"}, false}),
    [](const testing::TestParamInfo<PictureFormCase>& caseInfo) { return caseInfo.param.name; });

// Returns the plain transcript with each answer and its line end put after
// its question, as a terminal shows what is typed. An empty answer that opens
// a picture adds nothing: the picture starts on a line of its own anyway.
std::string WithAnswers(std::string plain, const std::vector<std::pair<std::string, std::string>>& steps) {
  std::size_t at = 0;
  for (const auto& [question, answer] : steps) {
    at = plain.find(question, at);
    if (at == std::string::npos) return "(no question " + question + ")";
    at += question.size();
    plain.insert(at, answer + "\r\n");
    at += answer.size() + 2;
  }
  return plain;
}

TEST(ProgramEcho, WritesEachAnswerAfterItsQuestion) {
  struct EchoSession {
    SeededProgram seeded;
    std::vector<std::pair<std::string, std::string>> steps;  // the questions whose answers show
  };
  const std::vector<EchoSession> sessions = {
      {SEEDED_PROGRAMS[0], {{"(should be < 1) ", "0.3"}, {"(0 to exit) ", "200"}, {"(0 to exit) ", "0"}}},
      {SEEDED_PROGRAMS[2],
       {{" Number of rows ", "6"}, {"(should be even) ", "8"}, {"(small integer) ", "0"}, {"(y/n)", "y"},
        {" Number of rows ", "6"}, {"(should be even) ", "8"}, {"(small integer) ", "0"}, {"(y/n)", "n"}}},
  };
  for (const EchoSession& session : sessions) {
    SCOPED_TRACE(session.seeded.program.name);
    const CallResult plain = Call(session.seeded.program, {"--seed", "3"}, session.seeded.session);
    const CallResult echoed = Call(session.seeded.program, {"--seed", "3", "--echo"}, session.seeded.session);
    ASSERT_EQ(plain.exitCode, 0) << plain.errors;
    ASSERT_EQ(echoed.exitCode, 0) << echoed.errors;
    EXPECT_EQ(echoed.output, WithAnswers(plain.output, session.steps));
  }
  // The start of the sampler's transcript, as at the keyboard.
  const CallResult echoed = Call(PATHWALK, {"--seed", "3", "--echo"}, SAMPLER_SESSION);
  const std::string start = BIAS + "0.3\r\n No. of additional trials to find larger X before I give up (0 to exit) 200\r\n"
                                   "Recordbreaking X-values:\r\n\f\a1-th max\r\n";
  EXPECT_EQ(echoed.output.substr(0, start.size()), start);
}

}  // namespace
