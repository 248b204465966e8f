/*
 * Writes both angles into the context's text fields and reads them back, in one style fixed at
 * construction.
 */
#include <cmath>

#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/steps.h"
#include "foundation/coordinate_text.h"

namespace convertor_private {

StepFormat::StepFormat(convertor::ProjectionContext& context, const char* parameters) : KindedStep(context) {
  double style;
  if (parseStepParameters(parameters, {&style}) != 1) style = 0;
  double rounded = std::floor(style + 0.5);
  // A style of 1.6 becomes 2; NaN and values beyond the bounds become -1, so the cast stays within
  // int.
  style_ = rounded >= -1e9 && rounded <= 1e9 ? static_cast<int>(rounded) : -1;
}

void StepFormat::forward() {
  if (style_ < 0 || style_ > 3) return;  // the previous texts stay
  // Only the value 0x10 in these two bits turns the symbols off.
  bool symbols = (context_.styleFlags & 0x30) != 0x10;
  auto& textX = context_.textXField();
  auto& textY = context_.textYField();
  nolt::formatCoordinate(textX.data(), textX.size(), context_.x, style_, symbols);
  nolt::formatCoordinate(textY.data(), textY.size(), context_.y, style_, symbols);
}

void StepFormat::inverse() {
  // A style outside 0-3 does not stop here as in forward: the parser returns 0 for it.
  context_.x = nolt::parseCoordinateText(context_.textXField().data(), style_);
  context_.y = nolt::parseCoordinateText(context_.textYField().data(), style_);
}

}  // namespace convertor_private
