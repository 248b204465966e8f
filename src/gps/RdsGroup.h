// One RDS group: four 16-bit blocks in the order B, C, D, A (block A
// carries the programme identification). Every producer and consumer of
// groups uses this order.
#ifndef AMBREL_GPS_RDS_GROUP_H_
#define AMBREL_GPS_RDS_GROUP_H_

#include <cstdint>

struct RdsGroup {
  uint16_t b = 0;
  uint16_t c = 0;
  uint16_t d = 0;
  uint16_t a = 0;

  friend bool operator==(const RdsGroup&, const RdsGroup&) = default;
};

#endif  // AMBREL_GPS_RDS_GROUP_H_
