// The command-line parsing that every program shares, on a small program with
// the seed, window and dialogue options and one mode: what each argument list gives
// back, what it writes to either stream, and which mode runs.

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A program with every shared option and the mode "count" (with --limit N),
// parsed from an argument list.
struct DemoProgram {
  // The options added in the constructor write straight into the fields below, and count's
  // callback keeps this, so a DemoProgram must stay where it was built until its parsing is done.
  CLI::App app;
  platform::SeedOptions seedOptions;
  platform::ConsoleOptions consoleOptions;
  // Owned by app. The pointer is kept so that a test can pair the mode with an action for
  // RunChosenMode.
  CLI::App* count = nullptr;
  // Stays 0 when --limit is not given, which the test of the modes relies on.
  int limit = 0;
  int from = 0;
  // Handed to ParseCommandLine in place of the standard streams, so that a test can compare all
  // that was written to each.
  std::ostringstream out, err;

  DemoProgram() {
    platform::DescribeProgram(app, "demo", "Does what demos do.", "Exit status: 0 done.");
    // 99 is the largest seed taken: the cases below refuse 100, and KeepTheValuesGiven accepts 99
    // itself.
    platform::AddSeedOptions(app, seedOptions, 99, "Seed with N");
    platform::AddNoWindowOption(app, consoleOptions);
    platform::AddDialogueOptions(app, consoleOptions);
    count = app.add_subcommand("count", "Counts");
    // The required option lets the cases see which of two faults is told: "list" alone lacks
    // --from, while "list --bogus" and "list --help=true" have a second fault that must be named
    // instead.
    app.add_subcommand("list", "Lists")->add_option("--from", from, "Where to start")->required();
    count->add_option("--limit", limit, "The limit");
    // A mode's own check, made while parsing, takes the one error path.
    count->callback([this] {
      // Zero passes, so count without --limit is accepted. With "--limit -1" the thrown error has
      // to come back from Parse as status 2, with "demo: --limit: must not be negative" and
      // count's usage line on err.
      if (limit < 0) throw CLI::ValidationError("--limit", "must not be negative");
    });
  }

  // Returns what ParseCommandLine returns for the arguments after the program name.
  std::optional<int> Parse(std::vector<std::string> arguments) {
    // The program name takes the place of argv[0], so the callers list only the arguments proper.
    // It goes in before any pointer is taken, since an insertion may move the strings.
    arguments.insert(arguments.begin(), "demo");
    // These pointers lead into the strings of arguments, which is a copy of the caller's list; the
    // vector must not change until ParseCommandLine has returned.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return platform::ParseCommandLine(app, static_cast<int>(argv.size()), argv.data(), out, err);
  }
};

// One argument list and all that it must lead to.
struct ParseCase {
  // Also becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores only.
  std::string name;
  std::vector<std::string> arguments;
  // Empty when parsing succeeded and the program is to go on, 0 after a help or version text, 2
  // for arguments that are refused.
  std::optional<int> status;
  std::string errors;        // all of standard error
  std::string outputStart;   // the start of standard output ("" with errors: nothing at all)
};

// Shows a case by its name in the test's messages.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class CommandLineParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, ReturnsItsStatusAndWritesOnlyWhatItShould) {
  const ParseCase& c = GetParam();
  // Each case gets a program of its own, because a parse leaves its values and its text behind.
  DemoProgram program;
  EXPECT_EQ(program.Parse(c.arguments), c.status);
  EXPECT_EQ(program.err.str(), c.errors);
  const std::string output = program.out.str();
  // Help texts go on after the part given here, so only their start is compared. An output shorter
  // than the expected start makes substr return what there is, and the comparison then fails as it
  // should.
  if (c.outputStart.empty())
    EXPECT_EQ(output, "");
  else
    EXPECT_EQ(output.substr(0, c.outputStart.size()), c.outputStart);
}

// Expected after a fault outside any mode. Once count or list has been named, the cases expect
// that mode's own usage line instead.
const std::string USAGE = "Usage: demo [OPTIONS] [SUBCOMMAND]\n";

// Every refused list expects status 2, one line starting with "demo: ", one usage line and an
// empty standard output. Where a list holds two faults or requests, the expected text fixes which
// one wins: a stray word is told before a missing required option ("list --bogus") and also keeps
// a later --help or --version from being answered ("--bogus --version").
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineParse,
    testing::Values(
        ParseCase{"none", {}, std::nullopt, "", ""},
        ParseCase{"help", {"--help"}, 0, "", "Does what demos do.\n\n" + USAGE},
        ParseCase{"short_help", {"-h"}, 0, "", "Does what demos do.\n\n" + USAGE},
        ParseCase{"mode_help", {"count", "--help"}, 0, "", "Counts\nUsage: demo count [OPTIONS]\n"},
        ParseCase{"version", {"--version"}, 0, "", std::string("demo ") + GRIDPATHS_VERSION + "\n"},
        ParseCase{"unknown_option", {"--bogus"}, 2, "demo: the following word was not expected: --bogus\n" + USAGE, ""},
        ParseCase{"extra_word", {"word"}, 2, "demo: the following word was not expected: word\n" + USAGE, ""},
        ParseCase{"missing_value", {"--seed"}, 2, "demo: --seed needs a value\n" + USAGE, ""},
        ParseCase{"mode_missing_value", {"count", "--limit"}, 2,
                  "demo: --limit needs a value\nUsage: demo count [OPTIONS]\n", ""},
        ParseCase{"value_given_twice", {"--seed", "1", "--seed=2"}, 2, "demo: --seed may be given once\n" + USAGE, ""},
        ParseCase{"value_not_read", {"count", "--limit", "many"}, 2,
                  "demo: --limit: 'many' is not a valid value\nUsage: demo count [OPTIONS]\n", ""},
        // The option named is the one whose value did not convert, not one read before it.
        ParseCase{"value_not_read_after_another_option", {"--seed", "5", "count", "--limit", "many"}, 2,
                  "demo: --limit: 'many' is not a valid value\nUsage: demo count [OPTIONS]\n", ""},
        ParseCase{"missing_value_after_equals", {"--seed="}, 2, "demo: --seed needs a value\n" + USAGE, ""},
        ParseCase{"mode_value_given_twice", {"count", "--limit=1", "--limit", "2"}, 2,
                  "demo: --limit may be given once\nUsage: demo count [OPTIONS]\n", ""},
        // An option takes the next word as its value, also one that looks like an option.
        ParseCase{"value_that_looks_like_an_option", {"--seed", "--echo"}, 2,
                  "demo: --seed: '--echo' is not a whole number from 0 to 99\n" + USAGE, ""},
        // A flag given a value, whatever the value, and whichever flag.
        ParseCase{"flag_given_a_number", {"--no-window=7"}, 2, "demo: --no-window takes no value\n" + USAGE, ""},
        ParseCase{"flag_given_false", {"--show-seed=false"}, 2, "demo: --show-seed takes no value\n" + USAGE, ""},
        ParseCase{"flag_given_true", {"--echo=true"}, 2, "demo: --echo takes no value\n" + USAGE, ""},
        ParseCase{"flag_given_nothing", {"--echo="}, 2, "demo: --echo takes no value\n" + USAGE, ""},
        ParseCase{"help_given_a_value", {"--help=x"}, 2, "demo: --help takes no value\n" + USAGE, ""},
        ParseCase{"short_help_given_a_value", {"-h=x"}, 2, "demo: -h takes no value\n" + USAGE, ""},
        ParseCase{"version_given_true", {"--version=true"}, 2, "demo: --version takes no value\n" + USAGE, ""},
        ParseCase{"modes_help_given_a_value", {"count", "--help=1"}, 2,
                  "demo: --help takes no value\nUsage: demo count [OPTIONS]\n", ""},
        ParseCase{"flag_given_a_value_before_a_missing_option", {"list", "--help=true"}, 2,
                  "demo: --help takes no value\nUsage: demo list [OPTIONS]\n", ""},
        ParseCase{"seed_too_large", {"--seed", "100"}, 2,
                  "demo: --seed: '100' is not a whole number from 0 to 99\n" + USAGE, ""},
        ParseCase{"seed_negative", {"--seed=-1"}, 2, "demo: --seed: '-1' is not a whole number from 0 to 99\n" + USAGE, ""},
        ParseCase{"seed_signed", {"--seed", "+5"}, 2, "demo: --seed: '+5' is not a whole number from 0 to 99\n" + USAGE, ""},
        ParseCase{"seed_hexadecimal", {"--seed", "0x1"}, 2,
                  "demo: --seed: '0x1' is not a whole number from 0 to 99\n" + USAGE, ""},
        ParseCase{"picture_form_unknown", {"--picture", "Braille"}, 2,
                  "demo: --picture: 'Braille' is not braille or ascii\n" + USAGE, ""},
        ParseCase{"mode_unknown_option", {"count", "--bogus"}, 2,
                  "demo: the following word was not expected: --bogus\nUsage: demo count [OPTIONS]\n", ""},
        ParseCase{"stray_words_in_order", {"count", "a", "--b", "c"}, 2,
                  "demo: the following words were not expected: a --b c\nUsage: demo count [OPTIONS]\n", ""},
        ParseCase{"stray_word_before_a_missing_option", {"list", "--bogus"}, 2,
                  "demo: the following word was not expected: --bogus\nUsage: demo list [OPTIONS]\n", ""},
        ParseCase{"missing_option", {"list"}, 2, "demo: --from is required\nUsage: demo list [OPTIONS]\n", ""},
        ParseCase{"stray_word_before_the_version", {"--bogus", "--version"}, 2,
                  "demo: the following word was not expected: --bogus\n" + USAGE, ""},
        ParseCase{"stray_word_before_a_modes_help", {"count", "x", "--help"}, 2,
                  "demo: the following word was not expected: x\nUsage: demo count [OPTIONS]\n", ""},
        ParseCase{"second_mode", {"count", "list"}, 2,
                  "demo: the following word was not expected: list\nUsage: demo count [OPTIONS]\n", ""},
        ParseCase{"program_option_with_mode", {"--seed", "5", "count"}, 2,
                  "demo: --seed is an option of the dialogue, not of count\nUsage: demo count [OPTIONS]\n", ""},
        ParseCase{"mode_check_fails", {"count", "--limit", "-1"}, 2,
                  "demo: --limit: must not be negative\nUsage: demo count [OPTIONS]\n", ""}),
    [](const testing::TestParamInfo<ParseCase>& caseInfo) { return caseInfo.param.name; });

TEST(CommandLineOptions, KeepTheValuesGiven) {
  DemoProgram program;
  // An empty result means that parsing went through. The test stops here otherwise, as the values
  // checked below would mean nothing.
  ASSERT_EQ(program.Parse({"--seed", "99", "--show-seed", "--no-window", "--picture=ascii", "--echo"}), std::nullopt);
  EXPECT_EQ(program.seedOptions.seed, 99u);
  EXPECT_TRUE(program.seedOptions.show);
  EXPECT_FALSE(program.consoleOptions.allowWindow);
  EXPECT_EQ(program.consoleOptions.picture, platform::CellForm::Ascii);
  EXPECT_TRUE(program.consoleOptions.echoAnswers);
  EXPECT_EQ(program.consoleOptions.programName, "demo");

  // A fresh program, so that the ascii of the first parse cannot linger. It also gives the value
  // as a separate word, where the first used the equals sign.
  DemoProgram braille;
  ASSERT_EQ(braille.Parse({"--picture", "braille"}), std::nullopt);
  EXPECT_EQ(braille.consoleOptions.picture, platform::CellForm::Braille);

  // Without arguments the seed and the picture form stay empty rather than taking a default, so
  // later code can tell "not given" from a given value such as seed 0.
  DemoProgram plain;
  ASSERT_EQ(plain.Parse({}), std::nullopt);
  EXPECT_EQ(plain.seedOptions.seed, std::nullopt);
  EXPECT_FALSE(plain.seedOptions.show);
  EXPECT_TRUE(plain.consoleOptions.allowWindow);
  EXPECT_EQ(plain.consoleOptions.picture, std::nullopt);
  EXPECT_FALSE(plain.consoleOptions.echoAnswers);
}

TEST(CommandLineOptions, TheSeedGivenWinsOverTheClock) {
  // Counts the calls, to show that the clock is asked only when no seed was given.
  int clockDraws = 0;
  const auto clock = [&clockDraws] {
    ++clockDraws;
    return std::uint64_t{1234};
  };
  // Zero is the telling value: a check of the number instead of the optional would take it for
  // missing and return 1234.
  EXPECT_EQ(platform::ChooseSeed({std::uint64_t{0}, false}, clock), 0u);
  EXPECT_EQ(clockDraws, 0);
  EXPECT_EQ(platform::ChooseSeed({std::nullopt, false}, clock), 1234u);
  EXPECT_EQ(clockDraws, 1);
}

TEST(CommandLineModes, TheNamedModeRunsAndNoModeLeavesTheDialogue) {
  // Each round builds its own program: the first names count, the second gives no arguments.
  for (const bool named : {true, false}) {
    DemoProgram program;
    // Never named in either round. Its action returns 4 and count's returns 3, so running the
    // wrong one would show in the result.
    CLI::App* other = program.app.add_subcommand("other", "Another mode");
    const std::vector<platform::ModeCommand> modes{{program.count, [] { return 3; }}, {other, [] { return 4; }}};
    ASSERT_EQ(program.Parse(named ? std::vector<std::string>{"count", "--limit", "5"} : std::vector<std::string>{}),
              std::nullopt);
    // The result is the chosen action's own return value, 3 for count, and empty when no mode was
    // named, which leaves the dialogue to run.
    EXPECT_EQ(platform::RunChosenMode(modes), named ? std::optional<int>(3) : std::nullopt);
    // Shows that the mode's own option was read too: 5 when count was named, otherwise the initial
    // 0.
    EXPECT_EQ(program.limit, named ? 5 : 0);
  }
}

}  // namespace
