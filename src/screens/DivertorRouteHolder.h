// The route divertor's walk over the road elements of the route being
// followed: every point of the route but the last, in route order across
// legs. Lives for one divertor update.
#ifndef AMBREL_SCREENS_DIVERTOR_ROUTE_HOLDER_H_
#define AMBREL_SCREENS_DIVERTOR_ROUTE_HOLDER_H_

#include <cstdint>
#include <optional>

#include "gps/ATmcDivertor.h"

namespace rtg {
class Route;
}

namespace korvane {

class DivertorRouteHolder : public rdstmc::ATmcDivertorRouteCbk {
 public:
  // `route` may be null: no element then.
  explicit DivertorRouteHolder(rtg::Route* route) : route_(route) {}

  // Back to leg 0, point 0, then nextElement.
  std::optional<RoadElementId> firstElement() override;
  // The element at the cursor, which moves to the next point; none when
  // the cursor was at the route's last point.
  std::optional<RoadElementId> nextElement() override;

 private:
  rtg::Route* route_;
  uint32_t leg_ = 0;
  uint32_t point_ = 0;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_DIVERTOR_ROUTE_HOLDER_H_
