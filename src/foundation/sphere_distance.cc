#include "foundation/sphere_distance.h"

#include <cmath>

#include "foundation/angle_units.h"

namespace nolt {
namespace {

constexpr double kHalfCircumference = 20046299.386113558;

}  // namespace

double distanceMas(TmPoint<int> a, TmPoint<int> b) {
  // For identical points sin^2 + cos^2 may round below 1, which acos would
  // turn into a distance of centimetres.
  if (a == b) return 0;
  double lon1 = a.x * kRadiansPerMas, lat1 = a.y * kRadiansPerMas;
  double lon2 = b.x * kRadiansPerMas, lat2 = b.y * kRadiansPerMas;
  double x =
      std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(lon2 - lon1);
  if (x < -1) return kHalfCircumference;
  if (x > 1) return 0;
  return std::acos(x) * kEarthRadiusMetres;
}

}  // namespace nolt
