// Distances on the earth sphere shared with the planar projections.
#ifndef AMBREL_FOUNDATION_SPHERE_DISTANCE_H_
#define AMBREL_FOUNDATION_SPHERE_DISTANCE_H_

#include "foundation/tm_point.h"

namespace nolt {

// The earth radius of the program's sphere, in metres.
constexpr double kEarthRadiusMetres = 6380935.276;

// The great-circle distance in metres between two points in milliseconds of
// arc (x = longitude, y = latitude), by the spherical law of cosines.
double distanceMas(TmPoint<int> a, TmPoint<int> b);

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_SPHERE_DISTANCE_H_
