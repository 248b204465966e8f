// The concrete steps of projection chains. Each reads its parameters from
// the recipe text; a count of values other than its own gives all its
// defaults.
#ifndef AMBREL_FOUNDATION_CONVERTOR_STEPS_H_
#define AMBREL_FOUNDATION_CONVERTOR_STEPS_H_

#include "foundation/convertor/step.h"

namespace convertor_private {

// Radians to milliseconds of arc: planar values equal map coordinates.
class StepNull : public Step {
 public:
  StepNull(convertor::ProjectionContext& context, const char* parameters);
  std::int32_t inputKind() const override { return 1; }
  std::int32_t outputKind() const override { return 2; }
  const char* name() const override { return "Null"; }
  void forward() override;
  void inverse() override;
};

}  // namespace convertor_private

#endif  // AMBREL_FOUNDATION_CONVERTOR_STEPS_H_
