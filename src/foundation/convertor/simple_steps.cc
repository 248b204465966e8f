// Null, Miller, Flatten and Linear.
#include <cmath>

#include "foundation/angle_units.h"
#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/steps.h"

namespace convertor_private {
namespace {

using nolt::kRadiansPerMas;
constexpr double kSphereRadius = 6380935.276;

}  // namespace

StepNull::StepNull(convertor::ProjectionContext& context, const char*) : KindedStep(context) {}

void StepNull::forward() {
  // Undoes the scaling that the projector applies before the chain, so the planar unit here is the
  // millisecond of arc.
  context_.x /= kRadiansPerMas;
  context_.y /= kRadiansPerMas;
}

void StepNull::inverse() {
  context_.x *= kRadiansPerMas;
  context_.y *= kRadiansPerMas;
}

StepMiller::StepMiller(convertor::ProjectionContext& context, const char* parameters) : KindedStep(context) {
  double lambda0;
  // The local is read only when exactly one value was parsed; with any other count the default
  // centre stays.
  if (parseStepParameters(parameters, {&lambda0}) == 1) lambda0_ = lambda0 * kRadiansPerDegree;
}

void StepMiller::forward() {
  context_.x = (context_.x - lambda0_) * kSphereRadius;
  // Latitude 0 gives the logarithm of 1, so y is 0. The factor 0.4 keeps the tangent finite even
  // at the poles.
  context_.y = std::log(std::tan(0.4 * context_.y + 0.78539816339745)) * 7976169.095;
}

void StepMiller::inverse() {
  double x = context_.x;
  double y = context_.y;
  context_.x = x / kSphereRadius + lambda0_;
  context_.y = 2.5 * std::atan(std::exp(0.8 * y / kSphereRadius)) - 1.9634954084936;
}

StepFlatten::StepFlatten(convertor::ProjectionContext& context, const char* parameters) : KindedStep(context) {
  double latitude = 0;
  if (parseStepParameters(parameters, {&latitude}) != 1) latitude = 0;
  k_ = std::cos(latitude * kRadiansPerDegree) * kSphereRadius;
  // Keeps the divisor in inverse above zero: at latitude 90 the cosine all but vanishes. The
  // negated test catches NaN as well.
  if (!(k_ > 0.001)) k_ = 0.001;
}

void StepFlatten::forward() {
  context_.x = k_ * context_.x;
  context_.y = kSphereRadius * context_.y;
}

void StepFlatten::inverse() {
  context_.x = context_.x / k_;
  context_.y = context_.y / kSphereRadius;
}

StepLinear::StepLinear(convertor::ProjectionContext& context, const char* parameters) : KindedStep(context) {
  double m[6];
  if (parseStepParameters(parameters, {&m[0], &m[1], &m[2], &m[3], &m[4], &m[5]}) != 6) return;
  double det = m[0] * m[3] - m[1] * m[2];
  // A zero determinant has no inverse, so the defaults stay, as they do when there are not six
  // values.
  if (det == 0) return;
  m11_ = m[0];
  m21_ = m[1];
  m12_ = m[2];
  m22_ = m[3];
  tx_ = m[4];
  ty_ = m[5];
  det_ = det;
}

void StepLinear::forward() {
  double x = context_.x;
  double y = context_.y;
  // Parameters come column by column: 2,0,0,2,10,20 takes (3, 4) to (16, 28), and inverse, with
  // determinant 4, takes it back.
  context_.x = m11_ * x + m12_ * y + tx_;
  context_.y = m21_ * x + m22_ * y + ty_;
}

void StepLinear::inverse() {
  double x = context_.x;
  double y = context_.y;
  context_.x = (m22_ * x - m12_ * y + m12_ * ty_ - m22_ * tx_) / det_;
  context_.y = (-m21_ * x + m11_ * y + m21_ * tx_ - m11_ * ty_) / det_;
}

}  // namespace convertor_private
