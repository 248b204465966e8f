// The turn picture of a manoeuvre and the flat measures it rests on, over
// routes drawn along one east-west line near 50 N: every item's record holds
// its polyline, attribute word and manoeuvre, so the pictures depend on
// nothing else.
#include "routing/RouteGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/vector.h"
#include "routing/ARtgCore.h"
#include "routing/LocalProjection.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "support/test_support.h"
#include "userobjects/object.h"

namespace {

constexpr int kLineWest = 10 * 3600000;   // ms of arc: the line's 0 m
constexpr int kLatitude = 50 * 3600000;
constexpr uint32_t kRoundaboutBit = 0x80000;
constexpr int32_t kLimit = 170;

// Milliseconds of arc per metre east at 50 N on the program's sphere.
const double kMasPerMetre = 3600000.0 / (6380935.276 * std::cos(50 * M_PI / 180) * M_PI / 180);

TmPoint<int> at(double metres) { return {kLineWest + static_cast<int>(std::lround(metres * kMasPerMetre)), kLatitude}; }
double metresOf(const TmPoint<int>& point) { return (point.x - kLineWest) / kMasPerMetre; }

// A core that knows nothing: the records carry everything.
class NoCore : public rtg::ARtgCore {
 public:
  NoCore() { rtg::setCurrentCore(this); }
  ~NoCore() override { rtg::setCurrentCore(nullptr); }
  routing::ARouting* provider() override { return nullptr; }
  NavigationData* navigationData() override { return nullptr; }
  kanagom::AHighlightsProfile* highlights() override { return nullptr; }
  kanagom::profile* pointProfile() override { return nullptr; }
  kanagom::tube* pointTube() override { return nullptr; }
  std::string pointTypeValues() override { return ""; }
  bool edgePoints(const MapEdgeKey&, geometry::Vector&) override { return false; }
  bool edgeDescription(const MapEdgeKey&, rtg::EdgeTexts&) override { return false; }
  bool removeRoute(uint32_t) override { return false; }
};

// One item: the metres east of its points, in travel order.
struct Drawn {
  std::vector<double> metres;
  ManoeuvreRecord maneuver{1, 0, 0, 0};
  uint32_t attributes = 0;
};

Drawn turn(std::vector<double> metres, uint32_t kind = 2) { return {std::move(metres), {kind, 3, 0, 255}, 0}; }
Drawn ring(std::vector<double> metres) { return {std::move(metres), {1, 0, 0, 0}, kRoundaboutBit}; }

class RouteGeometryTest : public ::testing::Test {
 protected:
  // A route of the drawn legs; each item's length is its flat length, so
  // its scale is 1.
  rtg::Route& draw(const std::vector<std::vector<Drawn>>& legs) {
    route = std::make_unique<rtg::Route>(core, std::vector<kanagom::usrObject>{}, 0, 0, 0xFFFFFFFF);
    uint16_t edge = 0;
    for (uint32_t l = 0; l < legs.size(); ++l) {
      auto items = std::make_unique<std::vector<RouteItem>>();
      std::vector<RoutePointInfo> records;
      for (const Drawn& d : legs[l]) {
        geometry::Vector points;
        for (double m : d.metres) points.append(at(m));
        RouteItem item;
        item.mapId = 20;
        item.edge = edge++;
        item.length = static_cast<uint32_t>(rtg::flattenPolyline(points).length());
        item.time = item.length * 100;
        items->push_back(item);
        RoutePointInfo record(item);
        record.appendGeometry(points);
        record.setManeuver(d.maneuver);
        record.attributes = d.attributes;
        record.groups |= RoutePointInfo::kAttributes;
        records.push_back(record);
      }
      route->appendLeg(std::make_unique<rtg::Leg>(*route, l, std::move(items)));
      for (uint32_t i = 0; i < records.size(); ++i) route->storePoint(l, i, records[i], true);
    }
    return *route;
  }
  // The picture of the manoeuvre at (leg, item) in metres east, rounded.
  std::vector<long> picture(uint32_t leg, uint32_t item) {
    geometry::Vector result;
    RouteGeometry::build(*route, result, leg, item, kLimit);
    std::vector<long> out;
    for (uint32_t i = 0; i < result.count(); ++i) out.push_back(std::lround(metresOf(result[i])));
    return out;
  }

  NoCore core;
  std::unique_ptr<rtg::Route> route;
};

TEST_F(RouteGeometryTest, FiftyMetresEachSideAcrossItemsAndLegs) {
  // Short items before a 15 m manoeuvre item: points of all of them, the
  // first cut 10 m into the 20 m item; 50 m into a long item after.
  draw({{{{0, 20}}, {{20, 35}}}, {{{35, 45}}, turn({45, 50, 60}), {{60, 200}}}});
  EXPECT_EQ(picture(1, 1), (std::vector<long>{10, 20, 35, 45, 50, 60, 110}));

  // The 50 m point falls 10 m into a long segment: the picture ends 15 m
  // along it instead. A junction at a whole item takes it as it is.
  draw({{{{0, 100}}, turn({100, 140}), {{140, 180}}, {{180, 400}}}});
  EXPECT_EQ(picture(0, 1), (std::vector<long>{90, 100, 140, 180, 195}));
  // Short segments past 50 m do not end the picture: the next long one is
  // cut 15 m along.
  draw({{turn({0, 60}), {{60, 105, 115, 200}}}});
  EXPECT_EQ(picture(0, 0), (std::vector<long>{10, 60, 105, 115, 130}));
  // The route's ends bound the picture.
  draw({{turn({0, 30}), {{30, 40}}}});
  EXPECT_EQ(picture(0, 0), (std::vector<long>{0, 30, 40}));
  EXPECT_TRUE(picture(0, 2).empty());
}

TEST_F(RouteGeometryTest, AnItemWithoutFlatLengthGathersNothing) {
  // Two equal points but 0 m measured flat: the item's points are taken
  // and the walk goes on to the item before.
  Drawn still{{30, 30}};
  draw({{{{0, 30}}, still, turn({30, 40})}});
  EXPECT_EQ(picture(0, 2), (std::vector<long>{0, 30, 30, 40}));
}

TEST_F(RouteGeometryTest, ARoundaboutIsTakenWholeUpToTheExit) {
  std::vector<Drawn> leg{{{0, 60}, {5, 1, 0, 255}, 0}};
  for (int i = 0; i < 8; ++i) leg.push_back(ring({60.0 + 20 * i, 80.0 + 20 * i}));
  leg.push_back({{220, 500}});
  draw({leg});
  EXPECT_EQ(picture(0, 0),
            (std::vector<long>{10, 60, 80, 100, 120, 140, 160, 180, 200, 220, 270}));
  // The same items read as an ordinary turn: only 50 m after.
  route->pointInfo(0, 0)->setManeuver({2, 3, 0, 255});
  EXPECT_EQ(picture(0, 0), (std::vector<long>{10, 60, 80, 100, 115}));
}

TEST_F(RouteGeometryTest, AFollowOnManoeuvreWithin75MetresJoinsThePicture) {
  struct Case {
    double next;  // metres from the junction to the next manoeuvre
    std::vector<long> want;
  };
  for (const Case& c : std::vector<Case>{{70, {10, 60, 100, 130, 180}}, {80, {10, 60, 100, 115}}}) {
    draw({{turn({0, 60}), {{60, 100}}, turn({100, 60 + c.next}), {{60 + c.next, 400}}}});
    EXPECT_EQ(picture(0, 0), c.want) << c.next;
  }
  // A follow-on manoeuvre below the weight limit does not count.
  Drawn low = turn({100, 130});
  low.maneuver.weight = 85;
  draw({{turn({0, 60}), {{60, 100}}, low, {{130, 400}}}});
  EXPECT_EQ(picture(0, 0), (std::vector<long>{10, 60, 100, 115}));
}

TEST(LocalProjectionTest, DistanceToAPolylineIsMeasuredFlat) {
  geometry::Vector line;
  line.append(at(0));
  line.append(at(100));
  line.append(at(200));
  // 30 m north of the point 150 m along.
  const int north = static_cast<int>(std::lround(30 * 3600000.0 / (6380935.276 * M_PI / 180)));
  TmPoint<int> point{at(150).x, kLatitude + north};
  int32_t index = 99;
  TmPoint<int> nearest{0, 0};
  uint32_t metres = rtg::distanceToPolyline(line, point, index, &nearest);
  EXPECT_EQ(index, -2);
  EXPECT_EQ(nearest, at(150));
  // The same measure in an independent Flatten plane at the point's
  // latitude (six decimals, as the plane's recipe holds it).
  std::string script =
      "import math\n"
      "R = 6380935.276\n"
      "px, py, qx, qy = map(int, input().split())\n"
      "lat0 = float('%f' % (py / 3600000.0))\n"
      "k = math.cos(math.radians(lat0)) * R\n"
      "f = lambda x, y: (math.floor(math.radians(x / 3600000.0) * k + 0.5), "
      "math.floor(math.radians(y / 3600000.0) * R + 0.5))\n"
      "(ax, ay), (bx, by) = f(px, py), f(qx, qy)\n"
      "print(math.isqrt((ax - bx) ** 2 + (ay - by) ** 2))\n";
  std::string input = std::to_string(point.x) + " " + std::to_string(point.y) + " " + std::to_string(nearest.x) +
                      " " + std::to_string(nearest.y) + "\n";
  long oracle = std::stol(testsupport::runPython(script, input));
  EXPECT_NEAR(static_cast<long>(metres), oracle, 1);
  EXPECT_NEAR(static_cast<long>(metres), 30, 1);

  // A vertex is nearest: its index, not negative.
  EXPECT_EQ(rtg::distanceToPolyline(line, at(0), index), 0u);
  EXPECT_EQ(index, 0);
  // No points: the largest answer, outputs untouched.
  index = 7;
  EXPECT_EQ(rtg::distanceToPolyline(geometry::Vector(), point, index, &nearest), 0x7FFFFFFFu);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(nearest, at(150));
  EXPECT_EQ(rtg::flattenPolyline(geometry::Vector()).count(), 0u);
}

}  // namespace
