// A routing core for route tests: a real tube ("whole" and a recording
// "EffectorMeat") holding a stand-in routing-point profile, polylines and
// descriptions of edges from tables, an optional provider, navigation data
// and highlights layer, and a table of routes. It is the current core while
// it lives.
#ifndef AMBREL_TESTS_ROUTING_ROUTE_FIXTURE_H_
#define AMBREL_TESTS_ROUTING_ROUTE_FIXTURE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/vector.h"
#include "routing/ARtgCore.h"
#include "routing/Route.h"
#include "routing_core/MapEdgeKey.h"
#include "userobjects/highlights_profile.h"
#include "userobjects/profile.h"
#include "userobjects/recording_meat.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace route_fixture {

// The routing-point attributes a route copies, and the set name.
class StandInPointProfile : public kanagom::profile {
 public:
  explicit StandInPointProfile(kanagom::tube* engine);
  std::string profileName() const override { return "routing_point"; }
  bool reservedQuery(const kanagom::attribute&, kanagom::attribute&) override { return false; }
  bool applyAction(kanagom::usrObject&, std::int32_t, kanagom::usrObject*) override { return false; }
  bool isActionAvailable(kanagom::usrObject&, std::int32_t) override { return false; }
};

// A highlights layer that counts its commits and can throw in one.
class RecordingLayer : public kanagom::HighlightsProfile {
 public:
  using kanagom::HighlightsProfile::HighlightsProfile;
  void commitGroup(std::uint32_t group) override;
  int commits = 0;
  bool throwOnCommit = false;
};

class FakeCore : public rtg::ARtgCore {
 public:
  static constexpr const char* kTypes = "departure,waypoint,destination,home,invalid";

  FakeCore();
  ~FakeCore() override;

  routing::ARouting* provider() override { return providerOf; }
  NavigationData* navigationData() override { return navigation; }
  kanagom::AHighlightsProfile* highlights() override { return layer; }
  kanagom::profile* pointProfile() override { return &points; }
  kanagom::tube* pointTube() override { return &tube; }
  std::string pointTypeValues() override { return kTypes; }
  // From `polylines` by edge number; counted.
  bool edgePoints(const MapEdgeKey& key, geometry::Vector& out) override;
  // From `descriptions` by edge number; counted.
  bool edgeDescription(const MapEdgeKey& key, rtg::EdgeTexts& texts) override;
  // Counts the removals that found the id.
  bool removeRoute(std::uint32_t id) override;

  // A route without routing points over legs of the given items, entered
  // into the table; capacity unlimited.
  rtg::Route& addRoute(const std::vector<std::vector<RouteItem>>& legs);
  // The same, owned by the caller.
  std::unique_ptr<rtg::Route> makeRoute(const std::vector<std::vector<RouteItem>>& legs,
                                        const std::vector<kanagom::usrObject>& points = {});

  // The stored objects whose `name` is the wide text `value`.
  std::vector<kanagom::usrObject> objectsWith(const std::string& name, const std::u16string& value);
  std::vector<kanagom::usrObject> objectsWithId(std::uint32_t id);

  kanagom::tube tube;
  uotest::recordingMeat meat;
  StandInPointProfile points{&tube};
  RecordingLayer ownLayer{&tube};
  kanagom::wholeSimple whole;

  routing::ARouting* providerOf = nullptr;
  NavigationData* navigation = nullptr;
  kanagom::AHighlightsProfile* layer = nullptr;
  std::map<std::uint16_t, std::vector<TmPoint<int>>> polylines;
  std::map<std::uint16_t, rtg::EdgeTexts> descriptions;
  int edgePointCalls = 0;
  int descriptionCalls = 0;
  int removals = 0;
  std::map<std::uint32_t, std::unique_ptr<rtg::Route>> routes;
};

// Items with the given lengths (metres) on edges numbered from `firstEdge`,
// each taking length x 100 ms.
std::vector<RouteItem> items(const std::vector<std::uint32_t>& lengths, std::uint16_t firstEdge = 0);

}  // namespace route_fixture

#endif  // AMBREL_TESTS_ROUTING_ROUTE_FIXTURE_H_
