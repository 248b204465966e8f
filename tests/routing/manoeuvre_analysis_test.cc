// Manoeuvres of routes over the junction maps of manoeuvre_fixture: turns,
// forks, ramps, roundabouts, connectors, the route's end and via points,
// the weights, and the records the analysis locks and fills.
#include <gtest/gtest.h>

#include <optional>

#include "routing/ManoeuvreAnalysis.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "routing/manoeuvre_fixture.h"

namespace {

using manoeuvre_fixture::Country;
using manoeuvre_fixture::scene;

// An expected record; an empty word carries nothing for its kind.
struct Expected {
  uint32_t kind;
  std::optional<uint32_t> a;
  std::optional<uint32_t> b;
  uint32_t weight;
};

void expectRecord(const ManoeuvreRecord& got, const Expected& want, const std::string& what) {
  EXPECT_EQ(got.kind, want.kind) << what;
  EXPECT_EQ(want.a.value_or(got.a), got.a) << what;
  EXPECT_EQ(want.b.value_or(got.b), got.b) << what;
  EXPECT_EQ(got.weight, want.weight) << what;
}

const Expected kFollow{1, {}, {}, 0};

uint32_t roundaboutWord(uint32_t exits, int angle) { return exits | uint32_t{static_cast<uint16_t>(angle)} << 16; }

struct AnalysisCase {
  const char* what;
  Country country;
  std::vector<std::vector<std::string>> legs;
  uint32_t leg;
  uint32_t item;
  Expected want;
};

TEST(ManoeuvreAnalysisTest, JunctionsForksAndRamps) {
  const AnalysisCase cases[] = {
      {"destination", Country::kGermany, {{"-t_s", "t_n"}}, 0, 1, {6, {}, {}, 255}},
      {"via point turning back", Country::kGermany, {{"-t_s", "t_n"}, {"-t_n", "t_e"}}, 0, 1, {2, 8, {}, 255}},
      // A short via item is not passed over as a connector of the junction.
      {"short via point turning back", Country::kGermany, {{"-t_s", "t_n:12"}, {"-t_n:12", "t_e"}}, 0, 1,
       {2, 8, {}, 255}},
      {"right at a crossing", Country::kGermany, {{"-t_s", "t_e"}}, 0, 0, {2, 2, {}, 170}},
      {"turn just before the end", Country::kGermany, {{"-t_s", "t_e:8"}}, 0, 0, kFollow},
      {"ramp on the right, right-hand traffic", Country::kGermany, {{"-m_s", "m_r"}}, 0, 0, {4, 1, {}, 255}},
      {"ramp on the left, right-hand traffic", Country::kGermany, {{"-l_s", "l_r"}}, 0, 0, {2, 5, {}, 255}},
      {"ramp on the left, left-hand traffic", Country::kBritain, {{"-l_s", "l_r"}}, 0, 0, {4, 0, {}, 255}},
      {"ramp on the right, left-hand traffic", Country::kBritain, {{"-m_s", "m_r"}}, 0, 0, {2, 3, {}, 255}},
      {"motorway fork, left branch", Country::kGermany, {{"-f_s", "f_l"}}, 0, 0, {3, 0, {}, 255}},
      {"motorway fork, right branch", Country::kGermany, {{"-f_s", "f_r"}}, 0, 0, {3, 1, {}, 255}},
      {"two-way fork, vendor 2", Country::kGermanyVendor2, {{"-g_s", "g_l"}}, 0, 0, {3, 0, {}, 255}},
      {"two-way fork, other vendor", Country::kGermany, {{"-g_s", "g_l"}}, 0, 0, {2, 5, {}, 170}},
      {"past a ramp of the road", Country::kGermany, {{"-k_s", "k_n"}}, 0, 0, kFollow},
      {"branch coming back onto the route", Country::kGermany, {{"-j_s", "j_a"}, {"-j_a", "j_s"}}, 0, 0, kFollow},
      {"branches irrelevant once told apart", Country::kGermany, {{"-w_s", "w_l"}}, 0, 0, {2, 5, {}, 0}},
      {"low-weight branch", Country::kGermany, {{"-y_s", "y_e"}}, 0, 0, {2, 2, {}, 85}},
      {"more important branch", Country::kGermany, {{"-z_s", "z_e"}}, 0, 0, {2, 2, {}, 255}},
  };
  for (const AnalysisCase& c : cases) {
    manoeuvre_fixture::Scene& s = scene(c.country);
    std::unique_ptr<rtg::Route> route = s.route(c.legs);
    expectRecord(s.maneuver(*route, c.leg, c.item), c.want, c.what);
  }
}

TEST(ManoeuvreAnalysisTest, Roundabouts) {
  manoeuvre_fixture::Scene& s = scene(Country::kGermany);
  const uint32_t r1 = s.metres("R1.ra") + s.metres("R1.rb");
  const uint32_t r1Round = s.metres("R1.rd") + r1 + s.metres("R1.rc");
  const uint32_t r2Round = s.metres("R2.sg") + s.metres("R2.sh") + s.metres("R2.si");
  const AnalysisCase cases[] = {
      {"second exit, entered from a one-way road", Country::kGermany, {{"-ra", "R1.ra", "R1.rb", "rc"}}, 0, 0,
       {5, roundaboutWord(2, 180), r1, 255}},
      {"ring items", Country::kGermany, {{"-ra", "R1.ra", "R1.rb", "rc"}}, 0, 1, kFollow},
      {"all the way round, anticlockwise", Country::kGermany,
       {{"-rd", "R1.rd", "R1.ra", "R1.rb", "R1.rc", "rd"}}, 0, 0, {5, roundaboutWord(3, 359), r1Round, 255}},
      {"first exit, clockwise", Country::kGermany, {{"-sg", "R2.sg", "sh"}}, 0, 0,
       {5, roundaboutWord(1, 270 - 360), s.metres("R2.sg"), 255}},
      {"all the way round, clockwise", Country::kGermany, {{"-sg", "R2.sg", "R2.sh", "R2.si", "sg"}}, 0, 0,
       {5, roundaboutWord(3, -360), r2Round, 255}},
      {"route ending on the ring", Country::kGermany, {{"-rb", "R1.rb", "R1.rc"}}, 0, 0, kFollow},
      // The side road at the entry node is not passed on the ring.
      {"another road at the entry", Country::kGermany, {{"-xa", "R4.xa", "xb"}}, 0, 0,
       {5, roundaboutWord(1, 90), s.metres("R4.xa"), 255}},
  };
  for (const AnalysisCase& c : cases) {
    std::unique_ptr<rtg::Route> route = s.route(c.legs);
    expectRecord(s.maneuver(*route, c.leg, c.item), c.want, c.what);
  }

  // A route that starts on the ring counts its first item's exit: leaving
  // at rc is the second exit, and only the rest of the ring is driven.
  std::unique_ptr<rtg::Route> onRing = s.route({{"R1.ra", "R1.rb", "rc"}});
  const ManoeuvreRecord m = s.maneuver(*onRing, 0, 0);
  EXPECT_EQ(m.kind, 5u);
  EXPECT_EQ(m.a & 0xFF, 2u);
  EXPECT_EQ(m.b, s.metres("R1.rb"));
}

// Connectors after a junction say nothing; the turn is decided against the
// first proper item after them, and the records of the whole stretch are
// filled by one request.
TEST(ManoeuvreAnalysisTest, ConnectorsAndTheStretch) {
  manoeuvre_fixture::Scene& s = scene(Country::kGermany);
  std::unique_ptr<rtg::Route> route = s.route({{"-c_s", "c_k", "c_j", "c_e"}}, 4);
  route->pointInfo(0, 3);
  ASSERT_TRUE(route->lockPoint(0, 3, true));

  ManoeuvreRecord out;
  ASSERT_TRUE(rtg::computeManeuver(s.provider, *route, 0, 0, out));
  expectRecord(out, {2, 2, {}, 170}, "the junction");
  // Locked before stays locked; nothing else stays locked.
  EXPECT_TRUE(route->isPointLocked(0, 3));
  for (uint32_t item = 0; item < 3; ++item) EXPECT_FALSE(route->isPointLocked(0, item)) << item;

  // The connectors got theirs with the same request: asking again costs
  // nothing.
  s.provider.calls = 0;
  const int polylines = s.core->edgePointCalls;
  expectRecord(s.maneuver(*route, 0, 1), kFollow, "15 m piece");
  expectRecord(s.maneuver(*route, 0, 2), kFollow, "piece of navigation flag 0");
  EXPECT_EQ(s.provider.calls, 0);
  EXPECT_EQ(s.core->edgePointCalls, polylines);

  // Asked from a connector, the stretch starts at the junction before it.
  std::unique_ptr<rtg::Route> again = s.route({{"-c_s", "c_k", "c_j", "c_e"}}, 4);
  expectRecord(s.maneuver(*again, 0, 2), kFollow, "connector asked first");
  expectRecord(s.maneuver(*again, 0, 0), {2, 2, {}, 170}, "then the junction");
  for (uint32_t item = 0; item < 4; ++item) EXPECT_FALSE(again->isPointLocked(0, item)) << item;
}

// Where a polyline that must be measured cannot be loaded, nothing is
// announced rather than a wrong turn.
TEST(ManoeuvreAnalysisTest, UnmeasurablePolylinesAnnounceNothing) {
  manoeuvre_fixture::Scene& s = scene(Country::kGermany);
  struct Hidden {
    const char* edge;
    std::vector<std::string> items;
  };
  const Hidden cases[] = {
      {"t_e", {"-t_s", "t_e"}},            // the route's next item
      {"t_n", {"-t_s", "t_e"}},            // a branch
      {"rc", {"-ra", "R1.ra", "R1.rb", "rc"}},  // a roundabout's exit
      {"m_r", {"-m_s", "m_r"}},            // a ramp
  };
  for (const Hidden& c : cases) {
    s.core->hidden = {s.map.edges.at(c.edge).edge};
    std::unique_ptr<rtg::Route> route = s.route({c.items});
    expectRecord(s.maneuver(*route, 0, 0), kFollow, c.edge);
  }
  s.core->hidden.clear();
}

// The traffic side and the data vendor come from the atlas sheets.
TEST(ManoeuvreAnalysisTest, CountryOfTheMap) {
  const struct {
    Country country;
    bool leftHand;
    uint8_t vendor;
  } cases[] = {{Country::kGermany, false, 0}, {Country::kGermanyVendor2, false, 2}, {Country::kBritain, true, 0}};
  for (const auto& c : cases) {
    manoeuvre_fixture::Scene& s = scene(c.country);
    std::unique_ptr<rtg::Route> route = s.route({{"-t_s", "t_n"}});
    RoutePointInfo* record = route->pointInfo(0, 0);
    EXPECT_EQ(rtg::isLeftHandTrafficMap(*route, *record), c.leftHand);
    EXPECT_EQ(rtg::dataVendorId(*route, *record), c.vendor);
  }
}

}  // namespace
