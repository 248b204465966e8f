// The factors between the angle units the code meets: radians, degrees and
// milliseconds of arc (the map data's unit of latitude and longitude).
#ifndef AMBREL_FOUNDATION_ANGLE_UNITS_H_
#define AMBREL_FOUNDATION_ANGLE_UNITS_H_

namespace nolt {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerMas = 4.84813681109536e-9;  // pi / 648,000,000
constexpr double kMasPerRadian = 206264806.24709636;

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_ANGLE_UNITS_H_
