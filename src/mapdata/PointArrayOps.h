// Helpers on geometry::PointArray for the sheet decoders and the finder:
// building a run from a start point and deltas, closing rings, and joining
// polylines at a shared end.
#ifndef AMBREL_MAPDATA_POINTARRAYOPS_H_
#define AMBREL_MAPDATA_POINTARRAYOPS_H_

#include <cstdint>

#include "foundation/geometry/point_array.h"

namespace geometry {

// The array holds exactly `point`.
void restartWith(PointArray& array, const TmPoint<int>& point);
// Appends the last point plus `delta` (coordinates wrap at 32 bits); on an
// empty array, `delta` itself.
void appendDelta(PointArray& array, const TmPoint<int>& delta);
// Appends the first point when the array is not empty and its last point
// differs from it.
void closeRing(PointArray& array);
// Reverses the order of the points in place.
void reverse(PointArray& array);
// Joins the polyline of `n` points (not lying in the array) to the array at
// a shared end, reversing the array when the shared end is its first
// point:
//   last == new first:  the new points after the first are appended;
//   last == new last:   the new points from the second-to-last down;
//   first == new first: reversed, then the new points after the first;
//   first == new last:  reversed, then from the second-to-last down.
// With n <= 1 nothing changes, and an empty array takes the points; both
// answer true. False, the array unchanged, when no end is shared.
bool joinPolyline(PointArray& array, const TmPoint<int>* points, std::int32_t n);

}  // namespace geometry

#endif  // AMBREL_MAPDATA_POINTARRAYOPS_H_
