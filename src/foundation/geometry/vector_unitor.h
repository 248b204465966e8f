// geometry::VectorUnitor: joins the polylines of a set whose ends meet at
// the same point into as few and as long polylines as possible, optionally
// simplified first, so that a label can follow them.
#ifndef AMBREL_FOUNDATION_GEOMETRY_VECTOR_UNITOR_H_
#define AMBREL_FOUNDATION_GEOMETRY_VECTOR_UNITOR_H_

#include <cstdint>
#include <vector>

#include "foundation/geometry/polyline.h"
#include "foundation/geometry/vector_ddp.h"
#include "foundation/geometry/vector_set.h"

namespace geometry {

class VectorUnitor : public VectorSet<VectorC> {
 public:
  // A set with a buffer of 512 points; no simplification.
  VectorUnitor();

  // Simplifies every polyline of more than 2 points when the tolerance is 0
  // or more, then joins, best pair first, until no pair is acceptable.
  // Pieces of a single point take no part in joining.
  void unite();

  std::int32_t angleWeight = 7;
  std::int32_t sizeWeight = 3;
  // Cosine x 1000 of the sharpest accepted meeting angle (60 degrees).
  std::int32_t greatestCosine = 500;
  // Douglas-Peucker tolerance; below 0, no simplification.
  std::int32_t tolerance = -1;

 private:
  // One end of a polyline: its point, the point next to it inside the
  // polyline, and which end it is.
  struct EndRecord {
    TmPoint<int> point;
    TmPoint<int> neighbour;
    VectorC* polyline;
    bool atStart;
  };

  void simplifyAll();
  // Joins polyline `a` and `b` by join type 1 to 4.
  void join(VectorC& a, VectorC& b, int type);

  // Kept from one unite to the next, so that joining the names of a frame
  // allocates nothing once they have grown.
  VectorDdpC simplifier_;
  std::vector<EndRecord> records_;
};

}  // namespace geometry

#endif  // AMBREL_FOUNDATION_GEOMETRY_VECTOR_UNITOR_H_
