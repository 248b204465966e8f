// An integer point of map, planar or screen coordinates. For geographic data
// x is the longitude and y the latitude in milliseconds of arc.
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

#endif  // AMBREL_FOUNDATION_TM_POINT_H_
