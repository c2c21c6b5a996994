#pragma once
// The programs' command line, parsed with CLI11. Every program builds one
// CLI::App: its name and two-line description, --help/-h, --version, the
// options that apply to it, a footer with its questions, how it ends and its
// exit codes, and the modes beside the dialogue as subcommands. Parsing ends
// in one of three ways: the help or the version text on standard output
// (exit 0), one line naming the problem and the usage line on standard error
// (exit 2), or nothing at all, and the program goes on.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TextOutput.h"

namespace platform {

// The exit status of bad options or arguments.
inline constexpr int EXIT_BAD_USAGE = 2;
// The exit status of a write error other than a closed reader.
inline constexpr int EXIT_WRITE_ERROR = DescriptorOutput::WRITE_ERROR_EXIT;

// The exit statuses, as every program's help lists them.
inline constexpr const char* EXIT_STATUS_HELP =
    "Exit status: 0 done, 1 graphics error, 2 bad options, 74 write error,\n"
    "106 malformed answer, 200 division by zero, 205 real overflow, 207 invalid\n"
    "floating-point operation, 128+N ended by signal N (130 for Ctrl-C).";

// A mode of a program beside its dialogue, as every mode's folder returns
// it: its subcommand and what runs it once parsed (returning the exit status).
struct ModeCommand {
  CLI::App* command;
  std::function<int()> run;
};

// Sets the program's name, description, --version flag (name and the project's
// version) and help footer, and keeps the help within 80 columns.
void DescribeProgram(CLI::App& app, const std::string& name, const std::string& description,
                     const std::string& footer);

// Adds --no-window: the graphics screen then never opens the desktop window.
void AddNoWindowOption(CLI::App& app, ConsoleOptions& options);

// Adds the options of the dialogue: --picture braille|ascii (how the terminal
// and text pictures print; by default as the locale's character set can) and
// --echo (answers read from input that is not a terminal are written after
// their questions). Notes the program's name for the window's title.
void AddDialogueOptions(CLI::App& app, ConsoleOptions& options);

// The seed options of a program with random choices.
struct SeedOptions {
  std::optional<std::uint64_t> seed;  // --seed N, when given
  bool show = false;                  // --show-seed
};

// Adds --seed N (0 to maximum) and --show-seed.
void AddSeedOptions(CLI::App& app, SeedOptions& options, std::uint64_t maximum, const std::string& seedHelp);

// The most threads a mode runs.
inline constexpr int MAX_JOBS = 4096;

// Adds --jobs J to a mode: a whole number from 1 to MAX_JOBS in decimal digits only, by
// default the number of cores (at most MAX_JOBS), which jobs is set to now.
void AddJobsOption(CLI::App& mode, int& jobs);

// Returns the seed to use: the one given, else clockDraw(); writes "seed N" to
// standard error first when --show-seed was given.
std::uint64_t ChooseSeed(const SeedOptions& options, const std::function<std::uint64_t()>& clockDraw);

// Returns the usage line of the innermost subcommand named on the command line
// (the program's own when none was), without its line end.
std::string UsageLine(const CLI::App& app);

// Parses the arguments. Returns 0 after writing the help or version text to
// out, EXIT_BAD_USAGE after writing "<program>: <problem>" and the usage line to
// err, and std::nullopt when the program should go on. Every flag of the app
// and its modes refuses a value ("--json=0": "--json takes no value"); an
// option without its value "needs a value", one given twice "may be given once",
// one whose value does not convert "'<value>' is not a valid value". These
// problems are found from what the library parsed (the options' counts and
// values, the words typed), never from the library's own messages, and a
// failed parse is worded through the library's failure-message hook.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv, std::ostream& out, std::ostream& err);

// As above on standard output and standard error; a help or version text that
// cannot be written gives EXIT_WRITE_ERROR with "write error: <reason>" on standard error.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv);

// Returns the exit status of the mode whose subcommand was named, or
// std::nullopt when none was (the dialogue then runs).
std::optional<int> RunChosenMode(const std::vector<ModeCommand>& modes);

// Returns a CLI11 check that passes the text when parse accepts it, else fails with its problem.
template <class Parse>
CLI::Validator FormCheck(Parse parse) {
  return CLI::Validator(
      [parse](std::string& text) {
        std::string problem;
        return parse(text, problem) ? std::string() : problem;
      },
      "");
}

}  // namespace platform
