// The rounding of the layout rules: nint(x) = floor(x + 0.5).
#ifndef AMBREL_APP_ROUNDING_H_
#define AMBREL_APP_ROUNDING_H_

#include <cmath>

namespace korvane {

inline int nint(double x) { return static_cast<int>(std::floor(x + 0.5)); }

}  // namespace korvane

#endif  // AMBREL_APP_ROUNDING_H_
