// Routing points of one set read in route order, and a point snapped with a
// preferred direction.
// Targets: sortedByOrder of a 50-point set (departure, 48 waypoints stored
// in reverse order, destination) <= 0.5 ms; snapPoint over 125 candidate
// edges of 20 points each <= 3 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/support/quiet_routing.h"
#include "../tests/userobjects/model_meat.h"
#include "mapdata/MpvData.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/map_effectors.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/tube.h"

namespace {

using P = TmPoint<int>;

constexpr P kHere{-460000, 185000000};

kanagom::usrObject point(const std::string& type, std::uint32_t order) {
  kanagom::usrObject object;
  object.attrOrCreate("name").setWstring(u"P");
  object.attrOrCreate("type") = profileRtgPoint::typeAttribute(type);
  object.attrOrCreate("rtg_points_set_name").setWstring(u"S");
  object.attrOrCreate("order").setUint(order);
  return object;
}

// Gives the point the profile (which attaches it), stores it and places it:
// the rig cannot snap, so attaching leaves it without position.
void put(kanagom::tube& engine, profileRtgPoint& profile, const std::string& type, std::uint32_t order) {
  kanagom::usrObject object = point(type, order);
  object.setProf(&profile);
  engine.put(object);
  object.attrOrCreate("position").setCoord({5000, 7000});
}

void BM_SortedByOrderOf50Points(benchmark::State& state) {
  uotest::modelTube<> rig;
  kanagom::tube& engine = rig.engine;
  profileRtgPoint profile(&engine);
  put(engine, profile, "destination", profileRtgPoint::kUnnumbered);
  for (std::uint32_t order = 48; order-- > 0;) put(engine, profile, "waypoint", order);
  put(engine, profile, "departure", profileRtgPoint::kUnnumbered);
  for (auto _ : state) {
    auto sorted = profile.sortedByOrder(u"S", true, nullptr);
    if (sorted.size() != 50) state.SkipWithError("the set does not hold 50 points");
    benchmark::DoNotOptimize(sorted);
  }
  engine.deleteMatching(kanagom::usrObjectLoose());
}
BENCHMARK(BM_SortedByOrderOf50Points)->Unit(benchmark::kMicrosecond);

// 125 road edges of 20 points, edge i running west to east about 60 + i
// metres north of kHere (so none lies within reach of a preferred
// direction: every pass is searched), answered from memory.
class edgeFinder : public effectors::EffectorFind {
 public:
  explicit edgeFinder(const uotest::modelMeat&) {
    for (std::uint16_t i = 0; i < 125; ++i) {
      std::vector<P>& line = edges_[i];
      for (int k = 0; k < 20; ++k) line.push_back({kHere.x - 5000 + k * 500, kHere.y + 1940 + i * 33 + k % 2});
    }
  }
  bool dataMeaning(std::uint32_t, std::uint32_t& meaning) override {
    meaning = 0;
    return true;
  }
  bool entityExtend(const magma::MpvIds&, magma::MpvIdsEx&) override { return false; }
  bool entityPoints(const magma::MpvIds& ids, std::vector<P>& out) override {
    if (ids.entity >= 125) return false;
    out = edges_[ids.entity];
    return true;
  }
  bool findNearest(std::uint32_t, std::uint32_t, P, std::uint32_t count, std::uint32_t,
                   std::vector<std::uint32_t>& found) override {
    found.clear();
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 125); ++i) {
      found.insert(found.end(), {2, 3, i, 5, 0, 60 + i});
    }
    return true;
  }

 private:
  std::vector<P> edges_[125];
};

class twoWayRouting : public testsupport::QuietRouting {
 public:
  uint32_t edgeAttributes(const MapEdgeKey&) override { return 0; }
};

void BM_SnapPointWithDirectionOver125Edges(benchmark::State& state) {
  uotest::modelTube<edgeFinder> rig;
  uotest::idleConversion conversion;
  rig.engine.registerEffector(&conversion);
  twoWayRouting routing;
  profileRtgPoint profile(&rig.engine);
  profile.setRouting(&routing);
  kanagom::usrObject object = point("departure", profileRtgPoint::kUnnumbered);
  object.attrOrCreate("unsnapped_coordinate").setCoord(kHere);
  object.attrOrCreate("prefered_direction").setInt(90);
  for (auto _ : state) {
    if (!profile.snapPoint(object)) state.SkipWithError("the point could not be snapped");
  }
  rig.engine.unregisterEffector(&conversion);
}
BENCHMARK(BM_SnapPointWithDirectionOver125Edges)->Unit(benchmark::kMicrosecond);

}  // namespace
