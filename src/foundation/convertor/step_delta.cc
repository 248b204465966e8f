#include <cmath>

#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/steps.h"

namespace convertor_private {
namespace {

// The fixed source ellipsoid, WGS 84.
constexpr double kA = 6378137;
constexpr double kB = 6356752.314;
constexpr double kE2 = 0.006694380066764705;
constexpr double kA2MinusB2 = 272331609224.64062;

// Geographic (radians, height 0) on the ellipsoid (a, e2) to geocentric,
// shifted, and back to geographic on (a2, b2, a2^2 - b2^2) by one pass of
// Bowring's formula.
void shift(double& lambda, double& phi, double a, double e2, double dx, double dy, double dz, double a2, double b2,
           double a2MinusB2) {
  double sinPhi = std::sin(phi);
  double cosPhi = std::cos(phi);
  double nu = a / std::sqrt(1 - e2 * sinPhi * sinPhi);
  double x = nu * cosPhi * std::cos(lambda) + dx;
  double y = nu * cosPhi * std::sin(lambda) + dy;
  double z = nu * (1 - e2) * sinPhi + dz;
  double p = std::sqrt(x * x + y * y);
  double theta = std::atan2(z * a2, p * b2);
  double s = std::sin(theta), c = std::cos(theta);
  phi = std::atan2(z + a2MinusB2 / b2 * s * s * s, p - a2MinusB2 / a2 * c * c * c);
  lambda = std::atan2(y, x);
}

}  // namespace

StepDelta::StepDelta(convertor::ProjectionContext& context, const char* parameters) : KindedStep(context) {
  if (parseStepParameters(parameters, {&a_, &b_, &dx_, &dy_, &dz_}) != 5) {
    a_ = 6378137;
    b_ = 6356752.314;
    dx_ = dy_ = dz_ = 0;
  }
  e2_ = 1 - b_ * b_ / (a_ * a_);
  a2MinusB2_ = a_ * a_ - b_ * b_;
}

void StepDelta::forward() { shift(context_.x, context_.y, kA, kE2, dx_, dy_, dz_, a_, b_, a2MinusB2_); }

void StepDelta::inverse() { shift(context_.x, context_.y, a_, e2_, -dx_, -dy_, -dz_, kA, kB, kA2MinusB2); }

}  // namespace convertor_private
