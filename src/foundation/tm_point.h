// An integer point of map, planar or screen coordinates: milliseconds of arc
// for geographic data (x = longitude, y = latitude), or planar or screen
// units after projection.
#ifndef AMBREL_FOUNDATION_TM_POINT_H_
#define AMBREL_FOUNDATION_TM_POINT_H_

#include <cstdint>

template <typename T>
struct TmPoint {
  T x;
  T y;

  friend bool operator==(const TmPoint&, const TmPoint&) = default;
};

// The value of both coordinates of the missing point.
inline constexpr std::int32_t kMissingCoordinate = 0x7FFFFFFF;
inline constexpr TmPoint<int> kMissingPoint{kMissingCoordinate, kMissingCoordinate};

// True when both first and both second values of two pairs are equal.
inline bool intPairEquals(const TmPoint<int>& a, const TmPoint<int>& b) {
  return a.x == b.x && a.y == b.y;
}

// The foundation's own helpers name it from inside their namespace.
namespace nolt {
using ::TmPoint;
}  // namespace nolt

#endif  // AMBREL_FOUNDATION_TM_POINT_H_
