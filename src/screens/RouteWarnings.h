// What the driver is warned of after a route is found: charge, toll and
// restricted roads (not for pedestrians) and the two special road kinds.
#ifndef AMBREL_SCREENS_ROUTE_WARNINGS_H_
#define AMBREL_SCREENS_ROUTE_WARNINGS_H_

#include <cstdint>
#include <string>

namespace rtg {
class Route;
}

namespace korvane {

class TranslatorRC;

// Bits of a road's edge flags (a restricted road is one rtgEdgeClosed
// answers true for).
constexpr uint32_t kTollRoadFlag = 0x400000;
constexpr uint32_t kChargeRoadFlag = 0x800000;

struct RouteWarnings {
  uint32_t flags = 0;           // the edge flags of every route point ORed
  bool firstRoadKind = false;   // a point of road kind 8 (bits 11-14)
  bool secondRoadKind = false;  // a point of road kind 9
};

RouteWarnings collectRouteFlags(rtg::Route& route);
// Text 356 and a line "- " + text + "\n" per warning (358 charge, 357
// toll, 116 restricted, 425 and 426 the road kinds); empty when there is
// nothing to warn of.
std::u16string routeWarningText(const RouteWarnings& warnings, bool pedestrian, const TranslatorRC& translator);

}  // namespace korvane

#endif  // AMBREL_SCREENS_ROUTE_WARNINGS_H_
