#include "CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <thread>
#include <sstream>

#include "StandardOutput.h"

namespace platform {
namespace {

// The width of the help's option column: the longest option with its value
// ("--seed N") and room to spare, so the descriptions start in column 18.
constexpr std::size_t OPTION_COLUMN_WIDTH = 18;

// Returns the innermost subcommand named on the command line, or the app itself.
const CLI::App& InnermostParsed(const CLI::App& app) {
  for (const CLI::App* sub : app.get_subcommands()) {
    if (sub->parsed()) return InnermostParsed(*sub);
  }
  return app;
}

// Returns the name to show for an app: the program's, then the subcommands' names.
std::string DisplayName(const CLI::App& app) {
  const CLI::App* parent = app.get_parent();
  if (parent == nullptr) return app.get_name();
  return DisplayName(*parent) + " " + app.get_name();
}

// Returns the text with its line ends taken off.
std::string WithoutTrailingLineEnds(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The widest a description may be: the help's lines end before column 80.
constexpr std::size_t DESCRIPTION_WIDTH = 79 - OPTION_COLUMN_WIDTH;

// Returns the text with its words wrapped into lines of at most width characters.
std::string Wrapped(const std::string& text, std::size_t width) {
  std::string wrapped;
  std::size_t lineLength = 0;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (lineLength != 0 && lineLength + 1 + word.size() > width) {
      wrapped += '\n';
      lineLength = 0;
    } else if (lineLength != 0) {
      wrapped += ' ';
      ++lineLength;
    }
    wrapped += word;
    lineLength += word.size();
  }
  return wrapped;
}

// Returns the names of the options, joined by ", ".
std::string OptionNames(const std::set<CLI::Option*>& options) {
  std::string names;
  for (const CLI::Option* option : options) names += (names.empty() ? "" : ", ") + option->get_name();
  return names;
}

// The help's layout: the option column holds an option's name and the name of its value only;
// whether it is required, and what it needs or excludes, are said in words after its
// description, and every description is wrapped to end before column 80.
class HelpFormatter final : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override {
    if (option->get_type_size() == 0 || option->get_type_name().empty()) return "";
    return " " + option->get_type_name() +
           (option->get_expected_max() == CLI::detail::expected_max_vector_size ? " ..." : "");
  }
  std::string make_option_desc(const CLI::Option* option) const override {
    std::vector<std::string> notes;
    if (option->get_required()) notes.push_back("required");
    if (!option->get_needs().empty()) notes.push_back("needs " + OptionNames(option->get_needs()));
    if (!option->get_excludes().empty()) notes.push_back("not with " + OptionNames(option->get_excludes()));
    std::string text = option->get_description();
    if (!notes.empty()) {
      text += " (";
      for (std::size_t i = 0; i < notes.size(); ++i) text += (i == 0 ? "" : "; ") + notes[i];
      text += ")";
    }
    return Wrapped(text, DESCRIPTION_WIDTH);
  }
};

// Returns a check that the text is a whole number from minimum to maximum, in
// decimal digits only (no sign, blank, base prefix or exponent).
CLI::Validator WholeNumberBetween(std::uint64_t minimum, std::uint64_t maximum) {
  return CLI::Validator(
      [minimum, maximum](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, problem] = std::from_chars(text.data(), end, value);
        const bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        if (digitsOnly && problem == std::errc() && stop == end && value >= minimum && value <= maximum) return {};
        return "'" + text + "' is not a whole number from " + std::to_string(minimum) + " to " +
               std::to_string(maximum);
      },
      "", "");
}

// Returns the first option taking at most one value (a flag among them) of
// the app or of the modes named that was given more than once, or null.
const CLI::Option* OptionGivenTwice(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_items_expected_max() <= 1 && option->count() > 1) return option;
  }
  for (const CLI::App* mode : app.get_subcommands()) {
    if (const CLI::Option* twice = OptionGivenTwice(*mode)) return twice;
  }
  return nullptr;
}

// The option whose values the library read last, by the check that every
// option taking values is given (see NoteOptionsRead): the library checks an
// option's values just before it converts them, so after a failed conversion
// it is the option whose values did not convert.
using LastRead = std::shared_ptr<const CLI::Option*>;

// Gives every option of the app and of its modes that takes values a check
// that notes it in last as the option read, and passes every value.
void NoteOptionsRead(CLI::App& app, const LastRead& last) {
  for (CLI::Option* option : app.get_options()) {
    if (option->get_items_expected_max() == 0) continue;
    option->check(CLI::Validator(
        [last, option](std::string&) {
          *last = option;
          return std::string();
        },
        "", ""));
  }
  for (CLI::App* mode : app.get_subcommands([](CLI::App*) { return true; })) NoteOptionsRead(*mode, last);
}

// Returns the app and the modes named on the command line, outermost first.
std::vector<const CLI::App*> ParsedLevels(const CLI::App& app) {
  std::vector<const CLI::App*> parsed{&app};
  for (const CLI::App* level = &app;;) {
    const CLI::App* next = nullptr;
    for (const CLI::App* sub : level->get_subcommands()) {
      if (sub->parsed()) next = sub;
    }
    if (next == nullptr) break;
    parsed.push_back(next);
    level = next;
  }
  return parsed;
}

// Returns the option taking values of the app or the modes named that the
// word names ("--name", "-n", "--name=..."), or null.
const CLI::Option* ValueOptionNamed(const CLI::App& app, const std::string& word) {
  const std::string name = word.substr(0, word.find('='));
  for (const CLI::App* level : ParsedLevels(app)) {
    for (const CLI::Option* option : level->get_options()) {
      if (option->get_items_expected_max() != 0 && option->check_name(name)) return option;
    }
  }
  return nullptr;
}

// Returns the flag ("--name" or "-n") that a word "--name=value" or "-n=value"
// of the command line gave a value to, when the flag belongs to the program or
// the mode named and was counted; "" when there is none. The words after "--"
// are not options.
std::string FlagGivenAValue(const CLI::App& app, int argc, char** argv) {
  const std::vector<const CLI::App*> parsed = ParsedLevels(app);
  for (int at = 1; at < argc; ++at) {
    const std::string word = argv[at];
    if (word == "--") break;
    const std::size_t equals = word.find('=');
    if (word.size() < 2 || word[0] != '-' || equals == std::string::npos) continue;
    const bool isLong = word[1] == '-';
    if (!isLong && equals != 2) continue;
    const std::string name = word.substr(isLong ? 2 : 1, equals - (isLong ? 2 : 1));
    for (const CLI::App* level : parsed) {
      for (const CLI::Option* option : level->get_options()) {
        if (option->get_items_expected_max() != 0 || option->count() == 0) continue;
        if (isLong ? option->check_lname(name) : option->check_sname(name)) return word.substr(0, equals);
      }
    }
  }
  return {};
}

// Returns the problem of a failed parse. Where the library's own words are
// its internals ("--seed: 1 required N missing"), the problem is found from
// what was parsed and typed, and said in words of our own; the other texts (a
// check's own words, a missing required option, an option that needs or
// excludes another) are the library's.
std::string ProblemText(const CLI::App& app, const CLI::Error& error, const CLI::Option* lastRead, int argc,
                        char** argv) {
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    if (const CLI::Option* twice = OptionGivenTwice(app)) return twice->get_name() + " may be given once";
    // An option takes the word after it as its value, whatever it is: one
    // is left without a value only as the command line's last word.
    if (argc > 1) {
      if (const CLI::Option* last = ValueOptionNamed(app, argv[argc - 1])) return last->get_name() + " needs a value";
    }
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr && lastRead != nullptr &&
      !lastRead->results().empty())
    return lastRead->get_name() + ": '" + lastRead->results().back() + "' is not a valid value";
  return error.what();
}

// Returns "<program>: <problem>" and the usage line, each with its line end.
std::string ProblemLines(const CLI::App& app, const std::string& problem) {
  return app.get_name() + ": " + problem + "\n" + UsageLine(app) + "\n";
}

// Returns the lines that name the stray words of a parse, in the order they
// were typed, and the usage line; "" when there are none.
std::string StrayWordLines(const CLI::App& app) {
  const std::vector<std::string> extras = app.remaining(true);
  if (extras.empty()) return {};
  std::string problem = std::string("the following ") + (extras.size() == 1 ? "word was" : "words were") + " not expected:";
  for (const std::string& word : extras) problem += " " + word;
  return ProblemLines(app, problem);
}

// Returns the lines that name a flag given a value on the command line, or "" when none was.
std::string FlagValueLines(const CLI::App& app, int argc, char** argv) {
  const std::string flag = FlagGivenAValue(app, argc, argv);
  return flag.empty() ? std::string() : ProblemLines(app, flag + " takes no value");
}

// Returns the lines that say why the parse failed. A flag given a value and
// stray words are named first, even where a required option is missing too:
// "--bogus" is then the problem the user wants to hear of.
std::string FailureLines(const CLI::App& app, const CLI::Error& error, const CLI::Option* lastRead, int argc,
                         char** argv) {
  if (std::string lines = FlagValueLines(app, argc, argv); !lines.empty()) return lines;
  if (std::string lines = StrayWordLines(app); !lines.empty()) return lines;
  return ProblemLines(app, ProblemText(app, error, lastRead, argc, argv));
}

}  // namespace

void DescribeProgram(CLI::App& app, const std::string& name, const std::string& description,
                     const std::string& footer) {
  app.name(name);
  SetProgramName(name);
  // A blank line between the description and the usage line.
  app.description(description + "\n");
  app.footer(footer);
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.set_version_flag("--version", name + " " + GRIDPATHS_VERSION, "Print the name and version and exit");
  app.formatter(std::make_shared<HelpFormatter>());
  app.get_formatter()->column_width(OPTION_COLUMN_WIDTH);
  // One mode at a time: a second mode's name after the first is a stray word.
  app.require_subcommand(0, 1);
}

void AddNoWindowOption(CLI::App& app, ConsoleOptions& options) {
  app.add_flag_callback(
      "--no-window", [&options] { options.allowWindow = false; },
      "Never open the desktop window; draw on the terminal or as text");
}

void AddDialogueOptions(CLI::App& app, ConsoleOptions& options) {
  options.programName = app.get_name();
  app.add_option_function<std::string>(
         "--picture",
         [&options](const std::string& form) { options.picture = form == "ascii" ? CellForm::Ascii : CellForm::Braille; },
         "Draw the picture in braille or ascii (default: by the locale)")
      ->type_name("FORM")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            if (text == "braille" || text == "ascii") return {};
            return "'" + text + "' is not braille or ascii";
          },
          "", ""));
  app.add_flag_callback(
      "--echo", [&options] { options.echoAnswers = true; },
      "Write each answer read from a pipe or file after its question");
}

void AddSeedOptions(CLI::App& app, SeedOptions& options, std::uint64_t maximum, const std::string& seedHelp) {
  app.add_option_function<std::uint64_t>(
         "--seed", [&options](const std::uint64_t& seed) { options.seed = seed; }, seedHelp)
      ->type_name("N")
      ->check(WholeNumberBetween(0, maximum));
  app.add_flag("--show-seed", options.show, "Write \"seed N\" to standard error first");
}

void AddJobsOption(CLI::App& mode, int& jobs) {
  jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, static_cast<unsigned>(MAX_JOBS)));
  mode.add_option("--jobs", jobs, "Threads, 1 to " + std::to_string(MAX_JOBS) + " (default: the number of cores)")
      ->type_name("J")
      ->check(WholeNumberBetween(1, MAX_JOBS));
}

std::uint64_t ChooseSeed(const SeedOptions& options, const std::function<std::uint64_t()>& clockDraw) {
  const std::uint64_t seed = options.seed ? *options.seed : clockDraw();
  if (options.show) {
    std::fprintf(stderr, "seed %llu\n", static_cast<unsigned long long>(seed));
    std::fflush(stderr);
  }
  return seed;
}

std::string UsageLine(const CLI::App& app) {
  const CLI::App& shown = InnermostParsed(app);
  const auto formatter = std::dynamic_pointer_cast<CLI::Formatter>(shown.get_formatter());
  if (!formatter) return "Usage: " + DisplayName(shown) + " [OPTIONS]";
  return WithoutTrailingLineEnds(formatter->make_usage(&shown, DisplayName(shown)));
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv, std::ostream& out, std::ostream& err) {
  const LastRead lastRead = std::make_shared<const CLI::Option*>(nullptr);
  NoteOptionsRead(app, lastRead);
  // The library words a failed parse through this hook when it is handed the error.
  app.failure_message([lastRead, argc, argv](const CLI::App* failed, const CLI::Error& error) {
    return FailureLines(*failed, error, *lastRead, argc, argv);
  });
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success&) {
    // --help and --version stop the parse where they stand: a value given
    // to them, or a stray word typed before them, still ends the program
    // with the usage error. "-h=x" leaves the stray word "-=x", so the flag
    // is named first.
    if (std::string lines = FlagValueLines(app, argc, argv); !lines.empty()) {
      err << lines;
      return EXIT_BAD_USAGE;
    }
    if (std::string lines = StrayWordLines(app); !lines.empty()) {
      err << lines;
      return EXIT_BAD_USAGE;
    }
    try {
      throw;
    } catch (const CLI::CallForHelp&) {
      // A mode's help names the program before the mode, as its usage line does.
      const CLI::App& shown = InnermostParsed(app);
      out << shown.help(shown.get_parent() != nullptr ? DisplayName(*shown.get_parent()) : "");
    } catch (const CLI::CallForAllHelp&) {
      out << app.help("", CLI::AppFormatMode::All);
    } catch (const CLI::CallForVersion& version) {
      out << version.what() << '\n';
    } catch (const CLI::Success&) {
    }
    return 0;
  } catch (const CLI::ParseError& error) {
    // Every bad command line ends with the same status, whatever the library's own code for it.
    (void)app.exit(error, out, err);
    return EXIT_BAD_USAGE;
  }
  // Parsed, but a flag was given a value (which the library takes as a
  // setting of the flag) or an option was given twice.
  if (std::string lines = FlagValueLines(app, argc, argv); !lines.empty()) {
    err << lines;
    return EXIT_BAD_USAGE;
  }
  if (const CLI::Option* twice = OptionGivenTwice(app)) {
    err << ProblemLines(app, twice->get_name() + " may be given once");
    return EXIT_BAD_USAGE;
  }
  // The program's own options belong to its dialogue; a mode has its own.
  if (const std::vector<CLI::App*> modes = app.get_subcommands(); !modes.empty()) {
    for (const CLI::Option* option : app.get_options()) {
      if (option->count() == 0) continue;
      err << ProblemLines(app, option->get_name() + " is an option of the dialogue, not of " + modes.front()->get_name());
      return EXIT_BAD_USAGE;
    }
  }
  return std::nullopt;
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  // The texts are gathered first, so that a failed write is seen in one place.
  std::ostringstream out, err;
  const std::optional<int> status = ParseCommandLine(app, argc, argv, out, err);
  const std::string errText = err.str();
  if (!errText.empty()) std::fputs(errText.c_str(), stderr);
  const std::string outText = out.str();
  if (!outText.empty()) {
    if (const int written = WriteStandardOutput(outText); written != 0) return written;
  }
  return status;
}

std::optional<int> RunChosenMode(const std::vector<ModeCommand>& modes) {
  for (const ModeCommand& mode : modes) {
    if (!mode.command->parsed()) continue;
    // A file the mode opens must not become its standard output or error.
    ClaimClosedStandardStreams();
    return mode.run();
  }
  return std::nullopt;
}

}  // namespace platform
