// A road element as traffic messages and the route divertor name it: the
// first three words of a route item (map id, parcel, edge). The same words
// name the map entity of category 1 with that sheet, plot and entity.
#ifndef AMBREL_GPS_ROAD_ELEMENT_ID_H_
#define AMBREL_GPS_ROAD_ELEMENT_ID_H_

#include <cstdint>

struct RoadElementId {
  uint16_t mapId = 0;
  uint16_t parcel = 0;
  uint16_t edge = 0;

  friend bool operator==(const RoadElementId&, const RoadElementId&) = default;
};

#endif  // AMBREL_GPS_ROAD_ELEMENT_ID_H_
