// The count mode of the built pathwalk and deadwalk: argument lists against
// exit status and first lines of output.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "PathEnumeration.h"

namespace {

// Runs the built programs as child processes and compares their exit status and output with what
// is expected. RunProgram does the forking, the reading of both output streams and the time limit,
// and hands back a Finished for the tests to judge. The deadwalk counts of grids beyond 1x1 are
// checked against EnumerateDeadwalkPaths at run time, while pathwalk's are written out. The merge
// test also passes data between runs: the standard output of three shard runs is saved to files,
// which later runs read.
struct Finished {
  int status = -1;  // the exit status, or 128 + the signal that ended the program
  std::string out;
  std::string err;
};

// Returns the first line of the text, without its line feed.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Runs the program with the arguments and no input; kills it after 60 seconds.
Finished RunProgram(const std::string& path, const std::vector<std::string>& arguments) {
  int outPipe[2], errPipe[2];
  // The default Finished has status -1, which no exit status can be, so a failed pipe shows up in
  // the tests' status checks.
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(STDIN_FILENO);
    close(outPipe[0]);
    close(errPipe[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // Reached only when execv fails; _exit leaves without running the exit handlers or flushing
    // the stdio buffers copied from the test process, and the caller sees status 127.
    _exit(127);
  }
  // The parent must drop its own write ends, or the pipes would never report their end and the
  // loop below would run to the deadline.
  close(outPipe[1]);
  close(errPipe[1]);
  Finished finished;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Both streams are watched together, because a program that filled one pipe while the parent
  // waited on the other would block, and neither would go on.
  pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* texts[2] = {&finished.out, &finished.err};
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < deadline) {
    // Waking at least every 200 ms lets the loop check the deadline even when the program prints
    // nothing.
    if (poll(streams, 2, 200) <= 0) continue;
    for (int k = 0; k < 2; ++k) {
      // A closed stream has descriptor -1, which poll passes over. POLLHUP counts too, since the
      // end of a stream may come without POLLIN and has to be met by a read.
      if (streams[k].fd < 0 || !(streams[k].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t got = read(streams[k].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[k]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(streams[k].fd);
        streams[k].fd = -1;
        --open;
      }
    }
  }
  // A stream still open here means the deadline has passed. A program still running is killed, so
  // that waitpid returns, and gets status 128 + 9 = 137.
  if (open > 0) kill(pid, SIGKILL);
  for (const pollfd& stream : streams)
    if (stream.fd >= 0) close(stream.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return finished;
}

struct Case {
  std::string program;
  std::vector<std::string> arguments;
  int status;
  std::string firstOut;  // the first line on standard output
  std::string firstErr;  // the first line on standard error
};

TEST(CountProgram, AnswersEachArgumentListWithItsStatusAndFirstLines) {
  const std::string pathwalk = PATHWALK_PATH, deadwalk = DEADWALK_PATH;
  // Status 2 goes with arguments that are refused, 3 with a count that does not fit the memory
  // budget. The --json row without --grid shows that 11x11 is the default.
  const std::vector<Case> table = {
      {pathwalk, {"count", "--grid", "4x4"}, 0, "184", ""},
      {deadwalk, {"count", "--grid", "4x4"}, 0, std::to_string(exactcount::testing::EnumerateDeadwalkPaths(4, 4)), ""},
      {deadwalk, {"count", "--grid", "3x7"}, 0, std::to_string(exactcount::testing::EnumerateDeadwalkPaths(3, 7)), ""},
      {pathwalk, {"count", "--grid", "3x5"}, 0, "125", ""},
      {deadwalk, {"count", "--grid", "1x1"}, 0, "1", ""},
      {deadwalk, {"count", "--json"}, 0, R"({"program":"deadwalk","grid":"11x11","count":")", ""},
      {pathwalk, {"count", "--grid", "0x5"}, 2, "", "pathwalk: --grid: a grid has at least 1 row and 1 column, not 0x5"},
      {pathwalk, {"count", "--grid", "33x33"}, 2, "", "pathwalk: --grid: at most 1024 nodes, and 33x33 has 1089"},
      {deadwalk, {"count", "--grid", "5x"}, 2, "", "deadwalk: --grid: expected rows x columns like 11x11, not \"5x\""},
      {pathwalk, {"count", "--max-memory", "lots"}, 2, "",
       "pathwalk: --max-memory: expected a size like 4G, 512M or 65536, not \"lots\""},
      {pathwalk, {"count", "--max-memory", "1K"}, 3, "",
       "pathwalk: counting the paths of the 11x11 grid needs more than the memory budget of 1K (--max-memory sets it)"},
      {deadwalk, {"count", "--grid", "20x20", "--max-memory", "2M"}, 3, "",
       "deadwalk: counting the paths of the 20x20 grid needs more than the memory budget of 2M (--max-memory sets it)"},
      {pathwalk, {"count", "--json", "--grid", "13x1"}, 0, R"({"program":"pathwalk","grid":"13x1","count":"1",)", ""},
      {pathwalk, {"count", "--grid", "4x4", "--shard", "0/2"}, 0,
       R"({"format":"gridpaths count shard 1","program":"pathwalk","grid":"4x4","paths":"all","shard":0,"shards":2,)", ""},
      {deadwalk, {"count", "--grid", "4x4", "--shard", "1/3", "--jobs", "2"}, 0,
       R"({"format":"gridpaths count shard 1","program":"deadwalk","grid":"4x4","paths":"deadwalk-reachable","shard":1,)",
       ""},
      {pathwalk, {"count", "--shard", "2/2"}, 2, "",
       "pathwalk: --shard: must be K/N with 0 <= K < N (shards 0/4 to 3/4 make up a run), not '2/2'"},
      {pathwalk, {"count", "merge"}, 2, "", "pathwalk: files is required"},
      {pathwalk, {"count", "merge", "/nonexistent/shard.json"}, 2, "",
       "pathwalk: /nonexistent/shard.json: not a count shard file: cannot read: No such file or directory"},
      {pathwalk, {"count", "--help"}, 0, "Print the exact number of corner-to-corner paths of a grid",
       ""},
  };
  for (const Case& c : table) {
    std::string line = c.program.substr(c.program.rfind('/') + 1);
    for (const std::string& argument : c.arguments) line += " " + argument;
    const Finished finished = RunProgram(c.program, c.arguments);
    EXPECT_EQ(finished.status, c.status) << line;
    // An expected line that opens with a brace is only the beginning of a JSON line and is
    // compared as a prefix; other lines must match whole, so an empty one demands an empty first
    // line.
    if (!c.firstOut.empty() && c.firstOut.front() == '{')
      EXPECT_EQ(FirstLine(finished.out).substr(0, c.firstOut.size()), c.firstOut) << line;
    else
      EXPECT_EQ(FirstLine(finished.out), c.firstOut) << line;
    EXPECT_EQ(FirstLine(finished.err), c.firstErr) << line;
  }
}

TEST(CountProgram, BadCommandLinesEndWithTheUsageLine) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"count", "--grid", "0x5"}, {"count", "--colour"}, {"count", "4x4"}, {"counts"}}) {
    const Finished finished = RunProgram(PATHWALK_PATH, arguments);
    EXPECT_EQ(finished.status, 2) << arguments.back();
    EXPECT_EQ(finished.out, "") << arguments.back();
    EXPECT_EQ(finished.err.substr(0, 10), "pathwalk: ") << arguments.back();
    // The line feed before Usage makes sure that it starts a line of its own, after the problem.
    EXPECT_NE(finished.err.find("\nUsage: pathwalk "), std::string::npos) << arguments.back();
  }
}

TEST(CountProgram, ShardFilesMergeIntoTheCount) {
  char directory[] = "/tmp/count-shards-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  std::vector<std::string> files;
  for (int k = 0; k < 3; ++k) {
    const Finished shard = RunProgram(DEADWALK_PATH, {"count", "--grid", "5x6", "--shard", std::to_string(k) + "/3"});
    ASSERT_EQ(shard.status, 0) << shard.err;
    files.push_back(std::string(directory) + "/shard-" + std::to_string(k) + ".json");
    FILE* file = std::fopen(files.back().c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(shard.out.c_str(), file);
    std::fclose(file);
  }
  // The shards are given out of order, 2, 0, 1, so the merge has to go by what the files say of
  // themselves and not by their place in the list.
  std::vector<std::string> merge = {"count", "merge", files[2], files[0], files[1]};
  const Finished merged = RunProgram(DEADWALK_PATH, merge);
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(FirstLine(merged.out), std::to_string(exactcount::testing::EnumerateDeadwalkPaths(5, 6)));
  // Another program's shards, or one missing, are refused.
  const Finished other = RunProgram(PATHWALK_PATH, merge);
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(FirstLine(other.err), "pathwalk: count merge: shard 2 of 3 is a count of deadwalk, not of pathwalk");
  const Finished missing = RunProgram(DEADWALK_PATH, {"count", "merge", files[0], files[2]});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(FirstLine(missing.err), "deadwalk: count merge: shard 1 of 3 is missing");
  for (const std::string& file : files) std::remove(file.c_str());
  rmdir(directory);
}

TEST(CountProgram, TextGivesTheScientificFormTimeAndStatesOnItsSecondLine) {
  const Finished finished = RunProgram(PATHWALK_PATH, {"count", "--grid", "6x6"});
  ASSERT_EQ(finished.status, 0);
  // The count 1262816 is 1.26282e+06 to six significant digits. The time and the number of states
  // are matched by form only, and regex_match takes in the whole output, so a third line would
  // fail.
  const std::regex expected("1262816\nabout 1\\.26282e\\+06 in [0-9]+\\.[0-9]{3} s, [0-9]+ states at the widest frontier\n");
  EXPECT_TRUE(std::regex_match(finished.out, expected)) << finished.out;
}

}  // namespace
