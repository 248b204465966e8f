// The conditions the junction rules read from a road edge's attribute word
// and its direction of travel.
#ifndef AMBREL_ROUTING_ROADATTRIBUTES_H_
#define AMBREL_ROUTING_ROADATTRIBUTES_H_

#include <cstdint>

#include "routing/AbstractGraphQuery.h"

namespace rtg::road {

// 0..15; a lower class is a more important road.
inline uint32_t functionClass(uint32_t word) { return edge_attr::functionClass(word); }
inline bool isUrban(uint32_t word) { return (word & edge_attr::kUrban) != 0; }
// A ramp or connector road.
inline bool isLink(uint32_t word) { return (word & edge_attr::kLink) != 0; }
inline bool isRoundabout(uint32_t word) { return (word & edge_attr::kRoundabout) != 0; }
// 0 open only as stored, 1 only against it, 2 both ways, 3 closed.
inline uint32_t openCode(uint32_t word) { return (word & edge_attr::kDirectionMask) >> edge_attr::kDirectionShift; }
// Open in one direction only.
inline bool isOneWay(uint32_t word) { return openCode(word) <= 1; }
// Open in the given direction of travel (0 as stored, 1 against it).
inline bool isEnterable(uint32_t word, uint8_t direction) {
  uint32_t code = openCode(word);
  return code == 2 || code == direction;
}

}  // namespace rtg::road

#endif  // AMBREL_ROUTING_ROADATTRIBUTES_H_
