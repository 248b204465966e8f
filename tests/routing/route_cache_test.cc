// The route's record cache: eviction of the least recently used evictable
// record, locked records, refreshes and capacity changes, directly and
// through the route.
#include <gtest/gtest.h>

#include "routing/RoutePointCache.h"
#include "routing/route_fixture.h"

namespace {

RoutePointInfo record(uint16_t edge) { return RoutePointInfo(RouteItem{20, 0, edge, 0, 10, 1000}); }

// The edges of the cached records among keys 0..9 of leg 0.
std::vector<uint16_t> cachedEdges(RoutePointCache& cache) {
  std::vector<uint16_t> edges;
  for (uint32_t item = 0; item < 10; ++item) {
    if (cache.contains(RoutePointCache::keyOf(0, item))) edges.push_back(item);
  }
  return edges;
}

uint64_t key(uint32_t item) { return RoutePointCache::keyOf(0, item); }

TEST(RoutePointCacheTest, EvictsTheLeastRecentlyUsedEvictableRecord) {
  RoutePointCache cache(2);
  cache.insert(key(0), record(0), true);
  cache.insert(key(1), record(1), true);
  ASSERT_NE(cache.lookup(key(0)), nullptr);  // 1 is now the oldest
  cache.insert(key(2), record(2), true);
  EXPECT_EQ(cachedEdges(cache), (std::vector<uint16_t>{0, 2}));

  // A locked record is kept and not counted against the capacity.
  cache.insert(key(3), record(3), false);
  cache.insert(key(4), record(4), true);
  EXPECT_EQ(cachedEdges(cache), (std::vector<uint16_t>{2, 3, 4}));
  EXPECT_EQ(cache.lockedCount(), 1u);
  EXPECT_EQ(cache.lookup(key(9)), nullptr);

  // Storing a cached key again refreshes it only: record and flag stay.
  RoutePointInfo other = record(7);
  other.attributes = 99;
  cache.insert(key(2), other, false);
  EXPECT_EQ(cache.lookup(key(2))->edge, 2);
  EXPECT_EQ(cache.lookup(key(2))->attributes, 0u);
  EXPECT_FALSE(cache.isLocked(key(2)));
  cache.insert(key(5), record(5), true);  // 4 is older than the refreshed 2
  EXPECT_EQ(cachedEdges(cache), (std::vector<uint16_t>{2, 3, 5}));
}

TEST(RoutePointCacheTest, LockingAndCapacity) {
  RoutePointCache cache(2);
  cache.insert(key(0), record(0), false);
  cache.insert(key(1), record(1), true);
  cache.insert(key(2), record(2), true);
  EXPECT_FALSE(cache.setLocked(key(9), true));

  // Unlocking first evicts down to below the capacity.
  ASSERT_TRUE(cache.setLocked(key(0), false));
  EXPECT_EQ(cachedEdges(cache), (std::vector<uint16_t>{0, 2}));
  EXPECT_EQ(cache.lockedCount(), 0u);

  ASSERT_TRUE(cache.setLocked(key(2), true));
  EXPECT_TRUE(cache.isLocked(key(2)));
  EXPECT_EQ(cache.lockedCount(), 1u);
  cache.insert(key(3), record(3), true);
  cache.insert(key(4), record(4), true);
  EXPECT_EQ(cachedEdges(cache), (std::vector<uint16_t>{2, 3, 4}));

  // A capacity below the evictable count evicts the oldest.
  EXPECT_TRUE(cache.setCapacity(1));
  EXPECT_EQ(cachedEdges(cache), (std::vector<uint16_t>{2, 4}));
  EXPECT_EQ(cache.capacity(), 1u);

  RoutePointCache unlimited(0xFFFFFFFF);
  for (uint32_t item = 0; item < 10; ++item) unlimited.insert(key(item), record(item), true);
  EXPECT_EQ(cachedEdges(unlimited).size(), 10u);
}

TEST(RoutePointCacheTest, RouteRecordsAreKeyedByLegAndItem) {
  route_fixture::FakeCore core;
  // Item 65536 of leg 0 and item 0 of leg 1 are different items.
  std::vector<RouteItem> longLeg(65537, RouteItem{20, 0, 1, 0, 1, 1});
  longLeg[65536].edge = 2;
  rtg::Route& route = core.addRoute({longLeg, {RouteItem{20, 0, 3, 0, 1, 1}}});
  EXPECT_EQ(route.pointInfo(0, 65536)->edge, 2);
  EXPECT_EQ(route.pointInfo(1, 0)->edge, 3);

  // pointInfo makes evictable records; storePoint can lock them.
  EXPECT_FALSE(route.isPointLocked(1, 0));
  EXPECT_FALSE(route.lockPoint(0, 5, true));
  EXPECT_TRUE(route.lockPoint(1, 0, true));
  EXPECT_TRUE(route.isPointLocked(1, 0));
  RoutePointInfo stored(route.item(0, 7));
  stored.attributes = 5;
  route.storePoint(0, 7, stored, true);
  EXPECT_TRUE(route.isPointLocked(0, 7));
  EXPECT_EQ(route.pointInfo(0, 7)->attributes, 5u);
}

}  // namespace
