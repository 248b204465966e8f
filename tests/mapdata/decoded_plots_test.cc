#include "mapdata/DecodedPlots.h"

#include <gtest/gtest.h>

#include <utility>

namespace magma {
namespace {

// A plot of `points` map points in one record.
DecodedPlot plotOf(std::uint32_t points) {
  DecodedPlot plot;
  DecodedRecord record;
  record.count = points;
  plot.records.push_back(record);
  plot.mapPoints.assign(points, TmPoint<int>{1, 2});
  plot.planarPoints.resize(points);
  return plot;
}

const char kOwnerA = 0;
const char kOwnerB = 0;

TEST(DecodedPlotsTest, KeepsFindsAndReplacesByOwnerAndPlot) {
  DecodedPlots store;
  EXPECT_EQ(store.find(&kOwnerA, 3), nullptr);
  DecodedPlot* kept = store.keep(&kOwnerA, 3, plotOf(5));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(store.find(&kOwnerA, 3), kept);
  EXPECT_EQ(store.find(&kOwnerB, 3), nullptr);
  EXPECT_EQ(store.find(&kOwnerA, 4), nullptr);

  const std::size_t oneBytes = store.bytes();
  store.keep(&kOwnerA, 3, plotOf(9));
  EXPECT_EQ(store.count(), 1u);
  EXPECT_EQ(store.find(&kOwnerA, 3)->mapPoints.size(), 9u);
  // Map, planar and (at most as many) screen points.
  EXPECT_EQ(store.bytes(), oneBytes + 4 * 3 * sizeof(TmPoint<int>));

  store.keep(&kOwnerB, 3, plotOf(1));
  store.forget(&kOwnerA);
  EXPECT_EQ(store.find(&kOwnerA, 3), nullptr);
  EXPECT_NE(store.find(&kOwnerB, 3), nullptr);
  EXPECT_EQ(store.bytes(), plotOf(1).bytes());
}

// Look-ups that alternate between owners, plots past any kept one, plots
// dropped over budget and kept again, an owner forgotten and then keeping
// plots anew (a loader at the address of one gone): each finds exactly
// what the store holds.
TEST(DecodedPlotsTest, FindsWhatIsKeptAsOwnersAlternate) {
  const std::size_t each = plotOf(10).bytes();
  DecodedPlots store(4 * each);
  DecodedPlot* a2 = store.keep(&kOwnerA, 2, plotOf(10));
  DecodedPlot* b7 = store.keep(&kOwnerB, 7, plotOf(10));
  EXPECT_EQ(store.find(&kOwnerA, 2), a2);
  EXPECT_EQ(store.find(&kOwnerB, 7), b7);
  EXPECT_EQ(store.find(&kOwnerA, 7), nullptr);
  EXPECT_EQ(store.find(&kOwnerB, 2), nullptr);
  EXPECT_EQ(store.find(&kOwnerA, 1000), nullptr);
  // Over budget: plot 2 of A, the least recently used, goes.
  store.find(&kOwnerB, 7);
  store.keep(&kOwnerB, 8, plotOf(10));
  store.keep(&kOwnerB, 9, plotOf(10));
  store.keep(&kOwnerB, 10, plotOf(10));
  EXPECT_EQ(store.find(&kOwnerA, 2), nullptr);
  DecodedPlot* again = store.keep(&kOwnerA, 2, plotOf(3));
  EXPECT_EQ(store.find(&kOwnerA, 2), again);
  EXPECT_EQ(store.find(&kOwnerA, 2)->mapPoints.size(), 3u);
  store.forget(&kOwnerB);
  for (std::uint32_t plot : {7u, 8u, 9u, 10u}) EXPECT_EQ(store.find(&kOwnerB, plot), nullptr);
  DecodedPlot* fresh = store.keep(&kOwnerB, 8, plotOf(4));
  EXPECT_EQ(store.find(&kOwnerB, 8), fresh);
  EXPECT_EQ(store.find(&kOwnerB, 7), nullptr);
  EXPECT_EQ(store.find(&kOwnerA, 2), again);
  EXPECT_EQ(store.count(), 2u);
}

// Over budget, the least recently used plots go first (down to three
// quarters of the budget); the plot just kept always stays, and one larger
// than the budget is not kept at all.
TEST(DecodedPlotsTest, DropsTheLeastRecentlyUsedOverBudget) {
  const std::size_t each = plotOf(100).bytes();
  DecodedPlots store(4 * each);
  for (std::uint32_t plot = 0; plot < 4; ++plot) ASSERT_NE(store.keep(&kOwnerA, plot, plotOf(100)), nullptr);
  ASSERT_EQ(store.count(), 4u);
  store.find(&kOwnerA, 0);  // now the most recently used
  store.keep(&kOwnerA, 4, plotOf(100));
  EXPECT_LE(store.bytes(), 3 * each);
  EXPECT_NE(store.find(&kOwnerA, 4), nullptr);
  EXPECT_NE(store.find(&kOwnerA, 0), nullptr);
  EXPECT_EQ(store.find(&kOwnerA, 1), nullptr);
  EXPECT_EQ(store.find(&kOwnerA, 2), nullptr);

  DecodedPlot huge = plotOf(1000);
  EXPECT_EQ(store.keep(&kOwnerA, 9, std::move(huge)), nullptr);
  EXPECT_EQ(huge.mapPoints.size(), 1000u);  // left to the caller
  EXPECT_EQ(store.find(&kOwnerA, 9), nullptr);
  EXPECT_LE(store.bytes(), store.budget());
}

// Another chain forgets the planar and the screen points, another mapping
// the screen points only; screen points beyond the map points' number are
// not kept.
TEST(DecodedPlotsTest, StampsForgetWhatTheyNoLongerHold) {
  DecodedPlot plot = plotOf(3);
  plot.records.push_back(plot.records[0]);
  plot.useChain(7);
  plot.useMapping(20);
  plot.records[0].planar = true;
  const TmPoint<int> screen[3] = {{1, 1}, {2, 2}, {3, 3}};
  plot.keepScreenPoints(0, screen, 2);
  plot.keepScreenPoints(1, screen, 2);  // 4 > 3 map points
  EXPECT_TRUE(plot.records[0].screened);
  EXPECT_FALSE(plot.records[1].screened);
  EXPECT_EQ(plot.screenSpans[0].count, 2u);

  plot.useChain(7);
  plot.useMapping(20);
  EXPECT_TRUE(plot.records[0].planar);
  EXPECT_TRUE(plot.records[0].screened);
  plot.useMapping(21);
  EXPECT_TRUE(plot.records[0].planar);
  EXPECT_FALSE(plot.records[0].screened);
  EXPECT_TRUE(plot.screenPoints.empty());

  plot.keepScreenPoints(0, screen, 3);
  plot.useChain(8);
  EXPECT_FALSE(plot.records[0].planar);
  EXPECT_FALSE(plot.records[0].screened);
  EXPECT_EQ(plot.chainStamp, 8u);
}

}  // namespace
}  // namespace magma
