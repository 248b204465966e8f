// Junction angles, direction sectors and exit directions: random junctions
// against junction_angles.py, the exact cases on small drawn junctions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <sstream>

#include "foundation/geometry/polyline.h"
#include "routing/ExitDirections.h"
#include "routing/JunctionGeometry.h"
#include "routing_core/PolylineBearing.h"
#include "support/quiet_routing.h"
#include "support/test_support.h"

namespace {

using Points = std::vector<TmPoint<int>>;

constexpr double kRadius = 6380935.276;
constexpr double kMasPerRadian = 180 / std::numbers::pi * 3600000;
// The junction every drawn road starts or ends at: 10 E, 50 N.
constexpr TmPoint<int> kJunction{36000000, 180000000};

// The point `east` and `north` metres from `from`.
TmPoint<int> shifted(TmPoint<int> from, double east, double north) {
  double cosLat = std::cos(from.y / kMasPerRadian);
  return {from.x + static_cast<int>(std::lround(east / (kRadius * cosLat) * kMasPerRadian)),
          from.y + static_cast<int>(std::lround(north / kRadius * kMasPerRadian))};
}

// Points given in metres east and north of the junction.
Points metres(std::initializer_list<std::pair<double, double>> offsets) {
  Points points;
  for (auto [east, north] : offsets) points.push_back(shifted(kJunction, east, north));
  return points;
}

// A straight road of `length` metres leaving the junction at `bearing`
// degrees.
Points leaving(double bearing, double length = 100) {
  double b = bearing / 180 * std::numbers::pi;
  return metres({{0, 0}, {length * std::sin(b), length * std::cos(b)}});
}

uint16_t angle(const Points& in, const Points& out) {
  return rtg::junctionAngle(geometry::VectorC(in), geometry::VectorC(out));
}

Points parsePoints(const std::string& text) {
  std::istringstream in(text);
  Points points;
  for (int x, y; in >> x >> y;) points.push_back({x, y});
  return points;
}

TEST(JunctionGeometryTest, AnglesAndBearingsMatchTheReferenceOnRandomJunctions) {
  testsupport::CommandResult r = testsupport::runCommand(
      "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_TEST_DATA_DIR "/junction_angles.py") + " 1000 56");
  ASSERT_EQ(r.exitCode, 0);
  std::istringstream lines(r.output);
  int compared = 0;
  for (std::string line; std::getline(lines, line);) {
    // in POINTS | out POINTS | b25 b0 b25 b0 | angle
    size_t bar1 = line.find('|');
    size_t bar2 = line.find('|', bar1 + 1);
    size_t bar3 = line.find('|', bar2 + 1);
    ASSERT_NE(bar3, std::string::npos) << line;
    Points in = parsePoints(line.substr(3, bar1 - 3));
    Points out = parsePoints(line.substr(bar1 + 6, bar2 - bar1 - 6));
    std::istringstream tail(line.substr(bar2 + 1));
    double want[4];
    tail >> want[0] >> want[1] >> want[2] >> want[3];
    int wantAngle = std::stoi(line.substr(bar3 + 1));
    geometry::VectorC inView(in), outView(out);
    uint32_t last = inView.count() - 1;
    EXPECT_DOUBLE_EQ(rtg::polylineBearing(inView, last, false, 25), want[0]) << line;
    EXPECT_DOUBLE_EQ(rtg::polylineBearing(inView, last, false, 0), want[1]) << line;
    EXPECT_DOUBLE_EQ(rtg::polylineBearing(outView, 0, true, 25), want[2]) << line;
    EXPECT_DOUBLE_EQ(rtg::polylineBearing(outView, 0, true, 0), want[3]) << line;
    ASSERT_EQ(rtg::junctionAngle(inView, outView), wantAngle) << line;
    ++compared;
  }
  EXPECT_EQ(compared, 1000);
}

TEST(JunctionGeometryTest, ExactJunctions) {
  const Points north = metres({{0, -100}, {0, 0}});
  const Points east = metres({{-100, 0}, {0, 0}});
  struct Case {
    const char* what;
    Points in;
    Points out;
    uint16_t angle;
  };
  const Case cases[] = {
      {"straight on", north, leaving(0), 180},
      {"right angle to the right", north, leaving(90), 90},
      {"right angle to the left", north, leaving(270), 270},
      // Whole degrees say 10, a sharp right, but the road leaves on the left.
      {"almost back, on the left", north, metres({{0, 0}, {-1, -6}, {16, -25}}), 359},
      {"almost back, on the right", north, metres({{0, 0}, {1, -6}, {-16, -25}}), 1},
      // Sharp turns whose side agrees with their angle keep it (the values
      // as junction_angles.py computes them).
      {"sharp right", north, leaving(160), 19},
      {"sharp left", north, leaving(200), 340},
      // A gap 5 m to the east of a straight road: the connector is averaged in.
      {"gap, straight on", north, metres({{5, 0}, {5, 100}}), 135},
      // A gap outside 160..200 changes nothing.
      {"gap, right angle", north, metres({{0, 5}, {100, 5}}), 90},
      {"gap, left turn", north, metres({{0, 5}, {-100, 5}}), 270},
  };
  for (const Case& c : cases) EXPECT_EQ(angle(c.in, c.out), c.angle) << c.what;

  // A gap below a metre projects to a single point: no connector bearing,
  // so the straight road stays straight instead of turning by 45 degrees.
  Points out = metres({{0, 0}, {100, 0}});
  out[0].x += 1;
  double unused = 0;
  ASSERT_FALSE(rtg::pointBearing(east.back(), out[0], unused));
  EXPECT_EQ(angle(east, out), 180);

  // Polylines of fewer than two points are never read outside.
  EXPECT_EQ(angle(north, Points{kJunction}), 0);
  EXPECT_EQ(angle(Points{}, north), 0);
}

TEST(JunctionGeometryTest, SectorsAndMeans) {
  struct Case {
    uint16_t angle;
    int direction;
    int16_t deviation;
  };
  const Case cases[] = {{0, 1, 22},    {44, 1, -22},   {45, 2, 47},   {139, 2, -47}, {140, 3, 7},
                        {154, 3, -7},  {155, 4, 25},   {180, 4, 0},   {204, 4, -24}, {205, 5, 7},
                        {219, 5, -7},  {220, 6, 47},   {314, 6, -47}, {315, 7, 22},  {359, 7, -22}};
  for (const Case& c : cases) {
    int16_t deviation = 99;
    EXPECT_EQ(rtg::directionSector(c.angle, deviation), c.direction) << c.angle;
    EXPECT_EQ(deviation, c.deviation) << c.angle;
  }
  EXPECT_DOUBLE_EQ(rtg::angularMean(3.0, -3.0), std::numbers::pi);
  EXPECT_DOUBLE_EQ(rtg::angularMean(1.0, 2.0), 1.5);
  EXPECT_DOUBLE_EQ(rtg::angularMean(-3.0, 3.0), std::numbers::pi);  // not folded back
}

// Answers turnAllowed from a set of refused (from, to) edges; nothing else
// is asked.
class TurnTable : public testsupport::QuietRouting {
 public:
  bool turnAllowed(const MapEdgeKey& from, const MapEdgeKey& to) override {
    return refused.count({from.edge, to.edge}) == 0;
  }

  std::set<std::pair<uint16_t, uint16_t>> refused;
};

// The route arrives from the south on edge 1; branch i leaves on edge 10 + i.
std::vector<int> directions(const std::vector<Points>& branches, const Points& outgoing, bool separate,
                            std::set<int> refused = {}) {
  static const Points incoming = metres({{0, -100}, {0, 0}});
  TurnTable provider;
  std::vector<rtg::ExitBranch> list;
  for (size_t i = 0; i < branches.size(); ++i) {
    uint16_t edge = static_cast<uint16_t>(10 + i);
    if (refused.count(static_cast<int>(i))) provider.refused.insert({1, edge});
    list.push_back({MapEdgeKey{20, 0, 1, 0}, MapEdgeKey{20, 0, edge, 0}, geometry::VectorC(branches[i])});
  }
  return rtg::assignExitDirections(provider, geometry::VectorC(incoming), geometry::VectorC(outgoing), list,
                                   separate);
}

using Words = std::vector<int>;

TEST(ExitDirectionsTest, SeparationOfSharedSectors) {
  // Junction angle a leaves at bearing 180 - a.
  struct Case {
    const char* what;
    std::vector<Points> branches;
    Points outgoing;
    std::set<int> refused;
    Words separated;
    Words together;
  };
  const Case cases[] = {
      {"three in sector 2", {leaving(120), leaving(60)}, leaving(90), {}, {1, 3, 2}, {2, 2, 2}},
      {"170 and 190", {leaving(10)}, leaving(-10), {}, {3, 5}, {4, 4}},
      {"170 refused", {leaving(10)}, leaving(-10), {0}, {4, 4}, {4, 4}},
      // The exit at 210 settles first and takes slight left: the pair at 175
      // and 185 can no longer part.
      {"neighbour taken", {leaving(5), leaving(-30)}, leaving(-5), {}, {4, 5, 4}, {4, 5, 4}},
      {"neighbour free", {leaving(5)}, leaving(-5), {}, {3, 5}, {4, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(directions(c.branches, c.outgoing, true, c.refused), c.separated) << c.what;
    EXPECT_EQ(directions(c.branches, c.outgoing, false, c.refused), c.together) << c.what;
  }
}

TEST(ExitDirectionsTest, EqualAnglesArePulledTowardsTheirSide) {
  // A shared first stretch of 100 m whose junction angle is exactly 155, the
  // first angle of straight on; the branches part after it.
  Points stem;
  uint16_t stemAngle = 0;
  for (double bearing = 20; bearing < 30 && stemAngle != 155; bearing += 0.05) {
    stem = leaving(bearing, 100);
    stemAngle = angle(metres({{0, -100}, {0, 0}}), stem);
  }
  ASSERT_EQ(stemAngle, 155);
  // The stem, then 200 m north and `east` metres sideways.
  auto bent = [&stem](double east) {
    Points p = stem;
    p.push_back(shifted(stem.back(), east, 200));
    return p;
  };
  const Points first = bent(0);
  const Points rightOfIt = bent(60);
  const Points leftOfIt = bent(-60);
  const Points leftTurn = leaving(270);
  // Branch 1 is refused so that only the equal-angle step moves it: one
  // degree to the right crosses into slight right, to the left stays.
  EXPECT_EQ(directions({first, rightOfIt}, leftTurn, true, {1}), (Words{4, 3, 6}));
  EXPECT_EQ(directions({first, leftOfIt}, leftTurn, true, {1}), (Words{4, 4, 6}));
  EXPECT_EQ(directions({first, rightOfIt}, leftTurn, false, {1}), (Words{4, 4, 6}));
}

}  // namespace
