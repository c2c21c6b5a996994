#include "CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <regex>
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

// Returns the first flag of the app or of the modes named that was given more than once, or null.
const CLI::Option* FlagGivenTwice(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_items_expected_max() == 0 && option->count() > 1) return option;
  }
  for (const CLI::App* mode : app.get_subcommands()) {
    if (const CLI::Option* twice = FlagGivenTwice(*mode)) return twice;
  }
  return nullptr;
}

// Makes every flag of the app and of its modes refuse a value: "--json=0"
// would otherwise turn the flag off and "--no-window=7" pass unseen. The
// library then refuses every value but "true" (and the empty one), which it
// takes as the bare flag; FlagGivenAValue finds those.
void RefuseFlagValues(CLI::App& app) {
  for (CLI::Option* option : app.get_options()) {
    if (option->get_items_expected_max() == 0) option->disable_flag_override();
  }
  for (CLI::App* mode : app.get_subcommands([](CLI::App*) { return true; })) RefuseFlagValues(*mode);
}

// Returns the flag ("--name" or "-n") that a word "--name=value" or "-n=value"
// of the command line gave a value to, when the flag belongs to the program or
// the mode named and was counted; "" when there is none. The words after "--"
// are not options.
std::string FlagGivenAValue(const CLI::App& app, int argc, char** argv) {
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

// Returns the problem of a failed parse in words of our own where the
// library's own are its internals ("--seed: 1 required N missing"); the other
// texts (a check's own words, a missing required option, an option that needs
// or excludes another) are kept as they are.
std::string ProblemText(const CLI::ParseError& error) {
  const std::string text = error.what();
  std::smatch match;
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    static const std::regex missing(R"(^(\S+): [0-9]+ required \S* ?missing$)");
    static const std::regex again(R"(^(\S+): At Most 1 required but received [0-9]+$)");
    static const std::regex flagValue(R"(^(\S+) was given a disallowed flag override$)");
    if (std::regex_match(text, match, missing)) return match[1].str() + " needs a value";
    if (std::regex_match(text, match, again)) return match[1].str() + " may be given once";
    // The library names the flag as typed, without its dashes.
    if (std::regex_match(text, match, flagValue)) return "--" + match[1].str() + " takes no value";
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
    static const std::regex unread(R"(^Could not convert: (\S+) = (.*)$)");
    static const std::regex notAllowed(R"(^The value (.*) is not an allowed value for (\S+)$)");
    static const std::regex flagInputs(R"(^(\S+): (too many inputs for a flag|Should be true/false or a number)$)");
    if (std::regex_match(text, match, unread)) return match[1].str() + ": '" + match[2].str() + "' is not a valid value";
    if (std::regex_match(text, match, notAllowed))
      return match[2].str() + ": '" + match[1].str() + "' is not a valid value";
    if (std::regex_match(text, match, flagInputs)) return match[1].str() + " takes no value";
  }
  return text;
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

// Writes the stray words of a failed parse, in the order they were typed, and the usage line.
void WriteStrayWords(const CLI::App& app, const std::vector<std::string>& extras, std::ostream& err) {
  err << app.get_name() << ": the following " << (extras.size() == 1 ? "word was" : "words were") << " not expected:";
  for (const std::string& word : extras) err << ' ' << word;
  err << '\n' << UsageLine(app) << '\n';
}

// Writes "<program>: <problem>" and the usage line.
void WriteProblem(const CLI::App& app, const std::string& problem, std::ostream& err) {
  err << app.get_name() << ": " << problem << '\n' << UsageLine(app) << '\n';
}

// Writes "<program>: <flag> takes no value" and the usage line, and returns
// true, when a flag on the command line was given a value.
bool WroteFlagGivenAValue(const CLI::App& app, int argc, char** argv, std::ostream& err) {
  const std::string flag = FlagGivenAValue(app, argc, argv);
  if (flag.empty()) return false;
  WriteProblem(app, flag + " takes no value", err);
  return true;
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv, std::ostream& out, std::ostream& err) {
  RefuseFlagValues(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success&) {
    // --help and --version stop the parse where they stand: a value given
    // to them, or a stray word typed before them, still ends the program
    // with the usage error. "-h=x" leaves the stray word "-=x", so the flag
    // is named first.
    if (WroteFlagGivenAValue(app, argc, argv, err)) return EXIT_BAD_USAGE;
    if (const std::vector<std::string> extras = app.remaining(true); !extras.empty()) {
      WriteStrayWords(app, extras, err);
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
    // A flag given a value and stray words are named first, even where a
    // required option is missing too: "--bogus" is then the problem the user
    // wants to hear of.
    if (WroteFlagGivenAValue(app, argc, argv, err)) return EXIT_BAD_USAGE;
    if (const std::vector<std::string> extras = app.remaining(true); !extras.empty()) {
      WriteStrayWords(app, extras, err);
      return EXIT_BAD_USAGE;
    }
    WriteProblem(app, ProblemText(error), err);
    return EXIT_BAD_USAGE;
  }
  if (WroteFlagGivenAValue(app, argc, argv, err)) return EXIT_BAD_USAGE;
  if (const CLI::Option* twice = FlagGivenTwice(app)) {
    WriteProblem(app, twice->get_name() + " may be given once", err);
    return EXIT_BAD_USAGE;
  }
  // The program's own options belong to its dialogue; a mode has its own.
  if (const std::vector<CLI::App*> modes = app.get_subcommands(); !modes.empty()) {
    for (const CLI::Option* option : app.get_options()) {
      if (option->count() == 0) continue;
      WriteProblem(app, option->get_name() + " is an option of the dialogue, not of " + modes.front()->get_name(),
                   err);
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
