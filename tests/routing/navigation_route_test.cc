// Placing GPS fixes on routes laid out by snap_fixtures.py, which also
// measures, independently of the program, how far each fix lies from the
// place it should snap to.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gps_core/GpsFixRecord.h"
#include "routing/NavigationRoute.h"
#include "routing/route_fixture.h"
#include "support/test_support.h"

namespace {

using navigation::NavigationRoute;
using navigation::SnappedRoutePosition;
using route_fixture::FakeCore;

struct Fix {
  TmPoint<int> position;
  int32_t metres;  // to the place it should snap to
  int32_t other;   // to a nearer place it must not snap to; -1 none
};

// A route of one leg laid out by the script, its fixes, and the core that
// gives the items' polylines.
struct Scenario {
  explicit Scenario(const std::string& name) {
    testsupport::CommandResult r = testsupport::runCommand(
        testsupport::pythonCommand(AMBREL_TEST_DATA_DIR "/snap_fixtures.py") + " " + name);
    EXPECT_EQ(r.exitCode, 0);
    std::istringstream lines(r.output);
    std::string word;
    while (lines >> word) {
      if (word == "item") {
        uint32_t edge, length;
        lines >> edge >> length;
        std::string rest;
        std::getline(lines, rest);
        std::istringstream coordinates(rest);
        std::vector<TmPoint<int>>& points = core.polylines[static_cast<uint16_t>(edge)];
        for (int x, y; coordinates >> x >> y;) points.push_back({x, y});
        items.push_back(RouteItem{20, 0, static_cast<uint16_t>(edge), 0, length, length * 100});
      } else {
        Fix fix;
        lines >> fix.position.x >> fix.position.y >> fix.metres >> fix.other;
        fixes.push_back(fix);
      }
    }
  }

  // A navigation route over a fresh route of the items.
  std::unique_ptr<NavigationRoute> follow() {
    return std::make_unique<NavigationRoute>(&core.addRoute({items}));
  }

  FakeCore core;
  std::vector<RouteItem> items;
  std::vector<Fix> fixes;
};

// A fix at `position` with the given speed (km/h, -1 none), course (0x7FFF
// none) and time of day (seconds after midnight); the rest absent.
GpsFixRecord fixAt(TmPoint<int> position, int16_t speed = -1, int16_t course = 0x7FFF, uint32_t seconds = 43200,
                   uint32_t date = GpsFixRecord::kNoDate) {
  GpsFixRecord fix = clearedGpsFix();
  fix.date = date;
  fix.longitude = position.x;
  fix.latitude = position.y;
  fix.speed = speed;
  fix.course = course;
  fix.time = (seconds / 3600) << 16 | (seconds / 60 % 60) << 8 | seconds % 60;
  return fix;
}

TEST(NavigationRouteTest, TheFirstWindowKeepsToTheOutgoingBranchOfAHairpin) {
  Scenario hairpin("hairpin");
  ASSERT_EQ(hairpin.fixes.size(), 3u);
  std::unique_ptr<NavigationRoute> navigation = hairpin.follow();
  SnappedRoutePosition out;

  // 90 km/h: placed one second (25 m) past the nearest point at 50 m.
  ASSERT_TRUE(navigation->snapToRoute(fixAt(hairpin.fixes[0].position, 90, 90, 43200), out));
  EXPECT_EQ(out.item(), 0u);
  EXPECT_NEAR(out.offset(), 75, 1);
  EXPECT_EQ(out.snapDistance(), hairpin.fixes[0].metres);

  // One second later at 90 km/h the vehicle is expected 25 m on, so the
  // first window covers 75 m ahead and never reaches the way back, which
  // lies nearer to the fix.
  ASSERT_LT(hairpin.fixes[1].other, hairpin.fixes[1].metres);
  ASSERT_TRUE(navigation->snapToRoute(fixAt(hairpin.fixes[1].position, 90, 90, 43201), out));
  EXPECT_EQ(out.item(), 1u);
  EXPECT_EQ(out.snapDistance(), 12);
  EXPECT_EQ(out.snapDistance(), hairpin.fixes[1].metres);
  EXPECT_NEAR(out.offset(), 45, 1);
  EXPECT_EQ(navigation->lastSnapped().item(), 1u);
}

TEST(NavigationRouteTest, TheTimeSinceTheLastFixSetsTheWindow) {
  Scenario hairpin("hairpin");
  ASSERT_EQ(hairpin.fixes.size(), 3u);
  const uint32_t day = 2026u << 16 | 12u << 8 | 15u;
  struct Case {
    const char* name;
    uint32_t firstDate, secondDate;
    bool answer;
  };
  // From 23:59:58 to 00:00:01: three seconds by the dates, but by the times
  // of day a negative span, which counts as none. Three seconds at 90 km/h
  // make a 225 m window that reaches the fix's item; none makes a 75 m
  // window whose far end, 23 m from the fix, is taken.
  const Case cases[] = {
      {"dates", day, day + 1, true},
      {"times of day", GpsFixRecord::kNoDate, GpsFixRecord::kNoDate, false},
      {"one date missing", day, GpsFixRecord::kNoDate, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<NavigationRoute> navigation = hairpin.follow();
    SnappedRoutePosition out;
    ASSERT_TRUE(navigation->snapToRoute(fixAt(hairpin.fixes[0].position, 90, 90, 86398, c.firstDate), out));
    EXPECT_EQ(navigation->snapToRoute(fixAt(hairpin.fixes[2].position, 90, 90, 1, c.secondDate), out), c.answer)
        << c.name;
    if (c.answer) {
      EXPECT_EQ(out.snapDistance(), hairpin.fixes[2].metres) << c.name;
    } else {
      EXPECT_GT(out.snapDistance(), 20) << c.name;
      EXPECT_LE(out.snapDistance(), 25) << c.name;
    }
  }
}

// Without speed 25 m are expected: the windows end after item 0 and after
// item 5; the fix lies 5 m from item 8, 4.2 km on. Seven minutes after the
// first fix the whole route places it there; one second after it no
// vehicle can have got there (50 m + 2 s × 10 m/s allowed), so it stays
// placed in the first window (item 0), as far off it as it is.
TEST(NavigationRouteTest, AFixBeyondBothWindowsIsPlacedByTheWholeRouteWhenItCanBeReached) {
  Scenario straight("straight");
  ASSERT_EQ(straight.fixes.size(), 2u);
  struct Case {
    uint32_t seconds;
    bool onRoute;
    uint32_t item;
  };
  for (const Case c : {Case{420, true, 8}, Case{1, false, 0}}) {
    std::unique_ptr<NavigationRoute> navigation = straight.follow();
    SnappedRoutePosition out;
    ASSERT_TRUE(navigation->snapToRoute(fixAt(straight.fixes[0].position, -1, 0x7FFF, 43200), out));
    EXPECT_EQ(out.item(), 0u);
    EXPECT_EQ(out.snapDistance(), straight.fixes[0].metres);

    EXPECT_EQ(navigation->snapToRoute(fixAt(straight.fixes[1].position, -1, 0x7FFF, 43200 + c.seconds), out),
              c.onRoute)
        << c.seconds;
    EXPECT_EQ(out.item(), c.item) << c.seconds;
    if (c.onRoute) {
      EXPECT_NEAR(out.offset(), 200, 1);
      EXPECT_EQ(out.snapDistance(), straight.fixes[1].metres);
    } else {
      EXPECT_GT(out.snapDistance(), 3000) << c.seconds;
    }
  }
}

// A fix 40 m off the way out, 20 m from the way back, which lies some
// 430 m further on: one second after the last fix at 30 km/h (95 m
// allowed) it stays placed on the way out, off the route; a minute later the
// way back takes it.
TEST(NavigationRouteTest, TheOtherLegOfABendIsTakenOnlyWhenItCanBeReached) {
  Scenario bend("bend");
  ASSERT_EQ(bend.fixes.size(), 2u);
  ASSERT_LT(bend.fixes[1].other, bend.fixes[1].metres);
  struct Case {
    uint32_t seconds;
    bool onRoute;
    uint32_t item;
    int32_t snapDistance;
  };
  const Case cases[] = {{1, false, 1, bend.fixes[1].metres}, {60, true, 5, bend.fixes[1].other}};
  for (const Case& c : cases) {
    std::unique_ptr<NavigationRoute> navigation = bend.follow();
    SnappedRoutePosition out;
    ASSERT_TRUE(navigation->snapToRoute(fixAt(bend.fixes[0].position, 30, 90, 43200), out));
    EXPECT_EQ(navigation->snapToRoute(fixAt(bend.fixes[1].position, 30, 90, 43200 + c.seconds), out), c.onRoute)
        << c.seconds;
    EXPECT_EQ(out.item(), c.item) << c.seconds;
    EXPECT_EQ(out.snapDistance(), c.snapDistance) << c.seconds;
  }
}

TEST(NavigationRouteTest, TheSamePositionAgainAnswersTheCachedPlace) {
  Scenario straight("straight");
  std::unique_ptr<NavigationRoute> navigation = straight.follow();
  SnappedRoutePosition first;
  ASSERT_TRUE(navigation->snapToRoute(fixAt(straight.fixes[0].position, -1, 0x7FFF, 43200), first));

  SnappedRoutePosition again;
  EXPECT_TRUE(navigation->snapToRoute(fixAt(straight.fixes[0].position, 50, 10, 43260), again));
  EXPECT_TRUE(again == first);
  EXPECT_EQ(again.point(), first.point());
  EXPECT_EQ(again.snapDistance(), first.snapDistance());
  // Not merged: the last fix keeps its time and lack of speed.
  EXPECT_EQ(navigation->lastFix().time, fixAt({0, 0}).time);
  EXPECT_EQ(navigation->lastFix().speed, -1);

  // A fix without position answers false with the output reset.
  GpsFixRecord noPosition = fixAt(straight.fixes[1].position);
  noPosition.latitude = GpsFixRecord::kNoCoordinate;
  EXPECT_FALSE(navigation->snapToRoute(noPosition, again));
  EXPECT_FALSE(again.isValid() || again.hasPoint());
  EXPECT_EQ(again.snapDistance(), -1);
}

TEST(NavigationRouteTest, OnlySnapsWithin20MetresAnswerTrueButAllAreKept) {
  Scenario offsets("offsets");
  ASSERT_EQ(offsets.fixes.size(), 3u);
  struct Case {
    size_t fix;
    int32_t metres;
    bool answer;
  };
  const Case cases[] = {{0, 22, false}, {1, 20, true}, {2, 27, false}};
  for (const Case& c : cases) {
    std::unique_ptr<NavigationRoute> navigation = offsets.follow();
    SnappedRoutePosition out;
    EXPECT_EQ(navigation->snapToRoute(fixAt(offsets.fixes[c.fix].position), out), c.answer) << c.metres;
    EXPECT_EQ(offsets.fixes[c.fix].metres, c.metres);
    // Kept as the last snapped position whatever the answer.
    EXPECT_EQ(out.snapDistance(), c.metres);
    EXPECT_EQ(navigation->lastSnapped().snapDistance(), c.metres);
    EXPECT_EQ(out.item(), 0u);
  }
}

TEST(NavigationRouteTest, HeadingAndOneSecondAhead) {
  Scenario west("west");
  ASSERT_EQ(west.fixes.size(), 1u);
  const TmPoint<int> here = west.fixes[0].position;
  struct Case {
    const char* name;
    int16_t earlierSpeed;  // a fix 10 m further east before, -2 none
    int16_t speed;
    int16_t course;
    int16_t heading;
    uint32_t offset;  // the nearest point is 100 m along the item
  };
  const Case cases[] = {
      {"no speed, no course", -2, -1, 0x7FFF, 0x7FFF, 100},
      {"no speed: the course", -2, -1, 123, 123, 100},
      {"below 4 km/h: the course", -2, 3, 123, 123, 100},
      {"below 4 km/h: the last heading", 36, 3, 123, -90, 100},
      {"the road running west", -2, 36, 0x7FFF, -90, 110},
      {"a course within 45 degrees", -2, 36, 300, -90, 110},
      {"a course further off", -2, 36, 200, 200, 110},
      {"4 km/h is one metre a second", -2, 4, 0x7FFF, -90, 101},
  };
  for (const Case& c : cases) {
    std::unique_ptr<NavigationRoute> navigation = west.follow();
    SnappedRoutePosition out;
    if (c.earlierSpeed != -2) {
      TmPoint<int> before{here.x + 503, here.y};
      navigation->snapToRoute(fixAt(before, c.earlierSpeed, 0x7FFF, 43199), out);
    }
    ASSERT_TRUE(navigation->snapToRoute(fixAt(here, c.speed, c.course, 43200), out)) << c.name;
    EXPECT_EQ(out.heading(), c.heading) << c.name;
    EXPECT_NEAR(out.offset(), c.offset, 1) << c.name;
    EXPECT_EQ(out.snapDistance(), west.fixes[0].metres) << c.name;
  }
}

TEST(NavigationRouteTest, OfEquallyNearPlacesTheOneNearerToTheHintWins) {
  // Out along edge 5, round a short loop, and back along edge 5: a fix beside
  // the road is equally near to items 0 and 2.
  FakeCore core;
  core.polylines[5] = {{34200000, 180000000}, {34205029, 180000000}};
  core.polylines[6] = {{34205029, 180000000}, {34205029, 180000100}, {34205029, 180000000}};
  rtg::Route& route = core.addRoute({{RouteItem{20, 0, 5, 0, 100, 10000}, RouteItem{20, 0, 6, 0, 6, 600},
                                      RouteItem{20, 0, 5, 1, 100, 10000}}});
  NavigationRoute navigation(&route);
  const GpsFixRecord fix = fixAt({34202000, 180000150});
  struct Case {
    const char* name;
    rtg::RoutePosition hint;
    uint32_t item;
  };
  const Case cases[] = {
      {"no hint: the first", rtg::RoutePosition(), 0},
      {"hint on the way back", rtg::RoutePosition(&route, 0, 2, 80), 2},
      {"hint on the way out", rtg::RoutePosition(&route, 0, 0, 10), 0},
  };
  for (const Case& c : cases) {
    SnappedRoutePosition best = navigation.searchNearest(fix, rtg::RoutePosition(&route, 0, 0, 0), 1000, 0, c.hint);
    EXPECT_EQ(best.item(), c.item) << c.name;
  }
}

TEST(NavigationRouteTest, DestructionRemovesTheRouteFromItsCore) {
  Scenario west("west");
  std::unique_ptr<NavigationRoute> navigation = west.follow();
  uint32_t id = navigation->route()->id();
  EXPECT_EQ(west.core.routes.count(id), 1u);
  navigation.reset();
  EXPECT_EQ(west.core.routes.count(id), 0u);
  EXPECT_EQ(west.core.removals, 1);
}

}  // namespace
