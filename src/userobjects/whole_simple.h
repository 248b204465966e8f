// wholeSimple, the effector registered as "whole": the in-memory store of
// the user objects put into the tube, in insertion order, with cursors that
// walk it and skip the objects that do not match their pattern. Objects are
// shared, never copied, in and out of the store.
//
// Operations: 0 "begin" (pattern object) opens a cursor in the slot at the
// first object; 1 "get" skips to a match and answers it; 2 "end" closes the
// cursor; 3 "put" (object) appends; 4 "apply" (action name, other object)
// skips to a match and runs its action; 5 "advance" moves on without
// skipping; 6 "delete" skips to a match, removes it and restarts the cursor
// at the head; 7 "setmode" (mode) sets the matching mode of every cursor.
#ifndef AMBREL_USEROBJECTS_WHOLE_SIMPLE_H_
#define AMBREL_USEROBJECTS_WHOLE_SIMPLE_H_

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "userobjects/effector.h"
#include "userobjects/object.h"

namespace kanagom {

class wholePos;

class wholeSimple : public effector {
 public:
  wholeSimple();
  // Releases the objects one at a time; what a profile's detach throws is
  // logged and the others are still released.
  ~wholeSimple() override;

  std::string name() const override;
  bool run(std::int32_t code, cursorSlot& cursor, const argList& args, const resultList& results) override;
  // Codes 0-2 with a cursor in the slot; 1 and 2 only with the cursor at an
  // object.
  bool isValidOp(std::int32_t code, const cursorSlot& cursor) const override;

 private:
  friend class wholePos;
  using position = std::list<usrObject>::iterator;

  // The cursor in `slot` when it is one of this store's.
  wholePos* cursorIn(const cursorSlot& slot) const;
  // Moves `cursor` on while its object does not match.
  void skipToMatch(wholePos& cursor) const;
  // Removes the element at `at`; open cursors on it move to the next one.
  void erase(position at);

  bool begin(cursorSlot& slot, const argList& args);
  bool get(wholePos& cursor, const resultList& results);
  bool apply(wholePos& cursor, const argList& args, const resultList& results);
  bool advance(wholePos& cursor);
  bool remove(wholePos& cursor);

  // What a released handle is left sharing, so that the release happens
  // outside a destructor.
  usrObject placeholder_;
  std::list<usrObject> objects_;
  std::uint32_t mode_;
  std::vector<wholePos*> cursors_;
};

// A cursor of wholeSimple.
class wholePos : public _posCursor {
 public:
  static constexpr std::int32_t kKindTag = 42320987;

  wholePos(wholeSimple& owner, const usrObject& pattern);
  ~wholePos() override;

  bool isValid(const effector& owner) const override;
  std::int32_t kindTag() const override { return kKindTag; }

 private:
  friend class wholeSimple;

  wholeSimple* owner_;
  wholeSimple::position current_;
  usrObject pattern_;
};

}  // namespace kanagom

#endif  // AMBREL_USEROBJECTS_WHOLE_SIMPLE_H_
