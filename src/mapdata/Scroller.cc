/*
 * Turns scroll commands into a position held to the range and has the view apply it.
 */
#include "mapdata/Scroller.h"

#include <algorithm>

#include "mapdata/ViewBase.h"

namespace magma {

void Scroller::setRange(std::int32_t position, std::int32_t minimum, std::int32_t maximum, std::int32_t page) {
  minimum_ = minimum;
  maximum_ = maximum;
  // The limits must be stored before this, since held reads them.
  position_ = held(position);
  // Formed in 64 bits, as the difference of two int32 values can overflow.
  std::int64_t span = std::int64_t{maximum} - minimum;
  page_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::min<std::int64_t>(span, page), INT32_MIN, INT32_MAX));
  changed();
}

std::int32_t Scroller::held(std::int32_t value) const {
  if (value > maximum_) return maximum_;
  if (value < minimum_) return minimum_;
  return value;
}

}  // namespace magma

namespace mapview {

std::int32_t SimpleScroller::stepFor(int command) const {
  // Fifths of a page per command, and the direction.
  struct Step {
    int command;
    std::int64_t fifths;
    std::int64_t divisor;
  };
  static constexpr Step kSteps[] = {{kFifthForward, 1, 5},       {kFifthBack, 1, -5},
                                    {kThreeFifthsForward, 3, 5}, {kThreeFifthsBack, 3, -5},
                                    {kFourFifthsForward, 4, 5},  {kFourFifthsBack, 4, -5}};
  for (const Step& step : kSteps) {
    // The sign sits in the divisor: with a page of 100, three fifths back is 302 / -5 = -60.
    if (step.command == command) return static_cast<std::int32_t>((step.fifths * page_ + 2) / step.divisor);
  }
  return 0;
}

void SimpleScroller::scroll(int command) {
  // Replaces the old position instead of adding to it, since applyScrollers counts positions from
  // the mover's origin.
  position_ = held(stepFor(command));
  if (view_ != nullptr) view_->applyScrollers();
}

}  // namespace mapview
