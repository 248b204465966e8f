// The side branches of a route at a junction: which are collected, how
// they score, the direction rules of one and two branches, the straight-on
// test, ramps, carriageway crossings and the roundabout entry and exit
// polylines.
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "routing/JunctionBranches.h"
#include "routing/Route.h"
#include "routing/manoeuvre_fixture.h"
#include "support/quiet_routing.h"

namespace {

using manoeuvre_fixture::Country;
using manoeuvre_fixture::scene;

std::vector<TmPoint<int>> pointsOf(const geometry::VectorC& polyline) {
  return std::vector<TmPoint<int>>(polyline.points(), polyline.points() + polyline.count());
}

// At X the route goes straight on (-x_s, x_n) past branches of its class
// and others, one of them a loop that leaves X both ways.
TEST(JunctionBranchesTest, CollectedOnceAndScored) {
  manoeuvre_fixture::Scene& s = scene(Country::kGermany);
  std::unique_ptr<rtg::Route> route = s.route({{"-x_s", "x_n"}});
  rtg::BranchList all;
  rtg::BranchList relevant;
  EXPECT_TRUE(rtg::collectBranches(s.provider, *route, {0, 0}, {0, 1}, all, relevant, false));

  std::map<std::string, int32_t> scores;
  for (const rtg::BranchRecord& b : all) {
    for (const auto& [name, edge] : s.map.edges) {
      if (edge.edge == b.own.edge) {
        EXPECT_EQ(scores.count(name), 0u) << name << " collected twice";
        scores[name] = b.score;
      }
    }
    EXPECT_EQ(b.from, s.key("-x_s"));
    EXPECT_EQ(b.own.length, 0xFFFFFFFFu);
  }
  EXPECT_EQ(scores.size(), 5u);
  EXPECT_EQ(scores.count("x_lp"), 1u);
  EXPECT_EQ(scores["x_r12"], 12);  // its class, right (2) of straight on (4), enterable
  EXPECT_EQ(scores["x_r14"], 14);  // two classes less important
  EXPECT_EQ(scores["x_rx"], 15);   // as x_r12 but not enterable: 3 more
  EXPECT_EQ(scores["x_l"], std::numeric_limits<int32_t>::min());  // more important than the route
  std::vector<int32_t> relevantScores;
  for (const rtg::BranchRecord& b : relevant) relevantScores.push_back(b.score);
  for (int32_t score : relevantScores) EXPECT_LT(score, 14);
  EXPECT_EQ(std::count(relevantScores.begin(), relevantScores.end(), 12), 1);

  // The incoming record keeps what it had: nothing, or its manoeuvre.
  RoutePointInfo* incoming = route->pointInfo(0, 0);
  EXPECT_FALSE(incoming->has(RoutePointInfo::kManeuver));
  incoming->setManeuver(ManoeuvreRecord{6, 0, 0, 255});
  rtg::collectBranches(s.provider, *route, {0, 0}, {0, 1}, all, relevant, true);
  EXPECT_EQ(incoming->maneuver, (ManoeuvreRecord{6, 0, 0, 255}));
}

TEST(JunctionBranchesTest, DirectionRules) {
  const struct {
    uint16_t route;
    uint16_t branch;
    uint32_t word;  // 0: undecided
  } single[] = {
      {175, 185, 3}, {195, 175, 5}, {90, 180, 2}, {270, 180, 6}, {130, 180, 0}, {200, 180, 5},
      {180, 90, 4},   // far enough from straight on
      {170, 175, 3},  // both right of straight on, the route more so
      {185, 200, 4},  // both left of it, the branch more so
      {30, 210, 2}, {250, 160, 6}, {200, 140, 0},  // a branch near straight on
      {100, 280, 2}, {260, 80, 6}, {30, 100, 0}, {20, 215, 0},  // opposite or not
  };
  for (const auto& c : single) {
    ManoeuvreRecord m = rtg::singleBranchDirection(c.route, c.branch);
    EXPECT_EQ(m.kind == 0 ? 0u : m.a, c.word) << c.route << " " << c.branch;
    EXPECT_EQ(m.kind, c.word == 0 ? 0u : 2u) << c.route << " " << c.branch;
  }

  const struct {
    uint16_t route;
    uint16_t b1;
    uint16_t b2;
    uint32_t word;
  } two[] = {
      {90, 180, 270, 2}, {180, 90, 270, 4}, {270, 90, 180, 6},
      {40, 180, 220, 0},   // smallest angle outside 50..130
      {90, 140, 270, 0},   // no angle near straight on
      {90, 180, 320, 0},   // spread too wide
  };
  for (const auto& c : two) {
    ManoeuvreRecord m = rtg::twoBranchDirection(c.route, c.b1, c.b2);
    EXPECT_EQ(m.kind == 0 ? 0u : m.a, c.word) << c.route;
    EXPECT_EQ(m.kind, c.word == 0 ? 0u : 2u) << c.route;
  }
}

TEST(JunctionBranchesTest, StraightPastTheBranches) {
  auto branchesAt = [](std::vector<uint16_t> angles) {
    rtg::BranchList list;
    for (uint16_t a : angles) {
      list.emplace_back(MapEdgeKey{}, MapEdgeKey{});
      list.back().angle = a;
    }
    return list;
  };
  const rtg::BranchList wide = branchesAt({90, 270, 120});
  EXPECT_FALSE(rtg::isStraightPastBranches(130, wide));
  EXPECT_TRUE(rtg::isStraightPastBranches(135, wide));
  EXPECT_TRUE(rtg::isStraightPastBranches(225, wide));
  EXPECT_FALSE(rtg::isStraightPastBranches(226, wide));
  EXPECT_FALSE(rtg::isStraightPastBranches(180, branchesAt({90, 121})));
  EXPECT_TRUE(rtg::isStraightPastBranches(180, {}));
}

TEST(JunctionBranchesTest, RampConditions) {
  constexpr uint32_t kLink = 0x40000;
  constexpr uint32_t kUrban = 0x8000;
  auto word = [](uint32_t functionClass, uint32_t open, uint32_t more = 0) {
    return functionClass << 11 | open << 16 | more;
  };
  const struct {
    const char* what;
    uint32_t main;
    uint32_t other;
    uint32_t link;
    uint8_t navFlag;
    bool ramp;
  } cases[] = {
      {"motorway exit", word(1, 0), word(1, 0), word(4, 0, kLink), 1, true},
      {"main road is a link", word(1, 0, kLink), word(1, 0), word(4, 0, kLink), 1, false},
      {"other road is a link", word(1, 0), word(1, 0, kLink), word(4, 0, kLink), 1, false},
      {"no link bit", word(1, 0), word(1, 0), word(4, 0), 1, false},
      {"two-way main road", word(1, 2), word(1, 0), word(4, 0, kLink), 1, false},
      {"two-way link", word(1, 0), word(1, 1), word(4, 2, kLink), 1, false},
      {"navigation flag 0", word(1, 0), word(1, 0), word(4, 0, kLink), 0, false},
      {"urban class 1", word(1, 0, kUrban), word(1, 0), word(4, 0, kLink), 1, true},
      {"urban class 2", word(2, 0, kUrban), word(1, 0), word(4, 0, kLink), 1, false},
      {"rural class 3", word(3, 0), word(1, 0), word(4, 0, kLink), 1, true},
      {"rural class 4", word(4, 0), word(1, 0), word(4, 0, kLink), 1, false},
      {"link more important than the other road", word(1, 0), word(5, 1), word(4, 0, kLink), 1, false},
  };
  testsupport::QuietRouting quiet;
  for (const auto& c : cases) {
    RoutePointInfo link(RouteItem{});
    link.attributes = c.link;
    link.navFlag = c.navFlag;
    link.groups = RoutePointInfo::kAttributes | RoutePointInfo::kNavData;
    EXPECT_EQ(rtg::isRampOf(quiet, c.main, c.other, link), c.ramp) << c.what;
  }
}

// Crossing the dual carriageway at D: the route's item before the median
// piece is where it is found.
TEST(JunctionBranchesTest, CarriagewayCrossing) {
  manoeuvre_fixture::Scene& s = scene(Country::kGermany);
  std::unique_ptr<rtg::Route> route = s.route({{"-d_s", "d_m", "d_n"}});
  rtg::BranchList all;
  rtg::BranchList relevant;
  rtg::collectBranches(s.provider, *route, {0, 0}, {0, 2}, all, relevant, false);
  rtg::ItemPlace found{9, 9};
  EXPECT_TRUE(rtg::findCarriagewayCrossing(s.provider, *route, {0, 0}, {0, 2}, all, found));
  EXPECT_EQ(found, (rtg::ItemPlace{0, 0}));
  // Not within a stretch that holds only one of the carriageways.
  EXPECT_FALSE(rtg::findCarriagewayCrossing(s.provider, *route, {0, 1}, {0, 2}, all, found));
  // Nothing is announced for crossing it.
  EXPECT_EQ(s.maneuver(*route, 0, 0).kind, 1u);
  EXPECT_EQ(s.maneuver(*route, 0, 1).kind, 1u);

  // A plain crossing has none.
  std::unique_ptr<rtg::Route> plain = s.route({{"-t_s", "t_e"}});
  rtg::collectBranches(s.provider, *plain, {0, 0}, {0, 1}, all, relevant, false);
  EXPECT_FALSE(rtg::findCarriagewayCrossing(s.provider, *plain, {0, 0}, {0, 1}, all, found));
}

// At R3 the road from the south splits into an entry and an exit piece:
// the roundabout is measured from the road before the split and to the
// road after it.
TEST(JunctionBranchesTest, RoundaboutEntryAndExitPolylines) {
  manoeuvre_fixture::Scene& s = scene(Country::kGermany);
  const auto polyline = [&s](const char* item) { return s.map.polyline(s.key(item)); };

  std::unique_ptr<rtg::Route> in = s.route({{"-v_p", "-v_in", "R3.v_in", "R3.v_e", "v_n"}});
  EXPECT_EQ(pointsOf(rtg::roundaboutEntryPolyline(s.provider, *in, {0, 1})), polyline("-v_p"));
  EXPECT_EQ(pointsOf(rtg::roundaboutExitPolyline(s.provider, *in, {0, 4})), polyline("v_n"));
  EXPECT_EQ(s.maneuver(*in, 0, 1),
            (ManoeuvreRecord{5, 2 | 180u << 16, s.metres("R3.v_in") + s.metres("R3.v_e"), 255}));

  std::unique_ptr<rtg::Route> out = s.route({{"-v_n", "R3.v_n", "R3.v_w", "v_out", "v_p"}});
  EXPECT_EQ(pointsOf(rtg::roundaboutEntryPolyline(s.provider, *out, {0, 0})), polyline("-v_n"));
  EXPECT_EQ(pointsOf(rtg::roundaboutExitPolyline(s.provider, *out, {0, 3})), polyline("v_p"));
  EXPECT_EQ(s.maneuver(*out, 0, 0),
            (ManoeuvreRecord{5, 2 | 180u << 16, s.metres("R3.v_n") + s.metres("R3.v_w"), 255}));
  // The exit piece as the route's last item: its own polyline.
  std::unique_ptr<rtg::Route> ends = s.route({{"-v_n", "R3.v_n", "R3.v_w", "v_out"}});
  EXPECT_EQ(pointsOf(rtg::roundaboutExitPolyline(s.provider, *ends, {0, 3})), polyline("v_out"));

  // The sense of the ring from the roads that meet at the entry.
  RoutePointInfo before = *in->pointInfo(0, 1);
  RoutePointInfo ring = *in->pointInfo(0, 2);
  EXPECT_EQ(rtg::roundaboutIsAnticlockwise(s.provider, before, ring), std::optional<bool>(true));
  std::unique_ptr<rtg::Route> clockwise = s.route({{"-sg", "R2.sg", "sh"}});
  before = *clockwise->pointInfo(0, 0);
  ring = *clockwise->pointInfo(0, 1);
  EXPECT_EQ(rtg::roundaboutIsAnticlockwise(s.provider, before, ring), std::optional<bool>(false));
}

}  // namespace
