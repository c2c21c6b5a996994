#pragma once
// Whole sampler sessions reduced to one line each, so that a session of
// today's build can be compared with one recorded from an earlier build: the
// same scripts (a bias, BATCHES batches, each answered by two Enters, and 0)
// for every bias and seed of the table, and for each session its exit code,
// the length of its text, a 64-bit digest of the text and one of the
// graphics operations. bench/record-sessions writes the recorded lines; the
// replay tests of pathwalk and deadwalk compare against them.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptedSession.h"

namespace session_digest {

inline constexpr int BATCHES = 25;
inline constexpr int BATCH_TRIALS = 400;

// Biases inside the open range from -1 to 1, at its ends, and beyond it,
// where the sessions stop at the division-by-zero or the overflow stop.
inline const std::vector<std::string> BIASES = {"0", "0.5", "-0.5", "0.9", "0.99999", "1", "-1", "3", "-1E38"};
inline const std::vector<std::int32_t> SEEDS = {0, 4, 12345, 31999};

// Returns the script of a session at the given bias.
inline std::string Script(const std::string& bias) {
  std::string script = bias + "\n";
  for (int batch = 0; batch < BATCHES; ++batch) script += std::to_string(BATCH_TRIALS) + "\n\n\n";
  return script + "0\n";
}

// Returns the 64-bit FNV-1a digest of the bytes, continuing from digest.
inline std::uint64_t Fnv1a(const std::string& bytes, std::uint64_t digest = 14695981039346656037ull) {
  for (unsigned char c : bytes) digest = (digest ^ c) * 1099511628211ull;
  return digest;
}

// Returns the line that stands for a session at the given bias and seed.
inline std::string DigestLine(const std::string& bias, std::int32_t seed, const testing_support::ScriptedSession& s) {
  std::uint64_t operations = Fnv1a("");
  for (const platform::GraphicsOp& op : s.operations)
    operations = Fnv1a(std::to_string(static_cast<int>(op.kind)) + " " + std::to_string(op.x1) + " " +
                           std::to_string(op.y1) + " " + std::to_string(op.x2) + " " + std::to_string(op.y2) + " " +
                           std::to_string(op.units) + "\n",
                       operations);
  char line[160];
  std::snprintf(line, sizeof line, "bias %s seed %d exit %d text %zu %016llx operations %zu %016llx unread %zu",
                bias.c_str(), static_cast<int>(seed), s.exitCode, s.text.size(),
                static_cast<unsigned long long>(Fnv1a(s.text)), s.operations.size(),
                static_cast<unsigned long long>(operations), s.unread);
  return line;
}

// Returns the lines of every session of the table, run by run(script, seed).
template <typename RunSession>
std::vector<std::string> AllDigestLines(RunSession run) {
  std::vector<std::string> lines;
  for (const std::string& bias : BIASES)
    for (std::int32_t seed : SEEDS) lines.push_back(DigestLine(bias, seed, run(Script(bias), seed)));
  return lines;
}

// Returns the lines of a recorded file that are not comments.
inline std::vector<std::string> RecordedLines(const char* path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

}  // namespace session_digest
