/*
 * Projects longitude and latitude onto a cone and back in closed form. The constructor reduces the
 * radius and the angles to constants; forward and inverse only read these and overwrite the
 * context's x and y in place.
 */
#include <cmath>

#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/steps.h"

namespace convertor_private {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

}  // namespace

StepAlbers::StepAlbers(convertor::ProjectionContext& context, const char* parameters) : KindedStep(context) {
  double r, phi1, phi2, lambda0;
  if (parseStepParameters(parameters, {&r, &phi1, &phi2, &lambda0}) != 4) {
    r = 6380935.276;
    phi1 = 42.05;
    phi2 = 55.55;
    lambda0 = 10.15;
  }
  phi1 *= kRadiansPerDegree;
  phi2 *= kRadiansPerDegree;
  lambda0_ = lambda0 * kRadiansPerDegree;
  double s1 = std::sin(phi1);
  double s2 = std::sin(phi2);
  s_ = s1 + s2;
  c_ = 1 + s1 * s2;
  n_ = s_ / 2;
  a_ = 2 * r / s_;
  fourR2COverS2_ = 4 * r * r * c_ / (s_ * s_);
  fourR2OverS_ = 4 * r * r / s_;
  double sinMiddle = std::sin((phi1 + phi2) / 2);
  rho0_ = std::sqrt(fourR2COverS2_ - fourR2OverS_ * sinMiddle);
  // Southern parallels make s_ and a_ negative, and rho in forward with them, so the root has to
  // take the same sign.
  if (sinMiddle < 0) rho0_ = -rho0_;
}

void StepAlbers::forward() {
  double rho = a_ * std::sqrt(c_ - s_ * std::sin(context_.y));
  double theta = n_ * (context_.x - lambda0_);
  context_.x = rho * std::sin(theta);
  context_.y = rho0_ - rho * std::cos(theta);
}

void StepAlbers::inverse() {
  double x = context_.x;
  double dy = rho0_ - context_.y;
  double theta = std::atan(x / dy);
  // x * x + dy * dy is rho squared, which forward made as fourR2COverS2_ - fourR2OverS_ *
  // sin(phi). This solves for the sine, and the clamp below keeps asin in its domain.
  double t = (fourR2COverS2_ - (x * x + dy * dy)) / fourR2OverS_;
  context_.x = theta / n_ + lambda0_;
  context_.y = t > 1 ? kHalfPi : (t < -1 ? -kHalfPi : std::asin(t));
}

}  // namespace convertor_private
