/*
 * Turns a snapshot of a running count into one line of status text. The facts are gathered as
 * separate parts in order of importance, then joined while they fit the width, so a narrow window
 * loses the time left first.
 */
#include "CountProgressText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace exactcount {

namespace {
// Returns the bytes in a short form: "512K", "1.2G".
std::string ShortBytes(std::uint64_t bytes) {
  const char* units = "KMGT";
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  // Stopping at 1000 rather than 1024 keeps the number short: 1000 KiB becomes 0.98 and prints as
  // "1.0M". The bound on unit keeps it inside the four letters.
  while (value >= 1000 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 10 ? "%.1f%c" : "%.0f%c", value, units[unit]);
  return text;
}

// Returns the seconds in a short form: "42 s", "3 min", "2.5 h".
std::string ShortDuration(double seconds) {
  char text[32];
  if (seconds < 120)
    std::snprintf(text, sizeof text, "%.0f s", seconds);
  else if (seconds < 7200)
    std::snprintf(text, sizeof text, "%.0f min", seconds / 60);
  else
    std::snprintf(text, sizeof text, "%.1f h", seconds / 3600);
  return text;
}
}  // namespace

std::string CountProgressText(const std::string& label, const CountProgress& progress, double seconds, int width) {
  std::vector<std::string> parts;
  std::string where;
  if (progress.passes > 1) where = "pass " + std::to_string(progress.pass) + " of " + std::to_string(progress.passes) + ", ";
  parts.push_back(where + "cell " + std::to_string(progress.cellsDone) + " of " + std::to_string(progress.cellsTotal));
  parts.push_back(std::to_string(progress.states) + " states");
  parts.push_back(ShortBytes(progress.bytesHeld) + " held");
  // The share done, the cells of the passes before as much as this one's.
  const double done = (progress.pass - 1 + static_cast<double>(progress.cellsDone) / std::max(1, progress.cellsTotal)) /
                      std::max(1, progress.passes);
  // Takes cells to cost the same: 60 s with a quarter done gives 60 * 0.75 / 0.25 = 180 s, "about
  // 3 min left". The lower bound also keeps the division away from zero.
  if (done > 0.02 && done < 1) parts.push_back("about " + ShortDuration(seconds * (1 - done) / done) + " left");
  std::string text = label + ": " + parts[0];
  for (std::size_t k = 1; k < parts.size(); ++k) {
    if (static_cast<int>(text.size() + 2 + parts[k].size()) >= width) break;
    text += ", " + parts[k];
  }
  // Only the label and the first part can still be too long here; a width of 1 or less leaves an
  // empty text.
  if (static_cast<int>(text.size()) >= width) text.resize(static_cast<std::size_t>(std::max(0, width - 1)));
  return text;
}

}  // namespace exactcount
