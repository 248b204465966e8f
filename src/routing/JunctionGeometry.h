// The turn angle between the road that arrives at a junction and a road that
// leaves it, and the seven direction sectors the angles fall into.
//
// A junction angle is a whole number of degrees 0..359: 180 is straight on,
// below 180 the road turns right by 180 minus the angle, above 180 left by
// the angle minus 180; near 0 and near 359 both mean almost turning back.
#ifndef AMBREL_ROUTING_JUNCTIONGEOMETRY_H_
#define AMBREL_ROUTING_JUNCTIONGEOMETRY_H_

#include <cstdint>

namespace geometry {
class VectorC;
}

namespace rtg {

// Direction words of a turn, as the manoeuvre records, the announcer and the
// turn arrows use them.
enum Direction : int {
  kSharpRight = 1,
  kRight = 2,
  kSlightRight = 3,
  kStraightOn = 4,
  kSlightLeft = 5,
  kLeft = 6,
  kSharpLeft = 7,
  kTurnBack = 8,  // set only by the manoeuvre analysis
};

// (a + b) / 2, plus pi when the two lie more than pi apart; not folded back
// into -pi..pi.
double angularMean(double a, double b);

// The direction word 1..7 of a junction angle, and in `deviation` its
// sector's centre minus the angle (positive when the angle lies to the right
// of the centre). Sectors: 0..44, 45..139, 140..154, 155..204, 205..219,
// 220..314, 315..359.
int directionSector(uint16_t angle, int16_t& deviation);

// The junction angle between `incoming`, which ends at the junction, and
// `outgoing`, which starts there (both in the direction of travel). Each
// road's direction is the mean of its bearing over 25 m and its bearing to
// its first distinct vertex. When the roads do not meet and the angle is
// 160..200, the connector between them is averaged in. A sharp turn (1 or
// 7) whose whole-degree angle puts the road on the wrong side of the
// incoming road becomes 359 (left) or 1 (right). 0 when either polyline has
// fewer than two points. GUI thread only (shared scratch).
uint16_t junctionAngle(const geometry::VectorC& incoming, const geometry::VectorC& outgoing);

}  // namespace rtg

#endif  // AMBREL_ROUTING_JUNCTIONGEOMETRY_H_
