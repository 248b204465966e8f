/*
 * Checks how a growable array allocates, moves, clears and removes its elements, mostly through
 * the point array. Capacity and step are checked as well as contents, because each growth adds the
 * current step and the step itself rises up to a limit. The expected numbers follow from 8-byte
 * points and 4096-byte pages.
 */
#include "foundation/item_set.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/geometry/point_array.h"

namespace {

TEST(ItemSetTest, PointSetsGrowByDoublingUpToFourThousandPointSteps) {
  geometry::PointArray set;
  EXPECT_EQ(set.capacity(), 0u);
  EXPECT_EQ(set.step(), 512u);
  const std::vector<std::uint32_t> expected = {512, 1024, 2048, 4096, 8192, 12288};
  std::vector<std::uint32_t> seen;
  for (std::uint32_t i = 0; i < 12288; ++i) {
    // append returns true when the capacity changed, so seen records each growth once. The
    // increments are 512, 512, 1024, 2048, 4096 and 4096.
    if (set.append({static_cast<int>(i), 0})) seen.push_back(set.capacity());
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(set.count(), 12288u);
  EXPECT_EQ(set[12287].x, 12287);
  EXPECT_EQ(set[100].x, 100);  // kept across every move
}

TEST(ItemSetTest, ReserveKeepsOnlyTheAskedElements) {
  geometry::PointArray set;
  for (int i = 0; i < 3; ++i) set.append({i, i});
  EXPECT_FALSE(set.reserve(512, 3));  // fits already
  // 600 does not fit in 512, so the array grows to 1024 and carries over just the first two of its
  // three points.
  EXPECT_TRUE(set.reserve(600, 2));
  EXPECT_EQ(set.capacity(), 1024u);
  EXPECT_EQ(set[1], (TmPoint<int>{1, 1}));
}

TEST(ItemSetTest, WideTextGrowsToWholePages) {
  ItemSet<char16_t, 1024> text;
  text.append(u'a');
  EXPECT_EQ(text.capacity(), 2048u);  // 4096 bytes
  ItemSet<TmPoint<int>, 64> clipped;
  clipped.append({1, 2});
  // 64 points would take 512 bytes; one whole page holds 512 points.
  EXPECT_EQ(clipped.capacity(), 512u);
}

TEST(ItemSetTest, ClearWithReleaseResetsCapacityAndStep) {
  geometry::PointArray set;
  set.reserve(3000, 0);
  EXPECT_EQ(set.step(), 4096u);
  set.clear(false);
  EXPECT_EQ(set.count(), 0u);
  EXPECT_EQ(set.capacity(), 4096u);
  set.clear(true);
  EXPECT_EQ(set.capacity(), 0u);
  EXPECT_EQ(set.step(), 512u);
  EXPECT_EQ(set.data(), nullptr);
}

TEST(ItemSetTest, AtRemoveAndAppendUnique) {
  geometry::PointArray set;
  TmPoint<int>& p = set.at(10);
  EXPECT_EQ(set.count(), 11u);
  EXPECT_EQ(p, (TmPoint<int>{0, 0}));
  // Reaching index 10 of an empty set also creates elements 0 to 9, which must be zeroed too.
  for (std::uint32_t i = 0; i < set.count(); ++i) EXPECT_EQ(set[i], (TmPoint<int>{0, 0}));
  set.at(3) = {3, 3};
  set.at(4) = {4, 4};
  // Later elements move down one place and keep their order, so old index 3 is now 2.
  set.removeItem(0);
  EXPECT_EQ(set.count(), 10u);
  EXPECT_EQ(set[2], (TmPoint<int>{3, 3}));
  EXPECT_EQ(set[3], (TmPoint<int>{4, 4}));
  set.removeItem(50);  // past the end: nothing
  EXPECT_EQ(set.count(), 10u);

  geometry::PointArray unique;
  // Only the last element is compared: the second (1, 1) is dropped, but the one after (2, 2) is
  // stored again.
  for (TmPoint<int> q : {TmPoint<int>{1, 1}, {1, 1}, {2, 2}, {1, 1}, {1, 1}}) unique.appendUnique(q);
  ASSERT_EQ(unique.count(), 3u);
  EXPECT_EQ(unique[2], (TmPoint<int>{1, 1}));
}

}  // namespace
