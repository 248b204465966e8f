/*
 * Scales by one constant: forward divides and inverse multiplies, so one degree, 0.0174533
 * radians, becomes 3600000 and returns.
 */
#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/steps.h"

namespace convertor_private {
namespace {

constexpr double kRadiansPerMas = 4.84813681109536e-9;

}  // namespace

StepNull::StepNull(convertor::ProjectionContext& context, const char*) : Step(context) {}

void StepNull::forward() {
  context_.x /= kRadiansPerMas;
  context_.y /= kRadiansPerMas;
}

void StepNull::inverse() {
  context_.x *= kRadiansPerMas;
  context_.y *= kRadiansPerMas;
}

}  // namespace convertor_private
