// The neighbour table: its slot order, the edge moves it leaves out, the
// compaction of a node's slots and the scores.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "DeadEndWalk.h"
#include "DeadEndWalkSetUp.h"

namespace deadwalk {
namespace {

// Returns the filled slots of the node, in slot order.
std::vector<int> FilledSlots(const DeadEndWalk& walk, int node) {
  std::vector<int> slots;
  for (int k = 0; k < DeadEndWalk::SLOTS; ++k) {
    const int m = walk.Slot(static_cast<std::int16_t>(node), k);
    if (m >= 0) slots.push_back(m);
  }
  return slots;
}

class DeadwalkGridTest : public ::testing::Test {
 protected:
  void SetUp() override { walk.BuildGrid(11, 11); }
  gridwalks::Ran2 ran2;
  DeadEndWalk walk{ran2};
};

TEST_F(DeadwalkGridTest, SlotsHoldBelowAboveRightLeftAsFarAsTheyExist) {
  const std::vector<std::pair<int, std::vector<int>>> table = {
      {0, {11, 1}},    {5, {16, 6}},     {10, {21}},           {55, {66, 56}},
      {60, {71, 49, 61, 59}}, {65, {76, 64}}, {109, {120, 108}}, {110, {111}},
      {115, {104, 116}}, {119, {108, 120}}, {120, {}},
  };
  for (const auto& [node, slots] : table) {
    EXPECT_EQ(FilledSlots(walk, node), slots) << "node " << node;
    // Filled slots come first; the rest hold -1.
    for (int k = static_cast<int>(slots.size()); k < DeadEndWalk::SLOTS; ++k)
      EXPECT_EQ(walk.Slot(static_cast<std::int16_t>(node), k), -1) << "node " << node << " slot " << k;
  }
}

TEST_F(DeadwalkGridTest, HoldsTheFourHundredMovesThatCanLieOnACornerToCornerPath) {
  std::set<std::pair<int, int>> moves;
  for (int node = 0; node <= 120; ++node) {
    for (int m : FilledSlots(walk, node)) {
      EXPECT_TRUE(GridNeighbours(node, m)) << node << " to " << m;
      const bool upAlongSide = m == node - 11 && (node % 11 == 0 || node % 11 == 10);
      const bool leftAlongTopOrBottom = m == node - 1 && (node / 11 == 0 || node / 11 == 10);
      EXPECT_FALSE(upAlongSide || leftAlongTopOrBottom) << node << " to " << m;
      EXPECT_TRUE(moves.insert({node, m}).second) << "twice: " << node << " to " << m;
    }
  }
  // 440 moves of the full grid, less 10 up along each side edge and 10 left
  // along the top and the bottom edge.
  EXPECT_EQ(moves.size(), 400u);
  for (int node = 121; node < DeadEndWalk::TABLE_NODES; ++node)
    ASSERT_TRUE(FilledSlots(walk, node).empty()) << "node " << node;
}

TEST_F(DeadwalkGridTest, CompactKeepsTheUnvisitedNeighboursInSlotOrder) {
  // Down the first column to 55, right to 59, down to 70, right to 71, up to 60:
  // of 60's neighbours 71 and 59 are visited.
  LayPath(walk, {11, 22, 33, 44, 55, 56, 57, 58, 59, 70, 71, 60});
  walk.Compact(60);
  EXPECT_EQ(walk.ChoiceCount(), 2);
  EXPECT_EQ(FilledSlots(walk, 60), (std::vector<int>{49, 61}));
  EXPECT_EQ(walk.Slot(60, 2), -1);
  EXPECT_EQ(walk.Slot(60, 3), -1);
  // Node 71's slots were not touched.
  EXPECT_EQ(FilledSlots(walk, 71), (std::vector<int>{82, 60, 72, 70}));
}

TEST_F(DeadwalkGridTest, CompactOfANodeWithoutUnvisitedNeighboursLeavesNone) {
  // Node 1's slots are 12 and 2, both visited on the way there.
  LayPath(walk, {11, 22, 23, 12, 13, 2, 1});
  walk.Compact(1);
  EXPECT_EQ(walk.ChoiceCount(), 0);
  EXPECT_TRUE(FilledSlots(walk, 1).empty());
}

TEST_F(DeadwalkGridTest, BuildGridRestoresTheSlotsThatCompactRewrote) {
  LayPath(walk, {1, 12});
  walk.Compact(12);
  ASSERT_EQ(FilledSlots(walk, 12), (std::vector<int>{23, 13, 11}));
  walk.BuildGrid(11, 11);
  EXPECT_EQ(FilledSlots(walk, 12), (std::vector<int>{23, 1, 13, 11}));
}

TEST(DeadwalkScoreTest, IsTheDistanceFromTheTargetAndZeroForAnEmptySlot) {
  const std::vector<std::pair<int, int>> scores = {
      {-1, 0}, {0, 20}, {10, 10}, {60, 10}, {108, 2}, {109, 1}, {110, 10}, {119, 1}, {120, 0}};
  for (const auto& [node, score] : scores)
    EXPECT_EQ(DeadEndWalk::Score(static_cast<std::int16_t>(node)), score) << "node " << node;
}

}  // namespace
}  // namespace deadwalk
