// The point set that projectors convert in place.
#ifndef AMBREL_FOUNDATION_GEOMETRY_POINT_ARRAY_H_
#define AMBREL_FOUNDATION_GEOMETRY_POINT_ARRAY_H_

#include "foundation/item_set.h"
#include "foundation/tm_point.h"

namespace geometry {

using PointArray = ItemSet<TmPoint<int>, 512>;

}  // namespace geometry

#endif  // AMBREL_FOUNDATION_GEOMETRY_POINT_ARRAY_H_
