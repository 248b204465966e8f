// Positions on small routes of hand-made items: moving, measuring,
// comparing, and the cached remaining distances and times.
#include <gtest/gtest.h>

#include <tuple>

#include "routing/RoutePosition.h"
#include "routing/SnappedRoutePosition.h"
#include "routing/route_fixture.h"

namespace {

using route_fixture::FakeCore;
using route_fixture::items;
using rtg::RoutePosition;
using Place = std::tuple<uint32_t, uint32_t, uint32_t>;  // leg, item, offset

// Reduces a position to leg, item and offset so that one comparison covers all three. The route
// pointer and the cached values are not part of the tuple, so tests that care about them check
// them separately.
Place placeOf(const RoutePosition& p) { return {p.leg(), p.item(), p.offset()}; }

TEST(RoutePositionTest, AdvancedAndRetreated) {
  struct Case {
    const char* name;
    std::vector<std::vector<uint32_t>> legs;
    Place start;
    int64_t metres;  // negative: retreat
    Place expected;
  };
  // Moving 150 m from offset 40 uses the 60 m left of the first item and the 80 m of the second,
  // which leaves 10 m in the third. Without a third item the move stops at offset 80, the end of
  // the last one. Moving exactly 60 m gives offset 100 of the same item, not offset 0 of the next.
  // Retreating stops at offset 0 of the first item.
  const Case cases[] = {
      {"into the third item", {{100, 80, 50}}, {0, 0, 40}, 150, {0, 2, 10}},
      {"the 80 m item is the last", {{100, 80}}, {0, 0, 40}, 150, {0, 1, 80}},
      {"past the end", {{100, 80, 50}}, {0, 0, 40}, 1000, {0, 2, 50}},
      {"exactly to the item's end stays on it", {{100, 80}}, {0, 0, 40}, 60, {0, 0, 100}},
      {"across legs", {{100}, {80, 50}}, {0, 0, 40}, 150, {1, 1, 10}},
      {"back within the item", {{100, 80}}, {0, 1, 50}, -30, {0, 1, 20}},
      {"back into the first item", {{100, 80}}, {0, 1, 10}, -30, {0, 0, 80}},
      {"back across legs", {{100}, {80}}, {1, 0, 10}, -30, {0, 0, 80}},
      {"back past the start", {{100, 80}}, {0, 1, 10}, -500, {0, 0, 0}},
      {"back past the start from the first item", {{100}}, {0, 0, 10}, -30, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    FakeCore core;
    std::vector<std::vector<RouteItem>> legs;
    for (const auto& lengths : c.legs) legs.push_back(items(lengths));
    std::unique_ptr<rtg::Route> route = core.makeRoute(legs);
    RoutePosition start(route.get(), std::get<0>(c.start), std::get<1>(c.start), std::get<2>(c.start));
    // Both moves take an unsigned count, so the sign of the case only picks the function: -30
    // becomes retreatedBy(30).
    RoutePosition moved = c.metres >= 0 ? start.advancedBy(static_cast<uint32_t>(c.metres))
                                        : start.retreatedBy(static_cast<uint32_t>(-c.metres));
    EXPECT_EQ(placeOf(moved), c.expected) << c.name;
    EXPECT_EQ(moved.route(), route.get()) << c.name;
  }
}

TEST(RoutePositionTest, DistancesAndOrder) {
  FakeCore core;
  std::unique_ptr<rtg::Route> route = core.makeRoute({items({100, 80}), items({50, 30})});
  RoutePosition a(route.get(), 0, 0, 10);
  RoutePosition b(route.get(), 0, 0, 25);
  // The result is signed and measured from the argument to the object: 25 - 10 is 15, and the
  // reverse is -15.
  EXPECT_EQ(b.distanceTo(a), 15);
  EXPECT_EQ(a.distanceTo(b), -15);
  EXPECT_EQ(a.distanceTo(a), 0);

  // 100 - 40 of the first item, 80 and 50 between, 10 into the last.
  RoutePosition early(route.get(), 0, 0, 40);
  RoutePosition late(route.get(), 1, 1, 10);
  EXPECT_EQ(late.distanceTo(early), 200);
  EXPECT_EQ(early.distanceTo(late), -200);

  // Leg first, then item, then offset.
  const RoutePosition ordered[] = {RoutePosition(route.get(), 0, 0, 90), RoutePosition(route.get(), 0, 1, 5),
                                   RoutePosition(route.get(), 0, 1, 6), RoutePosition(route.get(), 1, 0, 0)};
  // The array is sorted, so comparing indexes gives the expected answer for every pair. The first
  // entry has the largest offset, 90, and still comes first because its item is lower. The pairs
  // with i equal to j separate isBeforeOrEqual from the strict operator.
  for (size_t i = 0; i < std::size(ordered); ++i) {
    for (size_t j = 0; j < std::size(ordered); ++j) {
      EXPECT_EQ(ordered[i].isBeforeOrEqual(ordered[j]), i <= j) << i << " " << j;
      EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
    }
  }
}

TEST(RoutePositionTest, RemainingDistancesAndTimes) {
  FakeCore core;
  // Leg 0: 100 m in 20000 ms, 80 m, 50 m; leg 1: 200 m and 300 m.
  std::vector<RouteItem> first = items({100, 80, 50});
  // Twice the 100 ms per metre that items() gives the others, so the share of a partly travelled
  // item must use its own time: 75 of 100 m leaves 15000 of 20000 ms.
  first[0].time = 20000;
  std::unique_ptr<rtg::Route> route = core.makeRoute({first, items({200, 300}, 10)});

  RoutePosition start(route.get(), 0, 0, 0);
  EXPECT_EQ(start.remainingLegDistance(), 230u);
  RoutePosition inside(route.get(), 0, 0, 25);
  EXPECT_EQ(inside.remainingLegDistance(), 75u + 80 + 50);
  // 15000 ms of the first item, then 8000 and 5000; leg 1 adds 50 s.
  EXPECT_EQ(inside.remainingRouteDistance(), 205u + 500);
  EXPECT_EQ(inside.remainingRouteSeconds(), (15000u + 8000 + 5000 + 50000) / 1000);

  // Whole seconds, truncated; an item of 0 m keeps its whole time.
  std::unique_ptr<rtg::Route> slow = core.makeRoute({{RouteItem{20, 0, 1, 0, 10, 61999}}});
  EXPECT_EQ(RoutePosition(slow.get(), 0, 0, 0).remainingRouteSeconds(), 61u);
  std::unique_ptr<rtg::Route> still = core.makeRoute({{RouteItem{20, 0, 1, 0, 0, 5000}}});
  RoutePosition zero(still.get(), 0, 0, 0);
  EXPECT_EQ(zero.remainingLegDistance(), 0u);
  EXPECT_EQ(zero.remainingRouteSeconds(), 5u);

  // Without a route the given place 2, 3, 4 is dropped for 0, 0, 0. The distances answer
  // 0xFFFFFFFF, which callers must not add up as a length.
  RoutePosition none(nullptr, 2, 3, 4);
  EXPECT_EQ(none.remainingLegDistance(), 0xFFFFFFFFu);
  EXPECT_EQ(none.remainingRouteDistance(), 0xFFFFFFFFu);
  EXPECT_EQ(placeOf(none), Place(0, 0, 0));
  EXPECT_EQ(none.pointInfo(), nullptr);
}

TEST(RoutePositionTest, EndsOfLegsAndRoute) {
  FakeCore core;
  std::unique_ptr<rtg::Route> route = core.makeRoute({items({10, 20}), {}, items({30})});
  struct Case {
    uint32_t leg, item;
    bool first, lastOfLeg, lastOfRoute;
  };
  // Leg 1 has no items, so its last index, count minus one, wraps to 0xFFFFFFFF, and only that
  // item is the last of the leg. Item 0 still counts as the first. The single item of leg 2 is
  // first and last at once.
  const Case cases[] = {
      {0, 0, true, false, false}, {0, 1, false, true, false},        {1, 0, true, false, false},
      {1, 0xFFFFFFFF, false, true, false}, {2, 0, true, true, true},
  };
  for (const Case& c : cases) {
    RoutePosition p(route.get(), c.leg, c.item, 0);
    EXPECT_EQ(p.isFirstOfLeg(), c.first) << c.leg << ":" << c.item;
    EXPECT_EQ(p.isLastOfLeg(), c.lastOfLeg) << c.leg << ":" << c.item;
    EXPECT_EQ(p.isLastOfRoute(), c.lastOfRoute) << c.leg << ":" << c.item;
  }
}

TEST(RoutePositionTest, NewPlacesComeWithoutCachedValues) {
  FakeCore core;
  std::unique_ptr<rtg::Route> route = core.makeRoute({items({100, 80}), items({50})});
  RoutePosition p(route.get(), 0, 0, 10);
  EXPECT_FALSE(p.hasLegCache());
  // Called only for its side effect: asking for the route distance fills the leg cache as well as
  // the route cache.
  p.remainingRouteDistance();
  ASSERT_TRUE(p.hasLegCache() && p.hasRouteCache());

  RoutePosition ahead = p.advancedBy(5);
  RoutePosition back = p.retreatedBy(5);
  EXPECT_FALSE(ahead.hasLegCache() || ahead.hasRouteCache());
  EXPECT_FALSE(back.hasLegCache() || back.hasRouteCache());
  // stepForward changes its argument in place, so it gets a copy that starts with both caches
  // filled. The step keeps the offset of 10 and only moves on to the next item. The fresh distance
  // is then 80 - 10 = 70, where a stale cache would give 90 + 80 = 170.
  RoutePosition stepped = p;
  ASSERT_TRUE(route->stepForward(stepped));
  EXPECT_EQ(placeOf(stepped), Place(0, 1, 10));
  EXPECT_FALSE(stepped.hasLegCache() || stepped.hasRouteCache());
  EXPECT_EQ(stepped.remainingLegDistance(), 70u);

  // setPosition moves the place only: the old values stay cached.
  navigation::SnappedRoutePosition snapped(route.get(), 0, 0, 10);
  uint32_t before = snapped.remainingRouteDistance();
  snapped.setPosition(route.get(), 1, 0, 20);
  EXPECT_EQ(placeOf(snapped), Place(1, 0, 20));
  EXPECT_TRUE(snapped.hasLegCache() && snapped.hasRouteCache());
  // The cached value is 90 + 80 + 50 = 220, although only 50 - 20 = 30 m remain from the new
  // place. Code that moves a position with setPosition cannot rely on these distances afterwards.
  EXPECT_EQ(snapped.remainingRouteDistance(), before);
  EXPECT_EQ(snapped.routeItem(), route->item(1, 0));

  snapped.reset();
  EXPECT_FALSE(snapped.isValid());
  EXPECT_FALSE(snapped.hasRouteCache());
}

}  // namespace
