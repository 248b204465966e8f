// The groups of a route point record filled from a routing provider and
// navigation data over a small atlas, and from the routing-point profile's
// sources of a fake core.
#include <gtest/gtest.h>

#include "routing/NavigationData.h"
#include "routing/RoutingProvider.h"
#include "routing/provider_fixture.h"
#include "routing/route_fixture.h"
#include "support/test_support.h"

namespace {

using route_fixture::FakeCore;

// "germany_ta" (data set 20), one parcel of two edges of function class 1:
// edge 0 with the navigation value 5 (flag 1, class 2), edge 1 with 0 (no
// flag, no class of its own).
const char* kAtlas = R"({"maps": [
  {"folder": "m0", "name": "germany_ta", "parcels": [2],
   "graph": {"version": 5, "edges": [{"from": 0, "to": 1, "length": 1000, "attr": 133120},
                                     {"from": 1, "to": 2, "length": 1000, "attr": 133120}]},
   "nav": {"version": 1, "parcels": [{"parcel": 0, "values": [5, 0]}]}}],
  "document": {}})";

TEST(RoutePointGroupsTest, ProviderAndNavigationData) {
  testsupport::TempDir dir;
  std::unique_ptr<AtlasTree> atlas = provider_fixture::makeAtlas(dir.file("atlas"), kAtlas);
  routing::RoutingProvider provider;
  ASSERT_TRUE(provider.open(*atlas));
  NavigationData navigation(*atlas, &provider);
  FakeCore core;
  rtg::Route& route = core.addRoute({{RouteItem{20, 0, 0, 0, 100, 1000}, RouteItem{20, 0, 1, 1, 100, 1000}}});

  // Without a provider or navigation data the groups stay unfilled.
  RoutePointInfo* first = route.pointInfo(0, 0);
  first->ensureAttributes();
  first->ensureNavData();
  EXPECT_EQ(first->groups, 0);

  core.providerOf = &provider;
  core.navigation = &navigation;
  const MapEdgeKey key = first->key();
  const uint32_t word = provider.edgeAttributes(key);
  first->ensureAttributes();
  EXPECT_TRUE(first->has(RoutePointInfo::kAttributes));
  EXPECT_EQ(first->attributes, word);
  // The provider is asked once: a block changes its answer, not the record.
  provider.blockEdge(key);
  ASSERT_NE(provider.edgeAttributes(key), word);
  first->ensureAttributes();
  EXPECT_EQ(first->attributes, word);
  first->ensureNavData();
  EXPECT_EQ(first->navClass, 2);
  EXPECT_EQ(first->navFlag, 1);

  // The class of an edge without one of its own comes from the attribute
  // word, which ensureNavData fetches first.
  RoutePointInfo* second = route.pointInfo(0, 1);
  second->ensureNavData();
  EXPECT_TRUE(second->has(RoutePointInfo::kAttributes));
  EXPECT_TRUE(second->has(RoutePointInfo::kNavData));
  EXPECT_EQ(second->navClass, 1);
  EXPECT_EQ(second->navFlag, 0);
}

TEST(RoutePointGroupsTest, ProfileSourcesAndSetters) {
  FakeCore core;
  rtg::Route& route = core.addRoute({{RouteItem{20, 0, 1, 1, 100, 1000}, RouteItem{20, 0, 2, 0, 100, 1000}}});
  RoutePointInfo* record = route.pointInfo(0, 0);

  // Failing sources leave their bits clear and are asked again.
  EXPECT_FALSE(record->ensureGeometry());
  EXPECT_FALSE(record->ensureGeometry());
  EXPECT_FALSE(record->ensureNames());
  EXPECT_FALSE(record->ensureNames());
  EXPECT_EQ(core.edgePointCalls, 2);
  EXPECT_EQ(core.descriptionCalls, 2);
  EXPECT_EQ(record->groups, 0);
  EXPECT_EQ(record->geometry.count(), 0u);

  core.polylines[1] = {{0, 0}, {10, 0}, {20, 5}};
  core.descriptions[1] = rtg::EdgeTexts{u"High St", u"A1", u"local road", u"Camden"};
  EXPECT_TRUE(record->ensureGeometry());
  EXPECT_TRUE(record->ensureNames());
  // Filled once: later answers come from the record.
  core.polylines[1] = {{5, 5}, {6, 6}};
  core.descriptions[1].streetName = u"Low St";
  EXPECT_TRUE(record->ensureGeometry());
  EXPECT_TRUE(record->ensureNames());
  EXPECT_EQ(core.edgePointCalls, 3);
  EXPECT_EQ(core.descriptionCalls, 3);
  // Direction 1 travels the edge backwards.
  EXPECT_EQ(std::vector<TmPoint<int>>(record->geometry.points(), record->geometry.points() + record->geometry.count()),
            (std::vector<TmPoint<int>>{{20, 5}, {10, 0}, {0, 0}}));
  EXPECT_EQ(record->texts.streetName, u"High St");

  // The setters mark their groups; a record knows no manoeuvre before one
  // is set.
  RoutePointInfo* next = route.pointInfo(0, 1);
  EXPECT_FALSE(next->ensureManeuver(route, 0, 1));
  next->setManeuver(ManoeuvreRecord{6, 0, 0, 255});
  EXPECT_TRUE(next->has(RoutePointInfo::kManeuver));
  EXPECT_TRUE(next->ensureManeuver(route, 0, 1));
  EXPECT_EQ(next->maneuver.kind, 6u);
  const TmPoint<int> travelled[] = {{1, 1}, {2, 2}};
  next->appendGeometry(geometry::VectorC(travelled, 2));
  EXPECT_TRUE(next->has(RoutePointInfo::kGeometry));
  EXPECT_TRUE(next->ensureGeometry());
  EXPECT_EQ(next->geometry.count(), 2u);
  EXPECT_EQ(core.edgePointCalls, 3);
}

}  // namespace
