// Reading the grid and the memory size, and the count subcommand's parse.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "CountCommand.h"
#include "GridSize.h"
#include "MemorySize.h"

namespace exactcount {
namespace {

// Checks the readers of grid and memory texts against tables of inputs, first on their own and
// then through a command line. A grid text goes through both GridProblem and ParseGrid, which must
// agree: an empty problem comes with a grid, a problem with none. ParseProblem parses whole
// argument lists, so the last test shows that the same messages reach the user under the option's
// name.
TEST(GridSize, ReadsRowsAndColumns) {
  const std::vector<std::pair<std::string, GridSize>> table = {
      {"11x11", {11, 11}}, {"3X7", {3, 7}}, {"1x1", {1, 1}}, {"1x1024", {1, 1024}}, {"32x32", {32, 32}}, {"007x2", {7, 2}}};
  for (const auto& [text, grid] : table) {
    EXPECT_EQ(GridProblem(text), "") << text;
    EXPECT_EQ(ParseGrid(text), grid) << text;
  }
}

TEST(GridSize, NamesWhatIsWrong) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"0x5", "at least 1 row and 1 column, not 0x5"},
      {"5x0", "at least 1 row and 1 column, not 5x0"},
      {"33x33", "at most 1024 nodes, and 33x33 has 1089"},
      {"2x513", "at most 1024 nodes, and 2x513 has 1026"},
      {"99999x99999", "has 9999800001"},
      {"5x", "not \"5x\""},
      {"x5", "not \"x5\""},
      {"5", "not \"5\""},
      {"", "not \"\""},
      {"5x5x5", "not \"5x5x5\""},
      {"-1x5", "not \"-1x5\""},
      {"+3x3", "not \"+3x3\""},
      {"5 x 5", "not \"5 x 5\""},
      {"99999999999x1", "not \"99999999999x1\""},
  };
  // The expected text need only occur in the problem, so the table leaves out the rest of the
  // wording. 99999x99999 is told its node count, 9999800001, which does not fit in 32 bits, while
  // the eleven digits of 99999999999 are refused as to form.
  for (const auto& [text, problem] : table) {
    EXPECT_NE(GridProblem(text).find(problem), std::string::npos) << text << ": " << GridProblem(text);
    EXPECT_FALSE(ParseGrid(text)) << text;
  }
}

TEST(MemorySize, ReadsBytesAndBinaryUnits) {
  // 16777215T is the largest whole number of T that fits in 64 bits: 2^24 - 1 times 2^40 is 2^64 -
  // 2^40.
  const std::vector<std::pair<std::string, std::uint64_t>> table = {
      {"4G", std::uint64_t{4} << 30}, {"512m", std::uint64_t{512} << 20}, {"65536", 65536}, {"1k", 1024},
      {"2T", std::uint64_t{2} << 40}, {"1", 1}, {"16777215T", std::uint64_t{16777215} << 40}};
  for (const auto& [text, bytes] : table) EXPECT_EQ(ParseMemorySize(text), bytes) << text;
}

TEST(MemorySize, RefusesWhatIsNoSize) {
  // The last two are both 2^64, one past the largest 64-bit value: one reaches it through its
  // unit, 16777216 times 2^40, the other by its digits alone.
  for (const std::string text : {"0", "0G", "", "G", "4.5G", "-1", "4GB", "4 G", "1P", "16777216T", "18446744073709551616"})
    EXPECT_FALSE(ParseMemorySize(text)) << text;
}

TEST(MemorySize, NamesSizesInTheLargestExactUnit) {
  // 1536M is one and a half G, so it stays in M; 1000 is no multiple of 1024 and is given in
  // bytes.
  const std::vector<std::pair<std::uint64_t, std::string>> table = {
      {std::uint64_t{4} << 30, "4G"}, {std::uint64_t{1536} << 20, "1536M"}, {1024, "1K"}, {1000, "1000 bytes"},
      {1, "1 byte"},                  {std::uint64_t{3} << 40, "3T"}};
  for (const auto& [bytes, name] : table) EXPECT_EQ(MemorySizeName(bytes), name) << bytes;
}

// Returns the problem that parsing the count's arguments reports, or "" when they parse.
std::string ParseProblem(std::vector<std::string> arguments) {
  CLI::App program("test", "pathwalk");
  const platform::ModeCommand count = AddCountCommand(program, samplers::PATHWALK);
  arguments.insert(arguments.begin(), "pathwalk");
  std::vector<const char*> argv;
  // The pointers are taken only once the program name is in, since inserting it moves the strings
  // they point into.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  try {
    program.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    return error.what();
  }
  EXPECT_TRUE(count.command->parsed());
  return "";
}

TEST(CountCommand, RefusesBadValuesInTheParse) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{"count"}, ""},
      {{"count", "--grid", "3x4", "--json", "--max-memory", "512M"}, ""},
      {{"count", "--grid=2x9"}, ""},
      {{"count", "--grid", "0x5"}, "--grid: a grid has at least 1 row and 1 column, not 0x5"},
      {{"count", "--grid", "33x33"}, "--grid: at most 1024 nodes, and 33x33 has 1089"},
      {{"count", "--grid", "5x"}, "--grid: expected rows x columns like 11x11, not \"5x\""},
      {{"count", "--max-memory", "0"}, "--max-memory: expected a size like 4G, 512M or 65536, not \"0\""},
      {{"count", "--grid"}, "--grid"},
      {{"count", "--colour"}, "--colour"},
  };
  for (const auto& [arguments, problem] : table) {
    const std::string reported = ParseProblem(arguments);
    if (problem.empty())
      EXPECT_EQ(reported, "") << arguments.back();
    else
      EXPECT_NE(reported.find(problem), std::string::npos) << arguments.back() << ": " << reported;
  }
}

}  // namespace
}  // namespace exactcount
