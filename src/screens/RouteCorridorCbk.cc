/*
 * Tests a point against the followed route item by item, stopping at the first match. inCorridor
 * takes the route and the snapped position from guidance and walks forward; nearSegment flattens
 * each polyline and checks distance, then direction.
 */
#include "screens/RouteCorridorCbk.h"

#include <cmath>
#include <string>

#include "foundation/angle_units.h"
#include "foundation/convertor/planar_projector.h"
#include "foundation/geometry/vector.h"
#include "platform/format.h"
#include "routing/NavigationCore.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "routing/RtgCore.h"
#include "routing/SnappedRoutePosition.h"

namespace korvane {
namespace {

using nolt::kDegreesPerRadian;

// Whether the item's polyline passes the test.
bool itemPasses(rtg::Route& route, uint32_t leg, uint32_t item, TmPoint<int> point, uint16_t heading,
                uint32_t width) {
  // An item without info or geometry counts as no match, and the walk goes on past it.
  RoutePointInfo* info = route.pointInfo(leg, item);
  if (info == nullptr || !info->ensureGeometry()) return false;
  return RouteCorridorCbk::nearSegment(info->geometry, point, heading, width);
}

}  // namespace

bool RouteCorridorCbk::inCorridor(TmPoint<int> point, uint16_t heading, uint32_t width, uint32_t distance,
                                  uint16_t& mapId) {
  const uint32_t id = guidance_.currentRouteHandle();
  rtg::Route* route = id != 0 ? core_.routeById(id) : nullptr;
  if (route == nullptr) return false;
  const navigation::SnappedRoutePosition position = guidance_.snappedPosition();
  uint32_t leg = position.leg();
  uint32_t item = position.item();
  if (leg >= route->legCount() || item >= route->leg(leg).items().size()) return false;
  const RouteItem& first = route->item(leg, item);
  // Set before any test, so the caller gets the current item's map even when the result is false
  // or a later item matches.
  mapId = first.mapId;
  if (itemPasses(*route, leg, item, point, heading, width)) return true;
  // Only the rest of the current item counts: length 500 at offset 380 starts at 120. With
  // distance 300, a next item of 200 is tested whole and brings the sum to 320, which ends the
  // walk.
  uint32_t walked = first.length > position.offset() ? first.length - position.offset() : 0;
  while (walked < distance && route->nextPoint(leg, item)) {
    if (itemPasses(*route, leg, item, point, heading, width)) return true;
    walked += route->item(leg, item).length;
  }
  return false;
}

bool RouteCorridorCbk::nearSegment(const geometry::VectorC& polyline, TmPoint<int> point, uint16_t heading,
                                   uint32_t width) {
  const uint32_t count = polyline.count();
  if (count == 0) return false;
  convertor::PlanarProjector projector;
  // Dividing by 3600000 gives degrees: 180000000 becomes 50. This must read point.y before the
  // point itself is projected below.
  projector.setRecipe(platform::formatNarrow("[%s(%lf)]", "Flatten", point.y / 3600000.0).c_str());
  geometry::Vector flat;
  for (uint32_t i = 0; i < count; ++i) {
    TmPoint<int> vertex = polyline[i];
    projector.forward(vertex);
    flat.append(vertex);
  }
  projector.forward(point);
  int32_t index = 0;
  // The half width is a whole number, so width 25 allows 12, and a distance of exactly 12 passes.
  if (flat.nearestPoint(point, &index) > static_cast<int32_t>(width / 2)) return false;
  if (heading == kAnyHeading || count < 2) return true;
  // Inside a segment (index -i) the segment's first vertex is the nearest.
  uint32_t g = index >= 0 ? static_cast<uint32_t>(index) : static_cast<uint32_t>(-index) - 1;
  // The last vertex has no next one: with 4 vertices, 3 becomes 2. At least two vertices are
  // certain here.
  if (g + 1 >= count) g = count - 2;
  const double dx = flat[g + 1].x - flat[g].x;
  const double dy = flat[g + 1].y - flat[g].y;
  // With dx first, the angle runs from the y axis towards x: dx 1, dy 0 gives 90.
  const long angle = std::lround(std::atan2(dx, dy) * kDegreesPerRadian);
  // Brings the difference into -179 to 180: heading 350 against angle 10 gives 340, then -20,
  // which passes.
  long difference = ((static_cast<long>(heading) - angle) % 360 + 360) % 360;
  if (difference > 180) difference -= 360;
  return std::labs(difference) < 90;
}

}  // namespace korvane
