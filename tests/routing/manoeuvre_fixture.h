// Junction maps for the manoeuvre tests, with a routing core that answers
// each edge's polyline from the map's table, the map's provider and
// navigation data, and routes over named arms.
#ifndef AMBREL_TESTS_ROUTING_MANOEUVRE_FIXTURE_H_
#define AMBREL_TESTS_ROUTING_MANOEUVRE_FIXTURE_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "routing/ManoeuvreRecord.h"
#include "routing/NavigationData.h"
#include "routing/RoutingProvider.h"
#include "routing/junction_fixture.h"
#include "routing/route_fixture.h"
#include "support/quiet_routing.h"
#include "support/test_support.h"

namespace manoeuvre_fixture {

// Forwards the per-edge questions to a real provider and counts them.
class CountingRouting : public testsupport::QuietRouting {
 public:
  explicit CountingRouting(routing::ARouting& real) : real_(real) {}
  std::vector<MapEdgeKey> successors(const MapEdgeKey& key) override;
  bool turnAllowed(const MapEdgeKey& from, const MapEdgeKey& to) override;
  uint32_t edgeAttributes(const MapEdgeKey& key) override;
  int calls = 0;

 private:
  routing::ARouting& real_;
};

// A core whose polylines come from the junction map (edges listed in
// `hidden` have none) and whose atlas is the map's.
class JunctionCore : public route_fixture::FakeCore {
 public:
  explicit JunctionCore(const junction_fixture::JunctionMap& map) : map_(map) {}
  bool edgePoints(const MapEdgeKey& key, geometry::Vector& out) override;
  const AtlasComposer* atlas() override { return map_.atlas.get(); }
  std::set<uint16_t> hidden;

 private:
  const junction_fixture::JunctionMap& map_;
};

// One loaded map with its provider (counted), navigation data and core.
struct Scene {
  Scene(const std::string& description, const std::string& name);

  // Makes this scene's core the current one.
  void enter();
  // A route over the named arms, one list per leg: "-name" travels the arm
  // towards its junction, "name:12" gives the item 12 m (default: the
  // edge's length). `capacity` is the record cache's.
  std::unique_ptr<rtg::Route> route(const std::vector<std::vector<std::string>>& legs,
                                    uint32_t capacity = 0xFFFFFFFF);
  // The item's manoeuvre as its record computes it; kind 0 when none.
  ManoeuvreRecord maneuver(rtg::Route& route, uint32_t leg, uint32_t item);
  uint32_t metres(const std::string& name) const;
  MapEdgeKey key(const std::string& item) const;

  testsupport::TempDir dir;
  junction_fixture::JunctionMap map;
  routing::RoutingProvider real;
  CountingRouting provider{real};
  std::unique_ptr<NavigationData> navigation;
  std::unique_ptr<JunctionCore> core;
};

// The junctions of the manoeuvre tests (see the .cc) as "germany_ta" of
// data vendor 0 and 2 and as "britain_ta"; each is written and loaded once
// per process, on first use, and made current.
enum class Country { kGermany, kGermanyVendor2, kBritain };
Scene& scene(Country country);

}  // namespace manoeuvre_fixture

#endif  // AMBREL_TESTS_ROUTING_MANOEUVRE_FIXTURE_H_
