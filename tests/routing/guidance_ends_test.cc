// The ends of a guided route on a 3 x 3 grid with a real routing core: the
// first turn from a departure at the very end of its edge, what is said up
// to the destination, and routing points that outlive both cores.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "routing/NavigationCore.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "routing/RtgCore.h"
#include "routing/guidance_fixture.h"

namespace {

using guidance_fixture::DriveFix;
using guidance_fixture::GuidanceRig;
using guidance_fixture::gridPoint;

// An item's heading on the grid in quarter turns clockwise from north.
int quarterOf(const guidance_fixture::GridFinder& find, const RouteItem& item) {
  const bool eastward = item.edge < find.northEdge(0, 0);
  return (eastward ? 1 : 0) + (item.direction == 1 ? 2 : 0);
}

// A departure exactly at a junction lies at the end of the edge it snapped
// to: the first item is 0 m, and the first manoeuvre is measured on that
// edge as a whole, never as if the car came from the north.
TEST(GuidanceEndsTest, FirstTurnFromTheEndOfTheStartEdge) {
  GuidanceRig rig(3, 3);
  int rights = 0;
  int lefts = 0;
  for (auto [row, column] : {std::pair{0, 1}, std::pair{2, 1}, std::pair{1, 0}, std::pair{1, 2}}) {
    SCOPED_TRACE(testing::Message() << "to " << row << "," << column);
    const uint32_t id = rig.computeRoute({gridPoint(1, 1), gridPoint(row, column)});
    ASSERT_NE(id, 0u);
    rtg::Route* route = rig.routeById(id);
    ASSERT_NE(route, nullptr);
    if (route->leg(0).itemCount() < 2 || route->item(0, 0).length != 0) continue;
    const int turn = (quarterOf(rig.find, route->item(0, 1)) - quarterOf(rig.find, route->item(0, 0)) + 4) % 4;
    RoutePointInfo* first = route->pointInfo(0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->ensureManeuver(*route, 0, 0));
    const ManoeuvreRecord m = first->maneuver;
    if (turn == 0) {
      EXPECT_TRUE(m.kind == 1 || (m.kind == 2 && m.a == 4)) << m.kind << "/" << m.a;
    } else {
      ASSERT_NE(turn, 2) << "no route turns back at its start";
      EXPECT_EQ(m.kind, 2u);
      EXPECT_EQ(m.a, turn == 1 ? 2u : 6u);
      ++(turn == 1 ? rights : lefts);
    }
  }
  EXPECT_GE(rights, 1);
  EXPECT_GE(lefts, 1);
}

// Driven to its destination, a route of two items says no empty job, and
// nothing follows "destination_reached" while the car waits there.
TEST(GuidanceEndsTest, TheDestinationIsSaidLast) {
  GuidanceRig rig(3, 3);
  rig.loadVoice();
  const uint32_t id = rig.computeRoute({gridPoint(0, 0.5), gridPoint(0.5, 1)});
  ASSERT_NE(id, 0u);
  ASSERT_EQ(rig.routeById(id)->leg(0).itemCount(), 2u);
  ASSERT_TRUE(rig.nav->startWithRoute(id, 170));
  int second = 0;
  for (const DriveFix& f : rig.drive({{0, 0.5}, {0, 1}, {0.5, 1}}, 10)) {
    rig.nav->onGpsData(rig.fixAt(f.position, second++, f.course));
  }
  for (int i = 0; i < 5; ++i) rig.nav->onGpsData(rig.fixAt(gridPoint(0.5, 1), second++, 0, 0));
  const std::vector<std::string> said = rig.spokenTexts();
  ASSERT_FALSE(said.empty());
  for (const std::string& text : said) EXPECT_FALSE(text.empty());
  EXPECT_EQ(said.back().rfind("destination_reached", 0), 0u) << said.back();
}

// A routing point may be kept after the guidance and routing cores are
// gone; releasing it then touches neither (the sanitizer build checks).
TEST(GuidanceEndsTest, RoutingPointsOutliveTheCores) {
  std::optional<kanagom::usrObject> kept;
  {
    GuidanceRig rig(3, 3);
    kept = rig.routingPoint("departure", gridPoint(0, 0.5));
    ASSERT_NE(kept->profileOf(), nullptr);
    rig.nav.reset();
    rig.core.reset();
    EXPECT_EQ(kept->profileOf(), nullptr);
  }
  kept.reset();
}

}  // namespace
