// Integer and plane maths shared by the geometry, the renderer and routing.
#ifndef AMBREL_FOUNDATION_INT_MATH_H_
#define AMBREL_FOUNDATION_INT_MATH_H_

#include <cstdint>

#include "foundation/tm_point.h"

namespace nolt {

// floor(sqrt(n)), on integers only.
uint32_t integerSqrt(uint32_t n);

// base^exponent modulo 2^64; exponent 0 gives 1.
uint64_t integerPower(uint32_t base, uint32_t exponent);

// floor(sqrt(a^2 + b^2)), computed in floating point; held to INT32_MAX.
int32_t hypotInt(int32_t a, int32_t b);

// lower = min(a, b, c), upper = max(a, b, c).
void extendRange(int32_t a, int32_t b, int32_t c, int32_t& lower, int32_t& upper);

// The foot of the perpendicular from `s` onto the infinite line through `p1`
// and `p2`, each coordinate rounded by floor(x + 0.5). When p1 equals p2
// there is no line and `out` is left unchanged.
void perpendicularFoot(TmPoint<int>& out, TmPoint<int> s, TmPoint<int> p1, TmPoint<int> p2);

// The cosine of the angle at `a` between the directions to `p` and to `q`:
// 1 when p equals q, positive infinity when a coincides with p or q.
double cosineAtVertex(TmPoint<int> p, TmPoint<int> a, TmPoint<int> q);

// The difference of two angles in radians, folded into 0..pi.
double angleDifference(double a, double b);

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_INT_MATH_H_
