/*
 * Moves an index along a vector that keeps at least one step, so a current step exists after every
 * call.
 */
#include "search/StepStack.h"

StepStack::StepStack() : steps_(1) {}

void StepStack::back() {
  if (index_ > 0) --index_;
}

void StepStack::forward() {
  if (canForward()) ++index_;
}

void StepStack::push(int32_t state) {
  ++index_;
  steps_.resize(index_ + 1);
  steps_[index_] = SearchStep{};
  steps_[index_].state = state;
}

void StepStack::reset() {
  steps_.resize(1);
  index_ = 0;
}
