// The text form of a road element in the avoided-links document: the map
// data set's name, parcel and edge joined by ",", as "britain_ta,12,345".
#ifndef AMBREL_SCREENS_LINK_ID_H_
#define AMBREL_SCREENS_LINK_ID_H_

#include <optional>
#include <string>

#include "gps/RoadElementId.h"
#include "routing_core/MapEdgeKey.h"

namespace korvane {

// The element of `text`. Nothing for fewer or more than three parts, a
// data-set name the map data-set table does not hold (no map id stands for
// it, so it could not be written back), or a parcel or edge that is not a
// whole decimal number of 0 to 65535.
std::optional<RoadElementId> parseLinkId(const std::u16string& text);
// The reverse; nothing for a map id that names no data set.
std::optional<std::u16string> formatLinkId(const RoadElementId& element);
// The routing provider's key of the element (direction 0: both ways).
inline MapEdgeKey edgeKeyOf(const RoadElementId& element) {
  return MapEdgeKey{element.mapId, element.parcel, element.edge, 0};
}

}  // namespace korvane

#endif  // AMBREL_SCREENS_LINK_ID_H_
