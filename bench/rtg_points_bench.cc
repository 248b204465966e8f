// Routing points of one set read in route order.
// Target: sortedByOrder of a 50-point set (departure, 48 waypoints stored in
// reverse order, destination) <= 0.5 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "../tests/userobjects/model_meat.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"
#include "userobjects/tube.h"

namespace {

kanagom::usrObject point(profileRtgPoint& profile, const std::string& type, std::uint32_t order) {
  kanagom::usrObject object;
  object.attrOrCreate("name").setWstring(u"P");
  object.attrOrCreate("type") = profileRtgPoint::typeAttribute(type);
  object.attrOrCreate("rtg_points_set_name").setWstring(u"S");
  object.attrOrCreate("order").setUint(order);
  object.attrOrCreate("position").setCoord({5000, 7000});
  object.setProf(&profile);
  return object;
}

void BM_SortedByOrderOf50Points(benchmark::State& state) {
  uotest::modelTube<> rig;
  kanagom::tube& engine = rig.engine;
  profileRtgPoint profile(&engine);
  engine.put(point(profile, "destination", profileRtgPoint::kUnnumbered));
  for (std::uint32_t order = 48; order-- > 0;) engine.put(point(profile, "waypoint", order));
  engine.put(point(profile, "departure", profileRtgPoint::kUnnumbered));
  for (auto _ : state) {
    auto sorted = profile.sortedByOrder(u"S", true, nullptr);
    if (sorted.size() != 50) state.SkipWithError("the set does not hold 50 points");
    benchmark::DoNotOptimize(sorted);
  }
  engine.deleteMatching(kanagom::usrObjectLoose());
}
BENCHMARK(BM_SortedByOrderOf50Points)->Unit(benchmark::kMicrosecond);

}  // namespace
