/*
 * Turns a list of user points into a stored route, leg by leg, and serves the edge and profile
 * queries that go with it. Each point carries its nearest road edge and a fraction along it as
 * attributes; these become the key and position given to the routing provider, whose path is kept
 * as a leg with trimmed geometry at its two ends. The provider is a program-wide object that the
 * core creates and the navigation data and point profile share, so construction and destruction
 * order matters. The point profile exists only after init, and finished routes stay in a map by id
 * until removed.
 */
#include "routing/RtgCore.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>

#include "foundation/angle_units.h"
#include "foundation/geometry/vector.h"
#include "foundation/site_log.h"
#include "mapdata/AtlasTree.h"
#include "routing/GraphDamage.h"
#include "routing/NavigationData.h"
#include "routing/Route.h"
#include "routing/RouteLineProfile.h"
#include "routing/RoutePointInfo.h"
#include "routing/RoutingProvider.h"
#include "routing_core/PolylineBearing.h"
#include "routing_core/RouteEdgeCoordinates.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"

namespace rtg {

namespace {

using nolt::kDegreesPerRadian;

// The context must be the very RtgCore pointer given to setCallback, since the cast back from
// void* is unchecked.
bool progressOf(void* context) { return static_cast<RtgCore*>(context)->onSearchProgress(); }

const kanagom::attribute* attributeOf(const kanagom::usrObject& point, const char* name) {
  return point.hasAttribute(name) ? &point.attpByName(name) : nullptr;
}

// A missing attribute reads as 0, so a point without road edge attributes yields the key 0/0/0 and
// no error here.
uint32_t uintOf(const kanagom::usrObject& point, const char* name) {
  const kanagom::attribute* value = attributeOf(point, name);
  return value == nullptr ? 0 : value->valueUint(0);
}

// The key of the point's road edge, direction 0.
MapEdgeKey edgeKeyOf(const kanagom::usrObject& point) {
  return MapEdgeKey{static_cast<uint16_t>(uintOf(point, "nearest_edge_map_id")),
                    static_cast<uint16_t>(uintOf(point, "nearest_edge_parcell_id")),
                    static_cast<uint16_t>(uintOf(point, "nearest_edge_edge_id")), 0};
}

// Fraction of the edge that lies before the point; without the attribute the point counts as being
// at the edge's start.
double ratioOf(const kanagom::usrObject& point) {
  const kanagom::attribute* value = attributeOf(point, "ratio_part1_to_whole");
  return value == nullptr ? 0.0 : value->valueDouble(0.0);
}

bool turnBackDisabled(const kanagom::usrObject& point) {
  const kanagom::attribute* value = attributeOf(point, "turn_back_disabled");
  return value != nullptr && value->valueBool(false);
}

std::vector<TmPoint<int>> reversed(std::vector<TmPoint<int>> points) {
  return {points.rbegin(), points.rend()};
}

// Degrees clockwise from north from `from` to `to`, truncated.
int bearingDegrees(const TmPoint<int>& from, const TmPoint<int>& to) {
  // Widening before the subtraction keeps distant int coordinates from overflowing. With dx as the
  // first argument of atan2 the angle runs clockwise from north: due east gives about 90, due west
  // about -90, so callers must fold the result.
  double dx = static_cast<double>(to.x) - from.x;
  double dy = static_cast<double>(to.y) - from.y;
  return static_cast<int>(std::atan2(dx, dy) * kDegreesPerRadian);
}

// `degrees` folded into -179..180.
int signedDegrees(int degrees) {
  int folded = normalizeDegrees(degrees);
  return folded > 180 ? folded - 360 : folded;
}

RoutePointInfo recordOf(const RouteItem& item, const std::vector<TmPoint<int>>& geometry) {
  RoutePointInfo record(item);
  record.appendGeometry(geometry::VectorC(geometry));
  return record;
}

}  // namespace

// The provider has to exist before its callback is set and before the navigation data, which is
// handed the raw pointer.
RtgCore::RtgCore(kanagom::tube& tube, AtlasTree& atlas) : atlas_(atlas), tube_(tube) {
  createRouteLineProfile(&tube_, nullptr);
  provider_ = routing::createRoutingProvider();
  provider_->setCallback(&progressOf, this);
  navigation_ = std::make_unique<NavigationData>(atlas_, provider_);
  setCurrentCore(this);
}

// Routes go first, while the provider and profiles still exist, and the navigation data goes
// before the provider it was built with. The current core is cleared only if it is still this one.
RtgCore::~RtgCore() {
  while (!routes_.empty()) removeRoute(routes_.begin()->first);
  navigation_.reset();
  // A later core may have replaced the provider already.
  if (routing::currentRoutingProvider() == provider_) routing::destroyRoutingProvider();
  provider_ = nullptr;
  pointProfile_.reset();
  destroyRouteLineProfile();
  if (currentCore() == this) setCurrentCore(nullptr);
}

std::unique_ptr<profileRtgPoint> RtgCore::createPointProfile() { return std::make_unique<profileRtgPoint>(&tube_); }

bool RtgCore::onSearchProgress() { return false; }

void RtgCore::onLegDone() {}

// The point profile is made once and kept on later calls. opened_ persists too, so a call with
// openGraphs false reloads the settings of graphs opened earlier; without open graphs the settings
// are not loaded. Exceptions are logged and not passed on.
void RtgCore::init(bool openGraphs, uint32_t, uint32_t, const beacon::Doc& settings, const beacon::Doc* document) {
  try {
    if (!pointProfile_) pointProfile_ = createPointProfile();
    pointProfile_->setRouting(provider_);
    if (openGraphs) opened_ = provider_->open(atlas_);
    if (opened_) provider_->loadSettings(document, settings);
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
  }
}

void RtgCore::setHighlights(kanagom::AHighlightsProfile* layer) {
  highlights_ = layer;
  if (pointProfile_) pointProfile_->setHighlights(layer);
  setRouteLineHighlights(layer);
}

Route* RtgCore::routeById(uint32_t id) const {
  auto found = routes_.find(id);
  return found == routes_.end() ? nullptr : found->second.get();
}

bool RtgCore::removeRoute(uint32_t id) {
  auto found = routes_.find(id);
  if (found == routes_.end()) return false;
  // The route's destruction asks for its removal again; the entry is gone.
  std::unique_ptr<Route> route = std::move(found->second);
  routes_.erase(found);
  route.reset();
  return true;
}

// Returns the id of the stored route, or 0 when a leg fails, a graph shows damage or an exception
// is caught. A route enters routes_ only after all its legs and the manoeuvre analysis are done,
// so a refused one is freed on return.
uint32_t RtgCore::computeRoute(const std::vector<kanagom::usrObject>& points, int32_t routeType, int32_t vehicle,
                               uint16_t heading) {
  std::unique_ptr<Route> route;
  // Taken before the search so that a graph closed during this call can be told from those closed
  // earlier.
  const uint32_t dropped = provider_ != nullptr ? provider_->droppedGraphs() : 0;
  try {
    route = std::make_unique<Route>(*this, points, routeType, vehicle, 0xFFFFFFFF);
    for (size_t k = 1; k < points.size(); ++k) {
      uint16_t legHeading = kNoHeading;
      if (k == 1) {
        legHeading = heading;
      } else if (turnBackDisabled(points[k - 1])) {
        legHeading = arrivalHeading(*route);
      }
      bool done = computeLeg(*route, points[k - 1], points[k], routeType, vehicle, legHeading);
      // A heading can rule out the only workable way off the edge, so the leg is tried once more
      // with both directions open. This also overrides turn_back_disabled when the route could not
      // otherwise go on.
      if (!done && legHeading != kNoHeading) {
        done = computeLeg(*route, points[k - 1], points[k], routeType, vehicle, kNoHeading);
      }
      onLegDone();
      if (!done) return 0;
    }
    analyseManoeuvres(*route);
    // Damage that a read answered with a closed edge (edgeAttributes)
    // refuses the route as a thrown one does.
    if (provider_ != nullptr && provider_->droppedGraphs() != dropped) return 0;
    uint32_t id = route->id();
    routes_[id] = std::move(route);
    return id;
  } catch (const GraphDamage& e) {
    // A damaged graph file, named in its warning: the route is refused.
    NOLT_LOG_CAUGHT("GraphDamage& e", e.what());
    // Closes the damaged graphs so that the next request does not search them again.
    dropDamagedGraphs();
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("", e.what());
  } catch (...) {
    NOLT_LOG_CAUGHT("unhandled", "N/A");
  }
  return 0;
}

void RtgCore::dropDamagedGraphs() {
  if (provider_ != nullptr) provider_->dropDamagedGraphs();
}

void RtgCore::analyseManoeuvres(Route& route) {
  try {
    for (uint32_t leg = 0; leg < route.legCount(); ++leg) {
      for (uint32_t item = 0; item < route.leg(leg).itemCount(); ++item) {
        if (RoutePointInfo* record = route.pointInfo(leg, item)) record->ensureManeuver(route, leg, item);
      }
    }
  } catch (const GraphDamage&) {
    // Passed on so that computeRoute refuses the route and drops the damaged graphs; the handler
    // below would let the route stand.
    throw;
  } catch (const std::exception& e) {
    // Not the graph: the road geometry's failure stays its readers' to
    // meet, as before this analysis, and the route stands.
    NOLT_LOG_CAUGHT("", e.what());
  }
}

// Heading in degrees of the last segment of the route so far, used as the starting heading of the
// next leg. Gives kNoHeading when there is no leg, no record or fewer than two points.
uint16_t RtgCore::arrivalHeading(Route& route) {
  if (route.legCount() == 0) return kNoHeading;
  uint32_t leg = route.legCount() - 1;
  RoutePointInfo* record = route.pointInfo(leg, route.leg(leg).itemCount() - 1);
  if (record == nullptr) return kNoHeading;
  record->ensureGeometry();
  uint32_t count = record->geometry.count();
  if (count < 2) return kNoHeading;
  RouteEdgeCoordinates line(record->geometry.points(), count);
  // Segments are numbered by their first point, so count - 2 is the last one: with 5 points,
  // segment 3 joins points 3 and 4.
  return normalizeDegrees(static_cast<int>(line.headingAt(count - 2, true, 0) * kDegreesPerRadian));
}

// Picks the edge direction closer to the heading: 1 towards the edge's first point, 0 towards its
// last. part1 ends at the user's point and part2 starts there. With heading 90, first end at 80
// and last end at -100, the differences are 10 and 190, folded to -170, so the result is 1. A tie
// gives 0.
uint8_t RtgCore::leavingDirection(const std::vector<TmPoint<int>>& part1, const std::vector<TmPoint<int>>& part2,
                                  uint16_t heading) {
  if (part1.empty()) return 0;
  if (part2.size() < 2) return 1;
  int towardsFirst = signedDegrees(heading - bearingDegrees(part1.back(), part1.front()));
  int towardsLast = signedDegrees(heading - bearingDegrees(part2[0], part2[1]));
  return std::abs(towardsFirst) < std::abs(towardsLast) ? 1 : 0;
}

// Joins two parts of one edge into the stretch between their outer ends. Inner points of a are
// kept while they also occur in b before its last point. For a = P, v2, v3, v4 and b = v1, v2, Q
// the result is P, v2, Q: v3 is not in b and ends the loop.
std::vector<TmPoint<int>> RtgCore::merge(const std::vector<TmPoint<int>>& a, const std::vector<TmPoint<int>>& b) {
  std::vector<TmPoint<int>> out;
  if (!a.empty()) out.push_back(a.front());
  for (size_t i = 1; i + 1 < a.size(); ++i) {
    bool onB = false;
    for (size_t j = 0; j + 1 < b.size() && !onB; ++j) onB = b[j] == a[i];
    if (!onB) break;
    out.push_back(a[i]);
  }
  if (!b.empty()) out.push_back(b.back());
  return out;
}

bool RtgCore::computeLeg(Route& route, const kanagom::usrObject& from, const kanagom::usrObject& to,
                         int32_t routeType, int32_t vehicle, uint16_t heading) {
  try {
    MapEdgeKey fromKey = edgeKeyOf(from);
    MapEdgeKey toKey = edgeKeyOf(to);
    std::vector<TmPoint<int>> a1, a2, b1, b2;
    profileRtgPoint::edgePart(from, true, a1);
    profileRtgPoint::edgePart(from, false, a2);
    profileRtgPoint::edgePart(to, true, b1);
    profileRtgPoint::edgePart(to, false, b2);
    const bool anyWay = heading == kNoHeading;
    // With a heading the direction is fixed here and the provider may not try the other; without
    // one it stays 0 and both are allowed.
    if (!anyWay) fromKey.direction = leavingDirection(a1, a2, heading);

    provider_->setRouteType(routeType, vehicle);
    std::unique_ptr<std::vector<RouteItem>> items =
        provider_->computeRoute(fromKey, ratioOf(from), anyWay, toKey, ratioOf(to));
    if (!items || items->empty()) return false;

    // The leg is not appended yet, so the current count is the index it will get, and the records
    // below are stored under it.
    const uint32_t index = route.legCount();
    auto leg = std::make_unique<Leg>(route, index, std::move(items));
    const std::vector<RouteItem>& path = leg->items();
    const RouteItem& first = path.front();
    const bool firstBack = first.direction != 0;
    if (path.size() == 1) {
      // Start and destination share this edge, so its shape is cut at both ends. Driven backwards,
      // the parts are swapped for their reversed counterparts, as the stored geometry runs in
      // direction 0.
      route.storePoint(index, 0, recordOf(first, firstBack ? merge(reversed(a1), reversed(b2)) : merge(a2, b1)), true);
    } else {
      route.storePoint(index, 0, recordOf(first, firstBack ? reversed(a1) : a2), true);
      const RouteItem& last = path.back();
      route.storePoint(index, leg->itemCount() - 1, recordOf(last, last.direction != 0 ? reversed(b2) : b1), true);
    }
    route.appendLeg(std::move(leg));
    return true;
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("", e.what());
  } catch (...) {
    NOLT_LOG_CAUGHT("unhandled", "N/A");
  }
  return false;
}

routing::ARouting* RtgCore::provider() { return provider_; }

const AtlasComposer* RtgCore::atlas() { return &atlas_; }

kanagom::profile* RtgCore::pointProfile() { return pointProfile_.get(); }

std::string RtgCore::pointTypeValues() { return profileRtgPoint::typeEnumText(); }

// The output is cleared and filled only on success; on false it keeps its former content.
bool RtgCore::edgePoints(const MapEdgeKey& key, geometry::Vector& points) {
  if (!pointProfile_) return false;
  RouteItem item;
  item.mapId = key.mapId;
  item.parcel = key.parcel;
  item.edge = key.edge;
  item.direction = key.direction;
  std::vector<TmPoint<int>> found;
  if (!pointProfile_->edgePoints(item, found)) return false;
  points.clear();
  for (const TmPoint<int>& point : found) points.append(point);
  return true;
}

bool RtgCore::edgeDescription(const MapEdgeKey& key, EdgeTexts& texts) {
  if (!pointProfile_) return false;
  return pointProfile_->edgeDescription(key, texts.streetName, texts.roadNumber, texts.roadClass, texts.areaName);
}

}  // namespace rtg
