/*
 * Keeps a part's callbacks in two parallel lists, so that an action index leads to the part's own
 * row or, for an empty row below the base count, to the core.
 */
#include "userobjects/user_entity_part_rows.h"

#include <utility>

void UserEntityPartRows::grow(std::uint32_t count) {
  if (actions_.size() < count) actions_.resize(count);
  if (availability_.size() < count) availability_.resize(count);
}

void UserEntityPartRows::set(std::int32_t index, action run, availability test) {
  // at throws for an index that grow has not reached, and for a negative one, which the cast turns
  // huge.
  actions_.at(static_cast<size_t>(index)) = std::move(run);
  availability_.at(static_cast<size_t>(index)) = std::move(test);
}

bool UserEntityPartRows::hasRow(std::int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < actions_.size() && actions_[static_cast<size_t>(index)];
}

bool UserEntityPartRows::apply(UserEntityCoreProfile& core, kanagom::usrObject& object, std::int32_t index,
                               kanagom::usrObject* other) const {
  if (index < 0) return false;
  // The qualified call bypasses virtual dispatch: the part's override leads back here and would
  // recurse without end.
  if (index < baseActionCount_ && !hasRow(index)) return core.UserEntityCoreProfile::applyAction(object, index, other);
  if (!hasRow(index)) return true;
  return actions_[static_cast<size_t>(index)](object, other);
}

bool UserEntityPartRows::available(UserEntityCoreProfile& core, kanagom::usrObject& object,
                                   std::int32_t index) const {
  if (index < 0) return false;
  const bool present = static_cast<size_t>(index) < availability_.size() && availability_[static_cast<size_t>(index)];
  if (index < baseActionCount_ && !present) return core.UserEntityCoreProfile::isActionAvailable(object, index);
  return present && availability_[static_cast<size_t>(index)](object);
}
