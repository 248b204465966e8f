/*
 * Keeps shared object handles in a list and lets callers walk it through cursors, each with its
 * own pattern. Requests enter through run, which picks the operation by code and finds the cursor
 * in the caller's slot. The store holds raw pointers to its open cursors and each cursor points
 * back to its store, so either may be destroyed first. Reading, applying and deleting first skip
 * to a matching object, under one matching mode shared by the cursors.
 */
#include "userobjects/whole_simple.h"

#include <algorithm>
#include <memory>

#include "userobjects/attribute.h"

namespace kanagom {

namespace {

enum : std::int32_t { kBegin, kGet, kEnd, kPut, kApply, kAdvance, kDelete, kSetMode };

// The rows stand in the order of the enum above, so "put" is row 3 and kPut is 3; a new operation
// must go at the same place in both.
const effector::operation kOperations[] = {
    {"begin", "object,object", ""}, {"get", "", "object"}, {"end", "", ""},    {"put", "object", ""},
    {"apply", "string", ""},        {"advance", "", ""},   {"delete", "", ""}, {"setmode", "uint", ""},
    {nullptr, nullptr, nullptr},
};

}  // namespace

wholePos::wholePos(wholeSimple& owner, const usrObject& pattern)
    : owner_(&owner), current_(owner.objects_.begin()), pattern_(pattern) {
  owner.cursors_.push_back(this);
}

wholePos::~wholePos() {
  if (owner_ != nullptr) std::erase(owner_->cursors_, this);
}

bool wholePos::isValid(const effector&) const {
  return owner_ != nullptr && !owner_->objects_.empty() && current_ != owner_->objects_.end();
}

wholeSimple::wholeSimple() : mode_(0) { registerOperations(kOperations, false); }

wholeSimple::~wholeSimple() {
  // Cut the links first: a cursor that outlives the store then reports itself invalid, and its
  // destructor leaves the dead list alone.
  for (wholePos* cursor : cursors_) cursor->owner_ = nullptr;
  cursors_.clear();
  while (!objects_.empty()) {
    // The handle's destructor logs what the profile's detach throws.
    usrObject last(objects_.front());
    // The element leaves the list while `last` still holds the object, so the release happens at
    // the end of the loop body, with the list already consistent.
    objects_.pop_front();
  }
}

std::string wholeSimple::name() const { return "whole"; }

wholePos* wholeSimple::cursorIn(const cursorSlot& slot) const {
  // The tag has to be checked before the static_cast, as a slot can hold another effector's
  // cursor.
  if (slot == nullptr || slot->kindTag() != wholePos::kKindTag) return nullptr;
  auto* cursor = static_cast<wholePos*>(slot.get());
  return cursor->owner_ == this ? cursor : nullptr;
}

bool wholeSimple::isValidOp(std::int32_t code, const cursorSlot& slot) const {
  const wholePos* cursor = cursorIn(slot);
  if (cursor == nullptr || code < kBegin || code > kEnd) return false;
  return code == kBegin || cursor->isValid(*this);
}

bool wholeSimple::run(std::int32_t code, cursorSlot& slot, const argList& args, const resultList& results) {
  switch (code) {
    // Begin, put and setmode are handled before the cursor lookup because they work with an empty
    // slot.
    case kBegin:
      return begin(slot, args);
    case kPut:
      if (args.empty() || args[0]->type() != 11) return false;
      objects_.push_back(args[0]->valueObjectRef());
      return true;
    case kSetMode:
      mode_ = args.empty() ? 0 : args[0]->valueUint(0);
      return true;
    default:
      break;
  }
  wholePos* cursor = cursorIn(slot);
  if (cursor == nullptr) return false;
  switch (code) {
    case kGet:
      return get(*cursor, results);
    case kEnd: {
      // Read before the reset, which destroys the cursor.
      bool atObject = cursor->isValid(*this);
      slot.reset();
      return atObject;
    }
    case kApply:
      return apply(*cursor, args, results);
    case kAdvance:
      return advance(*cursor);
    case kDelete:
      return remove(*cursor);
    default:
      return false;
  }
}

void wholeSimple::skipToMatch(wholePos& cursor) const {
  while (cursor.isValid(*this) && !cursor.current_->matches(cursor.pattern_, mode_)) ++cursor.current_;
}

void wholeSimple::erase(position at) {
  for (wholePos* cursor : cursors_) {
    // Step off the element before it is erased, since erasing invalidates iterators to it.
    if (cursor->current_ == at) ++cursor->current_;
  }
  objects_.erase(at);
}

bool wholeSimple::begin(cursorSlot& slot, const argList& args) {
  // A cursor still in the slot goes first.
  slot.reset();
  if (args.empty() || args[0]->isEmpty()) {
    slot = std::make_unique<wholePos>(*this, usrObject());
  } else {
    slot = std::make_unique<wholePos>(*this, args[0]->valueObjectRef());
  }
  return true;
}

bool wholeSimple::get(wholePos& cursor, const resultList& results) {
  skipToMatch(cursor);
  if (!cursor.isValid(*this) || results.empty()) return false;
  results[0]->setObject(*cursor.current_);
  return true;
}

bool wholeSimple::apply(wholePos& cursor, const argList& args, const resultList& results) {
  skipToMatch(cursor);
  if (!cursor.isValid(*this) || args.empty() || results.empty()) return false;
  std::string action = args[0]->valueString(std::string());
  // Handles of their own: the action may change the store.
  usrObject target(*cursor.current_);
  if (args.size() >= 2 && args[1]->type() == 11) {
    usrObject other(args[1]->valueObjectRef());
    results[0]->setBool(target.tryApply(action, &other));
  } else {
    results[0]->setBool(target.tryApply(action, nullptr));
  }
  return true;
}

// With A, B, C stored and only A and C matching, advancing from A returns true at B, and the next
// get skips to C. Advancing from C returns false.
bool wholeSimple::advance(wholePos& cursor) {
  if (!cursor.isValid(*this)) return false;
  ++cursor.current_;
  return cursor.isValid(*this);
}

bool wholeSimple::remove(wholePos& cursor) {
  skipToMatch(cursor);
  if (!cursor.isValid(*this)) return false;
  usrObject removed(*cursor.current_);
  erase(cursor.current_);
  // No position is kept across the release: the profile's detach may run
  // operations of the store.
  cursor.current_ = objects_.end();
  try {
    removed.assignShared(placeholder_);
  } catch (...) {
    // The object is already out of the store here, so even a failed release leaves the cursor at
    // the head.
    cursor.current_ = objects_.begin();
    throw;
  }
  cursor.current_ = objects_.begin();
  return true;
}

}  // namespace kanagom
