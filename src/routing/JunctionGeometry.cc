#include "routing/JunctionGeometry.h"

#include <cmath>
#include <numbers>

#include "foundation/angle_units.h"
#include "foundation/geometry/polyline.h"
#include "routing_core/PolylineBearing.h"

namespace rtg {

namespace {

using nolt::kDegreesPerRadian;
// The reach of the averaged bearing of a road at a junction, in metres.
constexpr uint32_t kApproach = 25;

// Per direction word 1..7: the first angle of the next sector, and the centre.
struct Sector {
  uint16_t below;
  int16_t centre;
};
constexpr Sector kSectors[] = {{45, 22}, {140, 92}, {155, 147}, {205, 180}, {220, 212}, {315, 267}, {360, 337}};

uint16_t wholeDegrees(double radians) {
  return normalizeDegrees(static_cast<int>(std::floor(radians * kDegreesPerRadian + 0.5)));
}

// The point whose side of the incoming road decides a sharp turn: the first
// outgoing point away from the junction, else the incoming road's start.
TmPoint<int> sideProbe(const geometry::VectorC& incoming, const geometry::VectorC& outgoing) {
  const TmPoint<int>& junction = incoming[incoming.count() - 1];
  for (uint32_t i = 0; i < outgoing.count(); ++i) {
    if (outgoing[i] == junction) continue;
    if (outgoing[i] == kMissingPoint) break;
    return outgoing[i];
  }
  return incoming[0];
}

}  // namespace

double angularMean(double a, double b) {
  double mean = (a + b) / 2;
  return std::fabs(a - b) > std::numbers::pi ? mean + std::numbers::pi : mean;
}

int directionSector(uint16_t angle, int16_t& deviation) {
  int word = kSharpRight;
  while (word < kSharpLeft && angle >= kSectors[word - 1].below) ++word;
  deviation = static_cast<int16_t>(kSectors[word - 1].centre - angle);
  return word;
}

uint16_t junctionAngle(const geometry::VectorC& incoming, const geometry::VectorC& outgoing) {
  if (incoming.count() < 2 || outgoing.count() < 2) return 0;
  uint32_t last = incoming.count() - 1;
  double back = angularMean(polylineBearing(incoming, last, false, kApproach), polylineBearing(incoming, last, false, 0));
  double out = angularMean(polylineBearing(outgoing, 0, true, kApproach), polylineBearing(outgoing, 0, true, 0));
  double d = back - out;
  uint16_t angle = wholeDegrees(d);

  // A connector that projects to a single point has no bearing: the roads
  // meet as far as the plane can tell.
  double connector = 0;
  if (angle >= 160 && angle <= 200 && pointBearing(incoming[last], outgoing[0], connector)) {
    angle = wholeDegrees(angularMean(back - connector, d));
  }

  int16_t deviation = 0;
  int word = directionSector(angle, deviation);
  if (word == kSharpRight || word == kSharpLeft) {
    int side = geometry::VectorFindC(incoming.points(), incoming.count()).sideOfPoint(sideProbe(incoming, outgoing));
    if (word == kSharpRight && side == 1) return 359;
    if (word == kSharpLeft && side == 2) return 1;
  }
  return angle;
}

}  // namespace rtg
