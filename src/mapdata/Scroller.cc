#include "mapdata/Scroller.h"

#include <algorithm>

#include "mapdata/ViewBase.h"

namespace magma {

void Scroller::setRange(std::int32_t position, std::int32_t minimum, std::int32_t maximum, std::int32_t page) {
  minimum_ = minimum;
  maximum_ = maximum;
  position_ = held(position);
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
  std::int64_t k;
  std::int64_t divisor;
  switch (command) {
    case kFifthForward: k = 1; divisor = 5; break;
    case kFifthBack: k = 1; divisor = -5; break;
    case kThreeFifthsForward: k = 3; divisor = 5; break;
    case kThreeFifthsBack: k = 3; divisor = -5; break;
    case kFourFifthsForward: k = 4; divisor = 5; break;
    case kFourFifthsBack: k = 4; divisor = -5; break;
    default: return 0;
  }
  return static_cast<std::int32_t>((k * page_ + 2) / divisor);
}

void SimpleScroller::scroll(int command) {
  position_ = held(stepFor(command));
  if (view_ != nullptr) view_->applyScrollers();
}

}  // namespace mapview
