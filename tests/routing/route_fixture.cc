/*
 * Answers a route's edge questions from maps keyed by edge number and owns the routes entered in
 * its table. addRoute builds through makeRoute and stores the result under its id; removeRoute
 * takes it out and destroys it. The core makes itself current once its effectors are registered,
 * and stays so until its routes are gone.
 */
#include "routing/route_fixture.h"

#include <stdexcept>

#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/object.h"

namespace route_fixture {

namespace {

// The row of nulls ends the table, so new attributes go above it.
const kanagom::profile::attrTableEntry kPointAttributes[] = {
    {"type", 7, u"Type", nullptr, 16, FakeCore::kTypes, 0, u"waypoint", 1},
    {"name", 9, u"Name", nullptr, 64, nullptr, 1, nullptr, 0},
    {"description", 9, u"Description", nullptr, 128, nullptr, 1, nullptr, 0},
    {"unsnapped_coordinate", 10, nullptr, nullptr, -1, nullptr, 0, nullptr, 1},
    {"rtg_points_set_name", 9, nullptr, nullptr, 128, nullptr, 0, nullptr, 1},
    {nullptr, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

const kanagom::profile::actTableEntry kNoActions[] = {{nullptr, nullptr, nullptr, nullptr}};

}  // namespace

StandInPointProfile::StandInPointProfile(kanagom::tube* engine) : profile(engine) {
  defineFromTable(kPointAttributes, kNoActions, false);
}

// Counts before throwing, so a failed commit shows in commits although the base class did not see
// it.
void RecordingLayer::commitGroup(std::uint32_t group) {
  ++commits;
  if (throwOnCommit) throw std::runtime_error("layer failed");
  HighlightsProfile::commitGroup(group);
}

FakeCore::FakeCore() {
  tube.registerEffector(&whole);
  tube.registerEffector(&meat);
  rtg::setCurrentCore(this);
}

FakeCore::~FakeCore() {
  while (!routes.empty()) removeRoute(routes.begin()->first);
  tube.deleteMatching(kanagom::usrObjectLoose());
  rtg::setCurrentCore(nullptr);
}

// Map and parcel of the key are ignored. A line stored as A, B, C comes back as C, B, A for a
// nonzero direction.
bool FakeCore::edgePoints(const MapEdgeKey& key, geometry::Vector& out) {
  ++edgePointCalls;
  auto found = polylines.find(key.edge);
  if (found == polylines.end()) return false;
  geometry::Vector points(found->second);
  if (key.direction != 0) points.reverse();
  out.assign(points);
  return true;
}

bool FakeCore::edgeDescription(const MapEdgeKey& key, rtg::EdgeTexts& texts) {
  ++descriptionCalls;
  auto found = descriptions.find(key.edge);
  if (found == descriptions.end()) return false;
  texts = found->second;
  return true;
}

bool FakeCore::removeRoute(std::uint32_t id) {
  auto found = routes.find(id);
  if (found == routes.end()) return false;
  // Holding the route in a local lets its destructor run after the entry is erased and counted; a
  // nested removal of the same id would find nothing.
  std::unique_ptr<rtg::Route> route = std::move(found->second);
  routes.erase(found);
  ++removals;
  return true;
}

rtg::Route& FakeCore::addRoute(const std::vector<std::vector<RouteItem>>& legs) {
  std::unique_ptr<rtg::Route> route = makeRoute(legs);
  rtg::Route& made = *route;
  // std::move is just a cast here, so id() still reads a valid route. An equal id would replace,
  // and destroy, the earlier route.
  routes[route->id()] = std::move(route);
  return made;
}

std::unique_ptr<rtg::Route> FakeCore::makeRoute(const std::vector<std::vector<RouteItem>>& legs,
                                                const std::vector<kanagom::usrObject>& points) {
  auto route = std::make_unique<rtg::Route>(*this, points, 1, 0, 0xFFFFFFFF);
  for (const std::vector<RouteItem>& legItems : legs) {
    // legCount() is read before the leg is appended, which numbers the legs 0, 1, 2.
    route->appendLeg(std::make_unique<rtg::Leg>(*route, route->legCount(),
                                                std::make_unique<std::vector<RouteItem>>(legItems)));
  }
  return route;
}

std::vector<kanagom::usrObject> FakeCore::objectsWith(const std::string& name, const std::u16string& value) {
  kanagom::usrObjectLoose pattern;
  pattern.attrOrCreate(name).setWstring(value);
  return tube.findMatching(pattern);
}

std::vector<kanagom::usrObject> FakeCore::objectsWithId(std::uint32_t id) {
  kanagom::usrObjectLoose pattern;
  pattern.attrOrCreate("_id").setUint(id);
  return tube.findMatching(pattern);
}

// Lengths {50, 120} from edge 3 give edge 3 with time 5000 and edge 4 with time 12000.
std::vector<RouteItem> items(const std::vector<std::uint32_t>& lengths, std::uint16_t firstEdge) {
  std::vector<RouteItem> out;
  for (std::uint32_t length : lengths) {
    out.push_back(RouteItem{20, 0, firstEdge++, 0, length, length * 100});
  }
  return out;
}

}  // namespace route_fixture
