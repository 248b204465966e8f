// UserEntityPartRows: the action and availability rows of one part (icon or
// text) of the icon-and-text profile family, indexed by action index, and
// the part dispatch over them.
#ifndef AMBREL_USEROBJECTS_USER_ENTITY_PART_ROWS_H_
#define AMBREL_USEROBJECTS_USER_ENTITY_PART_ROWS_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "userobjects/user_entity_core_profile.h"

class UserEntityPartRows {
 public:
  using action = std::function<bool(kanagom::usrObject&, kanagom::usrObject*)>;
  using availability = std::function<bool(kanagom::usrObject&)>;

  // Starts a describe: the base action count is `count`, the number of
  // actions before the part defines its own.
  void begin(std::int32_t count) { baseActionCount_ = count; }
  // Grows both lists to `count` rows, adding empty ones.
  void grow(std::uint32_t count);
  // Sets the rows of `index`, which must be below the row count.
  void set(std::int32_t index, action run, availability test);

  std::int32_t baseActionCount() const { return baseActionCount_; }
  // The part has an action row for `index`.
  bool hasRow(std::int32_t index) const;

  // Part dispatch: false below 0; the core's below the base action count
  // when the row is empty; true past the rows or for an empty row; else the
  // row's answer.
  bool apply(UserEntityCoreProfile& core, kanagom::usrObject& object, std::int32_t index,
             kanagom::usrObject* other) const;
  // False below 0; the core's below the base action count when the row is
  // empty; else the row's answer (false without one).
  bool available(UserEntityCoreProfile& core, kanagom::usrObject& object, std::int32_t index) const;

 private:
  std::int32_t baseActionCount_ = 0;
  std::vector<action> actions_;
  std::vector<availability> availability_;
};

#endif  // AMBREL_USEROBJECTS_USER_ENTITY_PART_ROWS_H_
