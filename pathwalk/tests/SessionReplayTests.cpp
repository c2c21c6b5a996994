// Whole sessions at many biases and seeds against the same sessions recorded
// from an earlier build (bench/record-sessions): the same text and the same
// pictures to the last byte, and the same stops at the biases that end in a
// run-time error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PathSampler.h"
#include "SessionDigest.h"

namespace {

TEST(PathwalkSessionReplay, EverySessionMatchesItsRecording) {
  const std::vector<std::string> recorded = session_digest::RecordedLines(RECORDED_SESSIONS);
  const std::vector<std::string> replayed = session_digest::AllDigestLines([](const std::string& script, std::int32_t seed) {
    return testing_support::RunScripted(
        script, [&](platform::Console& c, platform::GraphicsScreen& g) { pathwalk::RunPathwalk(c, g, seed); });
  });
  ASSERT_EQ(recorded.size(), replayed.size()) << RECORDED_SESSIONS;
  for (std::size_t k = 0; k < recorded.size(); ++k) EXPECT_EQ(replayed[k], recorded[k]);
}

}  // namespace
