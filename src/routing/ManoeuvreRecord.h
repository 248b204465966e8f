// The manoeuvre of a route item: what the driver does at the end of it.
//
//   kind 1 follow the road (weight 0); 2 turn (a: direction word 1..8, 8
//   turning back); 3 keep to a side at a fork (a: 0 left, 1 right); 4 take
//   the ramp (a: side); 5 roundabout (a: exit number in bits 0-7, exit
//   angle as signed 16 bits in bits 16-31; b: metres on the roundabout in
//   bits 0-15); 6 destination. Kind 0 is never stored.
//
// The weight says how much the manoeuvre matters: 0 nothing to announce,
// 85 low, 170 medium, 255 full. Callers compare it as a signed number.
#ifndef AMBREL_ROUTING_MANOEUVRERECORD_H_
#define AMBREL_ROUTING_MANOEUVRERECORD_H_

#include <cstdint>

struct ManoeuvreRecord {
  uint32_t kind = 0;
  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t weight = 0;
  bool operator==(const ManoeuvreRecord&) const = default;
};

#endif  // AMBREL_ROUTING_MANOEUVRERECORD_H_
