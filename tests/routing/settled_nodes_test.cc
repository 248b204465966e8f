// The settled-node bit set a route search asks "settled yet?": exactly the
// nodes inserted, whichever blocks they and the asked nodes fall in (a
// block with nothing settled, below or past the last one allocated, up to
// the last node of the last map), in sets that live side by side, and
// nothing after a clear.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "routing/SettledNodes.h"

namespace {

constexpr uint32_t kBlock = 1u << 16;  // the nodes of one block

struct SetCase {
  const char* what;
  std::vector<uint32_t> settled;
  std::vector<uint32_t> unsettled;
};

TEST(SettledNodesTest, HoldsExactlyTheInsertedNodes) {
  const SetCase cases[] = {
      {"nothing settled", {}, {0, 1, kBlock - 1, kBlock, 0xFFFFFFFF}},
      {"one block, its edges and word edges", {0, 63, 64, kBlock - 1}, {1, 62, 65, kBlock - 2, kBlock}},
      {"blocks with nothing settled between and past settled ones",
       {5, 3 * kBlock + 5},
       {kBlock + 5, 2 * kBlock + 5, 4 * kBlock + 5, 3 * kBlock + 4, 3 * kBlock + 6}},
      {"past the last block settled", {70000}, {70001, 2 * kBlock, 0x80000000, 0xFFFFFFFF}},
      {"the last nodes of the last map", {0xFFFFFFFF, 0xFFFFFFC0}, {0xFFFFFFFE, 0xFFFFFFBF, 0xFFFF0000, 0}},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.what);
    SettledNodes set;
    for (uint32_t node : c.settled) set.insert(node);
    for (uint32_t node : c.settled) EXPECT_TRUE(set.contains(node)) << node;
    for (uint32_t node : c.unsettled) EXPECT_FALSE(set.contains(node)) << node;
  }
}

TEST(SettledNodesTest, SetsSideBySideShareNoSettledNode) {
  // Each set covers blocks it settled nothing in, which the other settles
  // in afterwards.
  SettledNodes forward;
  SettledNodes backward;
  forward.insert(3 * kBlock + 7);
  backward.insert(5 * kBlock);
  forward.insert(kBlock + 9);
  backward.insert(3 * kBlock + 8);
  EXPECT_TRUE(forward.contains(kBlock + 9));
  EXPECT_FALSE(backward.contains(kBlock + 9));
  EXPECT_FALSE(forward.contains(3 * kBlock + 8));
  EXPECT_FALSE(backward.contains(3 * kBlock + 7));
  EXPECT_FALSE(forward.contains(5 * kBlock));
}

TEST(SettledNodesTest, ClearForgetsEveryNodeAndSettlesAgain) {
  SettledNodes set;
  set.insert(7);
  set.insert(9 * kBlock + 1);
  set.clear();
  EXPECT_FALSE(set.contains(7));
  EXPECT_FALSE(set.contains(9 * kBlock + 1));
  set.insert(2 * kBlock + 3);
  EXPECT_TRUE(set.contains(2 * kBlock + 3));
  EXPECT_FALSE(set.contains(9 * kBlock + 1));
  EXPECT_FALSE(set.contains(7));
}

}  // namespace
