// A routing core for the route benchmarks with none of the services: routes
// over it only walk and cache, and edges have no points unless a benchmark
// overrides edgePoints.
#ifndef AMBREL_BENCH_BARE_CORE_H_
#define AMBREL_BENCH_BARE_CORE_H_

#include <cstdint>
#include <string>

#include "routing/ARtgCore.h"

namespace benchsupport {

class BareCore : public rtg::ARtgCore {
 public:
  routing::ARouting* provider() override { return nullptr; }
  NavigationData* navigationData() override { return nullptr; }
  kanagom::AHighlightsProfile* highlights() override { return nullptr; }
  kanagom::profile* pointProfile() override { return nullptr; }
  kanagom::tube* pointTube() override { return nullptr; }
  std::string pointTypeValues() override { return "departure,waypoint,destination,home,invalid"; }
  bool edgePoints(const MapEdgeKey&, geometry::Vector&) override { return false; }
  bool edgeDescription(const MapEdgeKey&, rtg::EdgeTexts&) override { return false; }
  bool removeRoute(uint32_t) override { return false; }
};

}  // namespace benchsupport

#endif  // AMBREL_BENCH_BARE_CORE_H_
