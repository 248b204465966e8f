// A point of two coordinates: milliseconds of arc for geographic data
// (x = longitude, y = latitude), or planar or screen units after projection.
#ifndef AMBREL_FOUNDATION_TM_POINT_H_
#define AMBREL_FOUNDATION_TM_POINT_H_

namespace nolt {

template <typename T>
struct TmPoint {
  T x;
  T y;

  friend bool operator==(const TmPoint& a, const TmPoint& b) = default;
};

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_TM_POINT_H_
