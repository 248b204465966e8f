// The S-JTSK planar system: Křovák's projection and its direct polynomial.
#include <cmath>

#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/steps.h"

namespace convertor_private {
namespace {

constexpr double kQuarterPi = 0.7853981633974;  // to 13 digits, as the series was fitted

// Terms 1, a, b, a^2, ab, b^2, a^3, a^2 b, a b^2, b^3 of a cubic.
double cubic(const double (&c)[10], double a, double b) {
  return c[0] + c[1] * a + c[2] * b + c[3] * a * a + c[4] * a * b + c[5] * b * b + c[6] * a * a * a +
         c[7] * a * a * b + c[8] * a * b * b + c[9] * b * b * b;
}

constexpr double kForwardX[10] = {-703011.80672981, 819970.8298,  4073368.426,  -148.6196396, -4823419.229,
                                  204078.0803,      -328411.3526, -278819.6382, 309705.6767,  -363194.2184};
constexpr double kForwardY[10] = {-1058147.1808238, 6319441.502, -528525.6088, 43839.44368,  633221.3806,
                                  1554573.839,      858571.2462, 819191.8307,  -1676082.124, -67979.26987};
// These expand around the offsets 1058000 and 703000 that inverse subtracts, not around forward's
// constant terms, so the two sets belong to different origins and cannot be exchanged.
constexpr double kInverseLambda[10] = {0.26179760853571,    3.132696173e-8,      -2.414381916e-7, -5.749563645e-15,
                                       4.373811964e-14,     5.744129536e-15,     7.971896239e-22, -8.454338658e-21,
                                       -2.063959363e-21,    2.864273404e-21};
constexpr double kInversePhi[10] = {0.872687753930915,  -1.556210453e-7,   -2.019201752e-8,  -4.012076054e-16,
                                    3.642810247e-15,    -1.434624822e-14,  3.825543299e-22,  9.259923216e-23,
                                    3.072013433e-21,    1.094431153e-22};

}  // namespace

// The parameter text is ignored; the projection's constants are fixed in the code.
StepJTSK::StepJTSK(convertor::ProjectionContext& context, const char*) : KindedStep(context) {}

void StepJTSK::forward() {
  double delta = context_.y - 0.8639379797372;
  double d2 = delta * delta;
  // Latitude on the ellipsoid becomes latitude u on the sphere by a series in delta. At delta 0 u
  // is 0.863239102664, and inverse turns that back into 0.8639379797372.
  double u = 0.863239102664 + 0.998585979496 * delta + 8.650351075e-5 * d2 - 1.510901e-7 * d2 * delta -
             1.173673e-8 * d2 * d2 - 1.8e-12 * d2 * d2 * delta;
  // d runs against the longitude: a larger x gives a smaller d. The offset is added before
  // scaling, so inverse divides first and subtracts it last.
  double d = 0.7422081354325 - 1.000597498367 * (context_.x + 0.3083415011845);
  // Rotates the sphere to the oblique pole: s is the latitude in that system, and the asin in
  // epsilon finds the matching longitude by the sine rule.
  double s = std::asin(0.8634999695344 * std::sin(u) + 0.5043488897718 * std::cos(u) * std::cos(d));
  double rho = 1298039.00461 * std::pow(9.931008767326 / std::tan(s / 2 + kQuarterPi), 0.9799247046208);
  double epsilon = 0.9799247046208 * std::asin(std::cos(u) * std::sin(d) / std::cos(s));
  context_.x = -rho * std::sin(epsilon);
  context_.y = -rho * std::cos(epsilon);
}

void StepJTSK::inverse() {
  double x = context_.x;
  double y = context_.y;
  double rho = std::sqrt(x * x + y * y);
  // Solves forward's rho for s; the exponent 1.02048656931 is the reciprocal of forward's
  // 0.9799247046208.
  double s = 2 * (std::atan(9.931008767326 * std::pow(1298039.00461 / rho, 1.02048656931)) - kQuarterPi);
  // Negating both arguments undoes forward's negated axes, so atan2 returns epsilon itself, here
  // scaled back to the oblique longitude.
  double dPrime = 1.02048656931 * std::atan2(-x, -y);
  double u = std::asin(0.8634999695344 * std::sin(s) - 0.5043488897718 * std::cos(s) * std::cos(dPrime));
  double d = std::asin(std::cos(s) * std::sin(dPrime) / std::cos(u));
  double du = u - 0.863239102664;
  double du2 = du * du;
  context_.x = (0.7422081354325 - d) / 1.000597498367 - 0.3083415011845;
  // A second series fitted to the reverse direction, so no iteration is needed; its factor
  // 1.001416 is the reciprocal of forward's 0.998586.
  context_.y = 0.8639379797372 + 1.001416022789 * du - 8.687150417e-5 * du2 + 1.670197e-7 * du2 * du +
               1.175089e-8 * du2 * du2;
}

StepJTSKD::StepJTSKD(convertor::ProjectionContext& context, const char*) : KindedStep(context) {}

void StepJTSKD::forward() {
  // a is the latitude offset and b the longitude offset, the order the coefficients expect. Both
  // are taken before x is overwritten.
  double a = context_.y - 0.872664625997165;
  double b = context_.x - 0.261799387799149;
  context_.x = cubic(kForwardX, a, b);
  context_.y = cubic(kForwardY, a, b);
}

void StepJTSKD::inverse() {
  double a = -context_.y - 1058000;
  double b = -context_.x - 703000;
  context_.x = cubic(kInverseLambda, a, b);
  context_.y = cubic(kInversePhi, a, b);
}

}  // namespace convertor_private
