// The corridor test over the route the guidance loop follows: a point
// passes when it lies beside one of the route's items from the current
// position up to a distance ahead, and (with a heading) faces along it.
#ifndef AMBREL_SCREENS_ROUTE_CORRIDOR_CBK_H_
#define AMBREL_SCREENS_ROUTE_CORRIDOR_CBK_H_

#include <cstdint>

#include "foundation/geometry/polyline.h"
#include "foundation/tm_point.h"
#include "screens/ScoutGui.h"

class NavigationCore;
namespace rtg {
class RtgCore;
}

namespace korvane {

class RouteCorridorCbk : public ScoutGui::CorridorCbk {
 public:
  RouteCorridorCbk(NavigationCore& guidance, rtg::RtgCore& core) : guidance_(guidance), core_(core) {}

  bool test(TmPoint<int> point, uint16_t heading, uint32_t width, uint32_t distance, uint16_t& mapId) override {
    return inCorridor(point, heading, width, distance, mapId);
  }
  // False without a route being followed. The item at the snapped position
  // is tested first, then each item after it until the length walked from
  // the position reaches `distance`.
  bool inCorridor(TmPoint<int> point, uint16_t heading, uint32_t width, uint32_t distance, uint16_t& mapId);

  // The test of one polyline, measured flat at the point's latitude: the
  // nearest place within width / 2 metres, and with a heading other than
  // kAnyHeading a direction there (from the nearest vertex to the next, or
  // from the one before at the last vertex) less than 90 degrees from it.
  static bool nearSegment(const geometry::VectorC& polyline, TmPoint<int> point, uint16_t heading, uint32_t width);

 private:
  NavigationCore& guidance_;
  rtg::RtgCore& core_;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_ROUTE_CORRIDOR_CBK_H_
