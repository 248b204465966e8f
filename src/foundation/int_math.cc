/*
 * Stateless number and plane helpers; those taking points widen coordinates to double before
 * subtracting, so differences of far-apart ints cannot overflow.
 */
#include "foundation/int_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nolt {

// Digit by digit in base 4: each step brings down the next bit pair into the
// remainder and sets the next root bit when the remainder holds 4 * root + 1.
uint32_t integerSqrt(uint32_t n) {
  // Below 65536 the upper eight bit pairs are zero and would leave root and remainder at 0, so
  // they are skipped.
  int shift = n < 65536 ? 14 : 30;
  uint32_t root = 0;
  uint32_t remainder = 0;
  for (; shift >= 0; shift -= 2) {
    remainder = (remainder << 2) | ((n >> shift) & 3);
    uint32_t trial = (root << 2) | 1;
    root <<= 1;
    if (remainder >= trial) {
      remainder -= trial;
      root |= 1;
    }
  }
  return root;
}

uint64_t integerPower(uint32_t base, uint32_t exponent) {
  uint64_t result = 1;
  uint64_t factor = base;
  for (; exponent != 0; exponent >>= 1) {
    if (exponent & 1) result *= factor;
    factor *= factor;
  }
  return result;
}

int32_t hypotInt(int32_t a, int32_t b) {
  double x = static_cast<double>(a);
  double y = static_cast<double>(b);
  double root = std::floor(std::sqrt(x * x + y * y));
  // Tested before the cast: two INT32_MIN legs give about 3.04e9, which int32_t cannot hold.
  return root >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(root);
}

void extendRange(int32_t a, int32_t b, int32_t c, int32_t& lower, int32_t& upper) {
  lower = std::min(c, std::min(a, b));
  upper = std::max(c, std::max(a, b));
}

void perpendicularFoot(TmPoint<int>& out, TmPoint<int> s, TmPoint<int> p1, TmPoint<int> p2) {
  if (p1 == p2) return;
  double dx = static_cast<double>(p2.x) - p1.x;
  double dy = static_cast<double>(p2.y) - p1.y;
  // Position along the line, not clamped to p1..p2: with p1 (0,0), p2 (10,0) and s (15,4), t is
  // 1.5 and the foot (15,0).
  double t = ((static_cast<double>(s.x) - p1.x) * dx + (static_cast<double>(s.y) - p1.y) * dy) /
             (dx * dx + dy * dy);
  // The foot may lie outside the 32-bit range when the line runs far away.
  auto round = [](double v) {
    double r = std::floor(v + 0.5);
    return static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0));
  };
  out.x = round(p1.x + t * dx);
  out.y = round(p1.y + t * dy);
}

double cosineAtVertex(TmPoint<int> p, TmPoint<int> a, TmPoint<int> q) {
  if (p == q) return 1;
  // Avoids dividing by a zero length; VectorUnitor::unite tests for this infinity.
  if (a == p || a == q) return std::numeric_limits<double>::infinity();
  double px = static_cast<double>(a.x) - p.x;
  double py = static_cast<double>(a.y) - p.y;
  double qx = static_cast<double>(a.x) - q.x;
  double qy = static_cast<double>(a.y) - q.y;
  // A straight run through `a` gives -1, folding back gives 1.
  return (px * qx + py * qy) / std::sqrt((px * px + py * py) * (qx * qx + qy * qy));
}

double angleDifference(double a, double b) {
  double d = std::fabs(a - b);
  // At most one turn is taken off, so 0..pi holds for inputs up to 3 pi apart.
  return d > M_PI ? std::fabs(d - 2 * M_PI) : d;
}

}  // namespace nolt
